#!/usr/bin/env python3
"""Measures the shell's start-up, memory, page bridge and exit against a bare web view.

Both programs run offscreen against the same pages, served by one local server on 127.0.0.1
(the demo shop's server with a few benchmark pages added). Each figure is the median of several
runs; the two programs take turns, so a slower or faster spell of the machine touches both.

  start-up  exec -> the login page's first page call arriving in the shell. The login page's
            2001 call shows nothing on the display, so the page also gets a script whose
            DOMContentLoaded listener runs right after the page's own: it calls 2003 with 7.77,
            carried after 2001 over the same ordered bridge, and the observable is the last byte
            of that command on the display's pseudo-terminal. Baseline: exec -> loadFinished of
            the same page in a bare QWebEngineView. A second row measures one observable in both
            programs: the server receiving the request that the same listener makes.
  memory    summed RSS and PSS (smaps_rollup) of the program and all its descendants, a few
            seconds after the login page has loaded. PSS shares each page among every process
            on the machine that maps it, so it drops while other programs using the same
            libraries run; a third row counts the physical pages the processes hold, each page
            once (from /proc/<pid>/pagemap), which is what the program takes when alone.
  bridge    a page's call 2003 (stamped with performance.timeOrigin + performance.now()) ->
            the last byte of the command on the pseudo-terminal (stamped with CLOCK_REALTIME),
            over paced calls, then a burst checked for loss and order. Baseline: the same page
            in the bare view sending each call to the server, one request at a time.
  exit      SIGTERM -> the end of the last process (the program and every engine process).
"""

import argparse
import array
import json
import math
import os
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import tty
import urllib.parse
from http.server import ThreadingHTTPServer

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "demo"))
# The demo's own server, so that the pages are served as the demo serves them.
from serve import ShopHandler  # noqa: E402

LOGIN_PATH = "/wechat/memberAdmin/login.html"
BRIDGE_PATH = "/bench/bridge.html"
STARTUP_AMOUNT = "7.77"
BURST_FIRST = 100001
PAGES = {
    "/bench/startup.js": "text/javascript; charset=utf-8",
    "/bench/bridge.html": "text/html; charset=utf-8",
    "/bench/bridge.js": "text/javascript; charset=utf-8",
}
MAX_RESULT = 4 * 1024 * 1024
PAGE_SIZE = os.sysconf("SC_PAGE_SIZE")
PAGE_PRESENT = 1 << 63
PAGE_FRAME = (1 << 55) - 1


def now_ms():
    return time.clock_gettime(time.CLOCK_REALTIME) * 1000.0


def log(text):
    print(text, file=sys.stderr, flush=True)


class BenchFailure(Exception):
    pass


class Events:
    """Timestamped values arriving from other threads, read by position."""

    def __init__(self):
        self._condition = threading.Condition()
        self._items = []

    def add(self, value, at):
        with self._condition:
            self._items.append((at, value))
            self._condition.notify_all()

    def mark(self):
        with self._condition:
            return len(self._items)

    def wait(self, mark, match, timeout, what, alive=None):
        """Waits for the first value from `mark` on that `match` accepts; returns the items
        from `mark` up to it. Each item is looked at once."""
        deadline = time.monotonic() + timeout
        position = mark
        with self._condition:
            while True:
                while position < len(self._items):
                    position += 1
                    if match(self._items[position - 1][1]):
                        return list(self._items[mark:position])
                left = deadline - time.monotonic()
                if left <= 0:
                    raise BenchFailure("timed out after %g s waiting for %s" % (timeout, what))
                if alive is not None:
                    alive(what)
                self._condition.wait(min(left, 0.1))


