#!/usr/bin/env python3
"""Serves the Tivanta demo shop on 127.0.0.1: its static pages and a small login API."""

import argparse
import json
import os
import signal
import sys
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

LOGIN_PATH = "/wechat/memberAdmin/api/login"
DEMO_AUTH_CODE = "808"
DEMO_PASSWORD = "demo"
MAX_BODY = 16 * 1024

CONTENT_TYPES = {
    ".html": "text/html; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".json": "application/json; charset=utf-8",
    ".svg": "image/svg+xml",
    ".png": "image/png",
    ".ico": "image/x-icon",
}


class ShopHandler(BaseHTTPRequestHandler):
    server_version = "TivantaDemo/1.0"
    root = ""

    def do_GET(self):
        self.serve_file(send_body=True)

    def do_HEAD(self):
        self.serve_file(send_body=False)

    def do_POST(self):
        if urllib.parse.urlsplit(self.path).path != LOGIN_PATH:
            self.send_error(404)
            return
        try:
            length = int(self.headers.get("Content-Length", "0"))
        except ValueError:
            length = -1
        if length < 0 or length > MAX_BODY:
            self.send_json(400, {"ok": False, "message": "The request is not valid."})
            return
        try:
            fields = json.loads(self.rfile.read(length).decode("utf-8"))
        except (UnicodeDecodeError, ValueError):
            fields = None
        keys = ("usercode", "authcode", "userpass")
        if not isinstance(fields, dict) or not all(
            isinstance(fields.get(key, ""), str) for key in keys
        ):
            self.send_json(400, {"ok": False, "message": "The request is not valid."})
            return
        user = fields.get("usercode", "").strip()
        if not user:
            reply = {"ok": False, "message": "Please enter your user code."}
        elif fields.get("authcode") == DEMO_AUTH_CODE and fields.get("userpass") == DEMO_PASSWORD:
            reply = {"ok": True, "member": user}
        else:
            reply = {"ok": False, "message": "The auth code, user code or password is wrong."}
        self.send_json(200, reply)

    def serve_file(self, send_body):
        url_path = urllib.parse.urlsplit(self.path).path
        path = self.resolve(url_path)
        if path is None:
            self.send_error(404)
            return
        if os.path.isdir(path):
            if not url_path.endswith("/"):
                self.send_response(301)
                self.send_header("Location", url_path + "/")
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            path = self.resolve(url_path + "index.html")
        if path is None or not os.path.isfile(path):
            self.send_error(404)
            return
        with open(path, "rb") as source:
            body = source.read()
        extension = os.path.splitext(path)[1].lower()
        self.send_response(200)
        self.send_header("Content-Type", CONTENT_TYPES.get(extension, "application/octet-stream"))
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        self.send_header("X-Content-Type-Options", "nosniff")
        self.end_headers()
        if send_body:
            self.wfile.write(body)

    def resolve(self, url_path):
        """The real path of a file under the root, or None for anything that would leave it."""
        try:
            decoded = urllib.parse.unquote(url_path, errors="strict")
        except UnicodeDecodeError:
            return None
        parts = [part for part in decoded.split("/") if part]
        if any(part in (".", "..") or "\\" in part or "\0" in part for part in parts):
            return None
        path = os.path.realpath(os.path.join(self.root, *parts))
        if path != self.root and not path.startswith(self.root + os.sep):
            return None
        return path

    def send_json(self, status, reply):
        body = json.dumps(reply).encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", "application/json; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        self.wfile.write(body)


def main():
    parser = argparse.ArgumentParser(description="Serve the Tivanta demo shop on 127.0.0.1.")
    parser.add_argument("--port", type=int, default=8765, help="port, 0 picks a free one")
    parser.add_argument(
        "--root",
        default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "shop"),
        help="folder of the shop pages",
    )
    args = parser.parse_args()
    if not 0 <= args.port <= 65535:
        parser.error("the port must be between 0 and 65535")
    if not os.path.isdir(args.root):
        parser.error("the root is not a folder: " + args.root)
    ShopHandler.root = os.path.realpath(args.root)

    # Set explicitly: a server started in the background inherits an ignored SIGINT.
    for signum in (signal.SIGTERM, signal.SIGINT):
        signal.signal(signum, lambda received, frame: sys.exit(0))
    server = ThreadingHTTPServer(("127.0.0.1", args.port), ShopHandler)
    try:
        print("SERVING http://127.0.0.1:%d/" % server.server_address[1], flush=True)
        server.serve_forever()
    finally:
        server.server_close()


if __name__ == "__main__":
    main()
