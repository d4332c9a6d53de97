#!/usr/bin/env python3
"""Smoke test of scripts/run-demo.sh: the whole demo offscreen, closed after a few seconds.

Builds with the default preset if needed, so the first run takes minutes:
    python3 -m unittest bench/test_run_demo.py
"""

import os
import subprocess
import tempfile
import unittest

from bench import process_table

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SCRIPT = os.path.join(ROOT, "scripts", "run-demo.sh")


def session_processes(session):
    """Live processes whose session is `session`."""
    return [pid for pid, (_, sid, state) in process_table().items()
            if sid == session and state != "Z"]


class RunDemoTest(unittest.TestCase):
    def environment(self, **variables):
        env = {k: v for k, v in os.environ.items() if not k.startswith("ORVANE_")}
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        env.update(variables)
        return env

    def test_refuses_to_start_and_says_why_before_building_anything(self):
        inside_tree = os.path.join(ROOT, "build", "demo-home-inside-the-tree")
        with tempfile.TemporaryDirectory() as home:
            cases = [
                ({"ORVANE_DEMO_HOME": home}, ["no display", "xvfb-run -a scripts/run-demo.sh"]),
                (
                    {"ORVANE_DEMO_HOME": inside_tree, "ORVANE_DEMO_OFFSCREEN": "1"},
                    ["inside the source tree"],
                ),
                (
                    {"ORVANE_DEMO_HOME": home, "ORVANE_DEMO_OFFSCREEN": "1",
                     "ORVANE_DEMO_EXIT_AFTER": "soon"},
                    ["ORVANE_DEMO_EXIT_AFTER"],
                ),
            ]
            for variables, messages in cases:
                with self.subTest(variables=variables):
                    run = subprocess.run(
                        [SCRIPT],
                        env=self.environment(**variables),
                        stdin=subprocess.DEVNULL,
                        capture_output=True,
                        text=True,
                        timeout=60,
                    )
                    self.assertNotEqual(run.returncode, 0)
                    for message in messages:
                        self.assertIn(message, run.stderr)
                    self.assertNotIn("building", run.stderr)
                    self.assertEqual(os.listdir(home), [])
                    self.assertFalse(os.path.exists(inside_tree))

    def test_runs_the_demo_offscreen_and_stops_everything_it_started(self):
        with tempfile.TemporaryDirectory() as home:
            settings = os.path.join(home, "Softconfig.ini")
            with open(settings, "w", encoding="utf-8") as out:
                out.write("[Config]\nUserCode=alice\n[Deployment]\nStartURL=http://old.invalid/\n")
            demo = subprocess.Popen(
                [SCRIPT],
                env=self.environment(
                    ORVANE_DEMO_HOME=home, ORVANE_DEMO_OFFSCREEN="1", ORVANE_DEMO_EXIT_AFTER="20"
                ),
                stdin=subprocess.DEVNULL,
                stdout=subprocess.PIPE,
                stderr=subprocess.STDOUT,
                text=True,
                start_new_session=True,
            )
            try:
                output, _ = demo.communicate(timeout=3000)
            finally:
                if demo.poll() is None:
                    os.killpg(demo.pid, 9)
                    demo.wait()
            self.assertEqual(demo.returncode, 0, output[-3000:])
            self.assertEqual(session_processes(demo.pid), [])

            with open(settings, encoding="utf-8") as source:
                text = source.read()
            self.assertIn("UserCode=alice", text)
            self.assertNotIn("old.invalid", text)
            login = r":\d+/wechat/memberAdmin/login\.html\n"
            self.assertRegex(text, r"\[Deployment\]\nStartURL=http://127\.0\.0\.1" + login)
            self.assertRegex(text, r"AlternateURL=http://localhost" + login)
            self.assertRegex(text, r"\[ClientShow\]\nCom=1\nDevice=/dev/pts/\d+\n")
            # The shell opened the emulator's port (it resets the display) and loaded the page.
            with open(os.path.join(home, "logs", "poledisplay.log"), encoding="utf-8") as source:
                self.assertIn("SHOW 0.00", source.read())
            with open(os.path.join(home, "logs", "server.log"), encoding="utf-8") as source:
                self.assertIn('"GET /wechat/memberAdmin/login.html', source.read())
            self.assertFalse(os.path.exists(os.path.join(home, "Cache", "Cache")))


if __name__ == "__main__":
    unittest.main()