class Display:
    """A pseudo-terminal standing for the pole display: records each command when its last
    byte (the CR) arrives."""

    def __init__(self):
        self._master, self._slave = os.openpty()
        tty.setraw(self._slave)
        # The slave stays open here too, so the line never hangs up between programs.
        self.path = os.ttyname(self._slave)
        self.commands = Events()
        self._stop_read, self._stop_write = os.pipe()
        self._thread = threading.Thread(target=self._read, daemon=True)
        self._thread.start()

    def _read(self):
        poller = select.poll()
        poller.register(self._master, select.POLLIN)
        poller.register(self._stop_read, select.POLLIN)
        pending = b""
        while True:
            ready = [fd for fd, _ in poller.poll()]
            if self._stop_read in ready:
                return
            try:
                data = os.read(self._master, 65536)
            except OSError:
                return
            at = now_ms()
            pending += data
            while b"\r" in pending:
                command, _, pending = pending.partition(b"\r")
                self.commands.add(command.decode("latin-1"), at)

    def close(self):
        os.write(self._stop_write, b"x")
        self._thread.join(5)
        for fd in (self._master, self._slave, self._stop_read, self._stop_write):
            os.close(fd)


class BenchState:
    def __init__(self):
        self.ready = Events()
        self.calls = Events()
        self.results = Events()
        with open(os.path.join(ShopHandler.root, LOGIN_PATH.lstrip("/")), "rb") as page:
            login = page.read()
        if b"</head>" not in login:
            raise BenchFailure("the login page has no </head> to add the start-up script before")
        self.login_page = login.replace(
            b"</head>", b'<script src="/bench/startup.js" defer></script>\n</head>', 1
        )


class BenchHandler(ShopHandler):
    """The demo shop's handler, with the benchmark's pages and endpoints added."""

    protocol_version = "HTTP/1.1"
    # Headers and body go out in separate writes: without this, delayed acknowledgements on a
    # kept-alive connection hold each answer back by milliseconds.
    disable_nagle_algorithm = True
    state = None

    def log_message(self, format, *args):
        pass

    def do_GET(self):
        at = now_ms()
        url = urllib.parse.urlsplit(self.path)
        if url.path == LOGIN_PATH:
            self.send_body("text/html; charset=utf-8", self.state.login_page)
        elif url.path == "/bench/clock":
            self.send_body("text/plain", ("%.3f" % now_ms()).encode())
        elif url.path == "/bench/call":
            amount = urllib.parse.parse_qs(url.query).get("a", [""])[0]
            self.state.calls.add(amount, at)
            self.send_body("text/plain", b"")
        elif url.path in PAGES:
            with open(os.path.join(HERE, "pages", os.path.basename(url.path)), "rb") as page:
                self.send_body(PAGES[url.path], page.read())
        else:
            super().do_GET()

    def do_POST(self):
        at = now_ms()
        path = urllib.parse.urlsplit(self.path).path
        if path not in ("/bench/ready", "/bench/result"):
            super().do_POST()
            return
        try:
            length = int(self.headers.get("Content-Length", "0"))
        except ValueError:
            length = -1
        if not 0 <= length <= MAX_RESULT:
            self.send_error(400)
            return
        body = self.rfile.read(length)
        if path == "/bench/ready":
            self.state.ready.add(None, at)
        else:
            try:
                self.state.results.add(json.loads(body), at)
            except ValueError:
                self.send_error(400)
                return
        self.send_body("text/plain", b"")

    def send_body(self, content_type, body):
        self.send_response(200)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        self.wfile.write(body)


def process_table():
    """pid -> (parent pid, session id, state) of every process on the machine."""
    table = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry, "rb") as stat:
                text = stat.read()
        except OSError:
            continue
        fields = text[text.rindex(b")") + 2 :].split()
        table[int(entry)] = (int(fields[1]), int(fields[3]), fields[0].decode())
    return table


