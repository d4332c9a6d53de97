"""Runs serve.py as a real process and talks HTTP to it."""

import http.client
import json
import os
import signal
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SERVER = os.path.join(HERE, "serve.py")


def start_server(root):
    process = subprocess.Popen(
        [sys.executable, SERVER, "--port", "0", "--root", root],
        stdout=subprocess.PIPE,
        stderr=subprocess.DEVNULL,
        text=True,
    )
    line = process.stdout.readline().strip()
    if not line.startswith("SERVING http://127.0.0.1:"):
        process.kill()
        process.wait()
        raise RuntimeError("serve.py did not start: " + repr(line))
    return process, int(line.rsplit(":", 1)[1].rstrip("/"))


def stop_server(process, signum):
    process.send_signal(signum)
    try:
        code = process.wait(timeout=30)
    except subprocess.TimeoutExpired:
        process.kill()
        code = process.wait()
    process.stdout.close()
    if code != 0:
        raise AssertionError("serve.py did not stop cleanly on %s: %d" % (signum.name, code))


class ServerCase(unittest.TestCase):
    root = os.path.join(HERE, "shop")
    stop_signal = signal.SIGTERM

    @classmethod
    def setUpClass(cls):
        cls.process, cls.port = start_server(cls.root)

    @classmethod
    def tearDownClass(cls):
        stop_server(cls.process, cls.stop_signal)

    def request(self, method, path, body=None, headers=None):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=30)
        try:
            connection.request(method, path, body=body, headers=headers or {})
            response = connection.getresponse()
            return response.status, dict(response.getheaders()), response.read()
        finally:
            connection.close()


class ShopTest(ServerCase):
    def test_pages_are_served_fresh_with_their_types(self):
        rows = [
            ("/wechat/memberAdmin/login.html", "text/html"),
            ("/wechat/memberAdmin/index.html", "text/html"),
            ("/wechat/memberAdmin/cashier.html", "text/html"),
            ("/wechat/memberAdmin/css/shop.css", "text/css"),
            ("/wechat/memberAdmin/js/shell.js", "text/javascript"),
            ("/wechat/memberAdmin/login.html?from=menu", "text/html"),
        ]
        for path, content_type in rows:
            with self.subTest(path=path):
                status, headers, _ = self.request("GET", path)
                self.assertEqual(status, 200)
                self.assertEqual(headers["Content-Type"].split(";")[0], content_type)
                self.assertEqual(headers["Cache-Control"], "no-store")

    def test_login_page_has_the_fields_the_shell_fills(self):
        _, _, body = self.request("GET", "/wechat/memberAdmin/login.html")
        for field in ("AuthCode", "UserCode", "UserPassword", "RememberPassword", "LoginButton"):
            self.assertIn(('id="%s"' % field).encode(), body)

    def test_paths_leaving_the_root_are_refused(self):
        rows = [
            "/../serve.py",
            "/%2e%2e/serve.py",
            "/%2E%2E%2Fserve.py",
            "/wechat/../../serve.py",
            "/wechat/memberAdmin/..%2f..%2f..%2fserve.py",
            "/%00",
        ]
        for path in rows:
            with self.subTest(path=path):
                status, _, body = self.request("GET", path)
                self.assertIn(status, (403, 404))
                self.assertNotIn(b"ThreadingHTTPServer", body)

    def test_login_api(self):
        good = {"usercode": "anna", "authcode": "808", "userpass": "demo"}
        rows = [
            (good, 200, {"ok": True, "member": "anna"}),
            (dict(good, authcode="809"), 200, {"ok": False}),
            (dict(good, userpass="Demo"), 200, {"ok": False}),
            (dict(good, usercode="  "), 200, {"ok": False}),
            ({"authcode": "808", "userpass": "demo"}, 200, {"ok": False}),
            ("not json", 400, {"ok": False}),
            ([good], 400, {"ok": False}),
            (dict(good, userpass=None), 400, {"ok": False}),
        ]
        for sent, status, expected in rows:
            with self.subTest(sent=sent):
                body = sent if isinstance(sent, str) else json.dumps(sent)
                code, headers, raw = self.request(
                    "POST", "/wechat/memberAdmin/api/login", body.encode(),
                    {"Content-Type": "application/json"},
                )
                self.assertEqual(code, status)
                self.assertEqual(headers["Content-Type"].split(";")[0], "application/json")
                reply = json.loads(raw)
                self.assertEqual({key: reply[key] for key in expected}, expected)
                if not reply["ok"]:
                    self.assertTrue(reply["message"])
                self.assertNotIn("Set-Cookie", headers)


class SymlinkTest(ServerCase):
    stop_signal = signal.SIGINT

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.root = os.path.join(cls.folder.name, "root")
        os.mkdir(cls.root)
        with open(os.path.join(cls.folder.name, "secret.txt"), "w") as secret:
            secret.write("outside")
        os.symlink(os.path.join(cls.folder.name, "secret.txt"), os.path.join(cls.root, "s.txt"))
        os.symlink(cls.folder.name, os.path.join(cls.root, "up"))
        super().setUpClass()

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        cls.folder.cleanup()

    def test_links_out_of_the_root_are_refused(self):
        for path in ("/s.txt", "/up/secret.txt", "/../secret.txt"):
            with self.subTest(path=path):
                status, _, body = self.request("GET", path)
                self.assertEqual(status, 404)
                self.assertNotIn(b"outside", body)


if __name__ == "__main__":
    unittest.main()