def add_page_frames(pid, frames):
    """Adds the physical page frames that the process has in memory (readable as root only)."""
    with open("/proc/%d/smaps" % pid) as smaps, open("/proc/%d/pagemap" % pid, "rb") as pagemap:
        start = end = 0
        for line in smaps:
            head = line.split(None, 1)[0]
            if not head.endswith(":"):
                start, end = (int(address, 16) for address in head.split("-"))
            elif head == "Rss:" and line.split()[1] != "0":
                pagemap.seek(start // PAGE_SIZE * 8)
                entries = array.array("Q")
                entries.frombytes(pagemap.read((end - start) // PAGE_SIZE * 8))
                frames.update(entry & PAGE_FRAME for entry in entries if entry & PAGE_PRESENT)


def command_line(pid):
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as cmdline:
            return cmdline.read().split(b"\0")
    except OSError:
        return []


def process_kind(pid, parent):
    """The engine's name for a process: its --type, "main" for the program itself."""
    arguments = command_line(pid)
    for argument in arguments:
        if argument.startswith(b"--type="):
            kind = argument[len(b"--type=") :].decode()
            # A zygote's children keep its command line.
            if kind == "zygote" and b"--type=zygote" in command_line(parent):
                return "zygote child"
            return kind
    return "main"


class Program:
    """One run of a program under test, in a session of its own, so that everything it starts
    can be found, measured and, on failure, ended."""

    def __init__(self, name, argv, env, log_path):
        self.name = name
        self.log_path = log_path
        self._log = open(log_path, "wb")
        self.lines = Events()
        self.started = now_ms()
        self.process = subprocess.Popen(
            argv,
            env=env,
            stdin=subprocess.DEVNULL,
            stdout=subprocess.PIPE,
            stderr=self._log,
            start_new_session=True,
        )
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        for line in self.process.stdout:
            self.lines.add(line.decode("utf-8", "replace").strip(), now_ms())

    def alive(self, what):
        code = self.process.poll()
        if code is not None:
            raise BenchFailure(
                "%s exited with %s while waiting for %s; its log: %s"
                % (self.name, code, what, self.log_path)
            )

    def tree(self):
        """The process and its live descendants."""
        table = process_table()
        members = {self.process.pid}
        grew = True
        while grew:
            grew = False
            for pid, (parent, _, state) in table.items():
                if parent in members and pid not in members and state != "Z":
                    members.add(pid)
                    grew = True
        return sorted(members)

    def session(self):
        """Live processes of the program's session, wherever they were reparented."""
        return [
            pid
            for pid, (_, sid, state) in process_table().items()
            if sid == self.process.pid and state != "Z"
        ]

    def memory(self):
        rss = pss = 0
        kinds = []
        frames = set()
        table = process_table()
        for pid in self.tree():
            try:
                with open("/proc/%d/smaps_rollup" % pid) as rollup:
                    for line in rollup:
                        key, _, value = line.partition(":")
                        if key == "Rss":
                            rss += int(value.split()[0])
                        elif key == "Pss":
                            pss += int(value.split()[0])
                add_page_frames(pid, frames)
            except OSError:
                continue
            kinds.append(process_kind(pid, table.get(pid, (0,))[0]))
        return {
            "rss": rss / 1024.0,
            "pss": pss / 1024.0,
            "unique": len(frames) * PAGE_SIZE / 1048576.0 if any(frames) else float("nan"),
            "processes": sorted(kinds),
        }

    def terminate(self, timeout):
        """Sends SIGTERM; returns the milliseconds until the last process of the program ended."""
        pidfds = []
        for pid in self.tree():
            try:
                pidfds.append(os.pidfd_open(pid))
            except ProcessLookupError:
                pass
        poller = select.poll()
        for fd in pidfds:
            poller.register(fd, select.POLLIN)
        sent = now_ms()
        os.kill(self.process.pid, signal.SIGTERM)
        deadline = time.monotonic() + timeout
        last = sent
        try:
            remaining = len(pidfds)
            while remaining:
                left = deadline - time.monotonic()
                if left <= 0:
                    raise BenchFailure(
                        "%s still running %g s after SIGTERM" % (self.name, timeout)
                    )
                ready = poller.poll(left * 1000)
                if ready:
                    last = now_ms()
                for fd, _ in ready:
                    poller.unregister(fd)
                    remaining -= 1
        finally:
            for fd in pidfds:
                os.close(fd)
        # Any process started after the snapshot, or moved away from its parent, ends too.
        while self.session():
            if time.monotonic() > deadline:
                raise BenchFailure("%s left processes behind after SIGTERM" % self.name)
            time.sleep(0.002)
            last = now_ms()
        self.process.wait(timeout)
        return last - sent

    def close(self):
        """Ends whatever is left of the program; nothing is left after a clean run."""
        for pid in self.session():
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        if self.process.poll() is None:
            self.process.kill()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            pass
        self._reader.join(5)
        self.process.stdout.close()
        self._log.close()


def write_settings(home, start_url, alternate_url, device):
    os.makedirs(home, exist_ok=True)
    with open(os.path.join(home, "Softconfig.ini"), "w", encoding="utf-8") as settings:
        settings.write(
            "[Deployment]\nStartURL=%s\nAlternateURL=%s\n[ClientShow]\nCom=1\nDevice=%s\n"
            % (start_url, alternate_url, device)
        )


def amount_value(text):
    """The number a display command or a server call carries, as the page sent it."""
    if text.startswith("\x1bQA"):
        text = text[3:]
        if text.endswith(".00"):
            text = text[:-3]
    return int(text) if text.isdigit() else None


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[max(0, math.ceil(fraction * len(ordered)) - 1)]


def programs(build_dir):
    """The shell and the baseline, built."""
    found = []
    for name in ("orvane", "orvane-bench-baseline"):
        path = os.path.join(build_dir, "bin", name)
        if not os.access(path, os.X_OK):
            raise BenchFailure("%s is missing: build it first (bench/run.sh does)" % path)
        found.append(path)
    return found


class Bench:
    def __init__(self, options, work):
        self.options = options
        self.work = work
        self.shell, self.baseline = programs(options.build_dir)
        self.logs = os.path.join(work, "logs")
        os.makedirs(self.logs)
        self.runs = 0
        self.env = dict(os.environ)
        for name in ("QTWEBENGINE_CHROMIUM_FLAGS", "ORVANE_HOME"):
            self.env.pop(name, None)
        runtime = os.path.join(work, "runtime")
        os.makedirs(runtime, mode=0o700)
        self.env.update(
            QT_QPA_PLATFORM="offscreen",
            LC_ALL="C.UTF-8",
            HOME=os.path.join(work, "user"),
            XDG_RUNTIME_DIR=runtime,
            XDG_CONFIG_HOME=os.path.join(work, "user", "config"),
            XDG_CACHE_HOME=os.path.join(work, "user", "cache"),
            XDG_DATA_HOME=os.path.join(work, "user", "data"),
        )

        ShopHandler.root = os.path.realpath(os.path.join(ROOT, "demo", "shop"))
        BenchHandler.state = self.state = BenchState()
        self.server = ThreadingHTTPServer(("127.0.0.1", 0), BenchHandler)
        self.server.daemon_threads = True
        self.port = self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.display = Display()

    def close(self):
        self.server.shutdown()
        self.server.server_close()
        self.display.close()

    def url(self, path, host="127.0.0.1"):
        return "http://%s:%d%s" % (host, self.port, path)

    def launch(self, kind, page_url, home=None):
        self.runs += 1
        log_path = os.path.join(self.logs, "%02d-%s.log" % (self.runs, kind))
        env = dict(self.env)
        if kind == "orvane":
            write_settings(home, page_url, self.url(LOGIN_PATH, "localhost"), self.display.path)
            env["ORVANE_HOME"] = home
            return Program("orvane", [self.shell], env, log_path)
        # The shell passes this switch itself; a bare program needs it from the environment.
        env["QTWEBENGINE_CHROMIUM_FLAGS"] = "--no-sandbox"
        return Program("the baseline", [self.baseline, "--stay", page_url], env, log_path)

    def startup_run(self, kind):
        """Start-up, memory and exit of one run on the login page."""
        home = os.path.join(self.work, "home-startup")
        display_mark = self.display.commands.mark()
        ready_mark = self.state.ready.mark()
        program = self.launch(kind, self.url(LOGIN_PATH), home)
        try:
            timeout = self.options.timeout
            if kind == "orvane":
                first = self.display.commands.wait(
                    display_mark,
                    lambda text: text == "\x1bQA" + STARTUP_AMOUNT,
                    timeout,
                    "the start-up call on the display",
                    program.alive,
                )[-1][0]
            else:
                loaded = program.lines.wait(
                    0,
                    lambda text: text.startswith("LOADED "),
                    timeout,
                    "loadFinished",
                    program.alive,
                )[-1][1].split()
                if loaded[1] != "ok":
                    raise BenchFailure("the baseline could not load the login page")
                first = float(loaded[2])
            ready = self.state.ready.wait(
                ready_mark, lambda value: True, timeout, "the page's ready request", program.alive
            )[-1][0]
            time.sleep(self.options.settle)
            program.alive("the memory figures")
            run = {"startup": first - program.started, "ready": ready - program.started}
            run.update(program.memory())
            cache = os.path.join(home, "Cache", "Cache")
            run["cache_before_exit"] = os.path.isdir(cache)
            run["exit"] = program.terminate(self.options.timeout)
            run["exit_code"] = program.process.returncode
            run["cache_after_exit"] = os.path.exists(cache)
            return run
        finally:
            program.close()

    def bridge_run(self, kind):
        """Paced calls and a burst from the bridge page."""
        options = self.options
        query = urllib.parse.urlencode(
            {"n": options.calls, "interval": options.interval, "burst": options.burst}
        )
        arrivals_source = self.display.commands if kind == "orvane" else self.state.calls
        arrivals_mark = arrivals_source.mark()
        results_mark = self.state.results.mark()
        program = self.launch(
            kind, self.url(BRIDGE_PATH) + "?" + query, os.path.join(self.work, "home-bridge")
        )
        try:
            page_time = 1.0 + options.calls * options.interval / 1000.0 * 3
            result = self.state.results.wait(
                results_mark,
                lambda value: True,
                options.timeout + page_time,
                "the bridge page's report",
                program.alive,
            )[-1][1]
            last = BURST_FIRST + options.burst - 1
            arrivals = arrivals_source.wait(
                arrivals_mark,
                lambda text: amount_value(text) == last,
                options.timeout,
                "the last call of the burst",
                program.alive,
            )
            program.terminate(options.timeout)
            if program.process.returncode != 0:
                raise BenchFailure("%s exited with %d" % (program.name, program.process.returncode))
        finally:
            program.close()
        return analyse_bridge(result, arrivals, options)

    def run(self):
        options = self.options
        load = os.getloadavg()[0]
        startup = {"orvane": [], "baseline": []}
        bridge = {"orvane": [], "baseline": []}
        log("warming up: one discarded run of each program")
        for kind in ("orvane", "baseline"):
            self.startup_run(kind)
        for index in range(options.runs):
            for kind in ("orvane", "baseline"):
                run = self.startup_run(kind)
                startup[kind].append(run)
                log(
                    "start-up run %d/%d %-8s %7.1f ms  PSS %6.1f MiB  exit %6.1f ms"
                    % (index + 1, options.runs, kind, run["startup"], run["pss"], run["exit"])
                )
        for index in range(options.runs):
            for kind in ("orvane", "baseline"):
                run = self.bridge_run(kind)
                bridge[kind].append(run)
                log(
                    "bridge run %d/%d %-8s p50 %.2f ms  p99 %.2f ms  burst %.0f calls/s"
                    % (index + 1, options.runs, kind, run["p50"], run["p99"], run["rate"])
                )
        return {"startup": startup, "bridge": bridge, "load": load}


def analyse_bridge(result, arrivals, options):
    calls = [(at, amount_value(text)) for at, text in arrivals]
    calls = [(at, value) for at, value in calls if value]
    paced = [(at, value) for at, value in calls if value < BURST_FIRST]
    burst = [(at, value) for at, value in calls if value >= BURST_FIRST]
    sent_paced = result["paced"]
    sent_burst = result["burst"]
    if len(sent_paced) != options.calls or len(sent_burst) != options.burst:
        raise BenchFailure(
            "the bridge page sent %d and %d calls" % (len(sent_paced), len(sent_burst))
        )
    arrived = {value: at for at, value in paced}
    latencies = [arrived[i + 1] - sent for i, sent in enumerate(sent_paced) if i + 1 in arrived]
    if not latencies:
        raise BenchFailure("none of the paced calls arrived")
    expected_paced = list(range(1, options.calls + 1))
    expected_burst = list(range(BURST_FIRST, BURST_FIRST + options.burst))
    # The page's clock against the server's, from the round trip with the least delay.
    before, server, after = min(result["clock"], key=lambda sample: sample[2] - sample[0])
    return {
        "p50": percentile(latencies, 0.50),
        "p99": percentile(latencies, 0.99),
        "max": max(latencies),
        "rate": options.burst / (burst[-1][0] - sent_burst[0]) * 1000.0,
        "paced_lost": options.calls - len(set(arrived)),
        "paced_in_order": [value for _, value in paced] == expected_paced,
        "burst_lost": options.burst - len({value for _, value in burst}),
        "burst_in_order": [value for _, value in burst] == expected_burst,
        "pacing": statistics.median(b - a for a, b in zip(sent_paced, sent_paced[1:])),
        "clock_offset": (before + after) / 2 - server,
        "clock_error": (after - before) / 2,
        "visibility": result.get("visibility"),
    }


def median_of(runs, key):
    return statistics.median(run[key] for run in runs)


def at_most(limit):
    return lambda ours, base: ours <= limit


def below_baseline(ours, base):
    return ours < base


def report(figures, options):
    """Prints the table; returns the checks that failed (the goals are only reported)."""
    startup, bridge = figures["startup"], figures["bridge"]
    burst = "bridge: burst of %d calls" % options.burst
    # figure, unit, key, runs, decimals, goal, whether the goal is met (None: reported only)
    figures_shown = [
        ("start-up: exec -> first page call", "ms", "startup", startup, 1, "<= 1.05x baseline",
         lambda ours, base: ours <= 1.05 * base),
        ("start-up: exec -> page ready request", "ms", "ready", startup, 1, "(same observable)",
         None),
        ("memory: RSS, all processes", "MiB", "rss", startup, 1, "< baseline", below_baseline),
        ("memory: PSS, all processes", "MiB", "pss", startup, 1, "< baseline", below_baseline),
        ("memory: pages held, each once", "MiB", "unique", startup, 1, "< baseline",
         below_baseline),
        ("bridge: call -> display, p50", "ms", "p50", bridge, 2, "(reported)", None),
        ("bridge: call -> display, p99", "ms", "p99", bridge, 2, "< 2 ms", at_most(2.0)),
        (burst, "calls/s", "rate", bridge, 0, "(reported)", None),
        ("exit: SIGTERM -> last process", "ms", "exit", startup, 1, "< 1000 ms", at_most(1000.0)),
    ]
    rows = [("figure (median of %d runs)" % options.runs, "orvane", "baseline", "ratio", "goal",
             "met")]
    for name, unit, key, runs, decimals, goal, met in figures_shown:
        ours = median_of(runs["orvane"], key)
        base = median_of(runs["baseline"], key)
        if math.isnan(ours) or math.isnan(base):
            continue  # page frames are readable as root only
        rows.append((name, "%.*f %s" % (decimals, ours, unit), "%.*f %s" % (decimals, base, unit),
                     "%.2fx" % (ours / base) if base else "-", goal,
                     "-" if met is None else ("yes" if met(ours, base) else "NO")))
    widths = [max(len(row[column]) for row in rows) for column in range(len(rows[0]))]
    rows.insert(1, tuple("-" * width for width in widths))
    print()
    for row in rows:
        print("  ".join(cell.ljust(width) for cell, width in zip(row, widths)).rstrip())
    print()
    print("baseline: orvane-bench-baseline, a bare QWebEngineView with --no-sandbox, on the")
    print("  same pages from the same server; its start-up ends at loadFinished, and its bridge")
    print("  rows are the same calls sent to the server by XMLHttpRequest, one at a time.")

    failures = []
    shell_runs, shell_bridge = startup["orvane"], bridge["orvane"]
    lost = sum(run["paced_lost"] + run["burst_lost"] for run in shell_bridge)
    in_order = all(run["paced_in_order"] and run["burst_in_order"] for run in shell_bridge)
    cache_gone = sum(run["cache_before_exit"] and not run["cache_after_exit"] for run in shell_runs)
    clean = sum(run["exit_code"] == 0 for run in shell_runs)
    print()
    print("checks")
    print("  bridge: %d paced + %d burst calls a run, %d runs: %d lost, %s"
          % (options.calls, options.burst, options.runs, lost,
             "all in order" if in_order else "SOME OUT OF ORDER"))
    print("  exit: Cache/Cache there before SIGTERM and gone after in %d/%d runs, exit code 0 in "
          "%d/%d" % (cache_gone, len(shell_runs), clean, len(shell_runs)))
    if lost or not in_order:
        failures.append("calls were lost or reordered")
    if cache_gone != len(shell_runs) or clean != len(shell_runs):
        failures.append("the shell did not always exit cleanly")

    print()
    print("notes")
    for kind in ("orvane", "baseline"):
        processes = startup[kind][0]["processes"]
        print("  %s: %d processes after loading (%s)"
              % (kind, len(processes), ", ".join(processes)))
    print("  bridge: max latency %.2f ms, %.1f ms between paced calls, page %s (medians of runs)"
          % (median_of(shell_bridge, "max"), median_of(shell_bridge, "pacing"),
             shell_bridge[0]["visibility"]))
    print("  page clock minus harness clock: %+.2f ms (+/- %.2f ms), median of runs"
          % (median_of(shell_bridge, "clock_offset"), median_of(shell_bridge, "clock_error")))
    print("  load average before / after: %.2f / %.2f on %d cores; other work on the machine"
          " shows in the figures" % (figures["load"], os.getloadavg()[0], os.cpu_count()))
    return failures


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build-dir", default=os.path.join(ROOT, "build", "default"),
                        help="build folder holding bin/orvane and bin/orvane-bench-baseline")
    parser.add_argument("--runs", type=int, default=5, help="measured runs of each program")
    parser.add_argument("--calls", type=int, default=1000, help="paced bridge calls a run")
    parser.add_argument("--interval", type=int, default=10,
                        help="ms between paced calls; wide enough that no call waits for another")
    parser.add_argument("--burst", type=int, default=1000, help="calls in the burst")
    parser.add_argument("--settle", type=float, default=2.0,
                        help="seconds after loading before memory is measured")
    parser.add_argument("--timeout", type=float, default=60.0,
                        help="seconds any single step may take")
    parser.add_argument("--json", help="also write every run's figures to this file")
    options = parser.parse_args()
    if options.runs < 1 or options.calls < 2 or options.burst < 1 or options.interval < 0:
        parser.error("--runs and --burst must be 1 or more, --calls 2 or more, --interval 0+")

    try:
        programs(options.build_dir)
    except BenchFailure as error:
        log("bench: %s" % error)
        return 1
    # Unwinds like Ctrl+C does, so the programs under test are ended on the way out.
    signal.signal(signal.SIGTERM, lambda signum, frame: sys.exit(128 + signum))
    work = tempfile.mkdtemp(prefix="orvane-bench-")
    bench = None
    try:
        bench = Bench(options, work)
        figures = bench.run()
        failures = report(figures, options)
        if options.json:
            with open(options.json, "w", encoding="utf-8") as out:
                json.dump(figures, out, indent=1)
    except BenchFailure as error:
        log("bench: %s\nlogs kept in %s" % (error, work))
        return 1
    finally:
        if bench is not None:
            bench.close()
    shutil.rmtree(work, ignore_errors=True)
    for failure in failures:
        log("bench: %s" % failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
