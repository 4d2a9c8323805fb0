"""Threads: separate records print at the same time; the engine runs
without the GIL."""

import contextlib
import subprocess
import sys
import textwrap
import threading
import time

import numpy as np

import tably

LINES = 300


class Lines:
    """A stream that keeps what each write gets."""

    def __init__(self):
        self.writes = []

    def write(self, s):
        self.writes.append(s)


def test_two_threads_with_their_own_records():
    out = Lines()

    def work(k):
        r = tably.Record(line_len=60)
        for n in range(1, LINES + 1):
            tably.print("thread $I line $I", r, idat=[k, n])

    with contextlib.redirect_stdout(out):
        threads = [threading.Thread(target=work, args=(k,)) for k in (1, 2)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
    for k in (1, 2):
        mine = [w for w in out.writes if w.startswith(f"thread {k} ")]
        assert mine == [f"thread {k} line {n}\n" for n in range(1, LINES + 1)]
    assert len(out.writes) == 2 * LINES


def test_threads_sharing_a_record_take_turns():
    """Calls on one record run one at a time, so the lines of each call stay
    together."""
    r = tably.Record(line_len=50)
    with tably.capture() as one:
        tably.print("$W", r, idat=np.arange(40))
    with tably.capture() as c:
        threads = [threading.Thread(target=lambda: [tably.print("$W", r, idat=np.arange(40)) for _ in range(50)])
                   for _ in range(3)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
    assert len(one.text.splitlines()) > 1
    assert c.text == one.text * 150


def test_the_gil_is_released_while_the_engine_runs():
    u = tably.open_unit("/dev/null")
    a = np.arange(1_000_000, dtype=np.float64).reshape(1000, 1000)
    span = {}

    def work():
        span["start"] = time.perf_counter()
        tably.print("$A", tably.Record(munit=u), rmat=a)
        span["end"] = time.perf_counter()

    t = threading.Thread(target=work)
    stamps = []
    t.start()
    while t.is_alive():
        stamps.append(time.perf_counter())
    t.join()
    tably.close_unit(u)
    start, end = span["start"], span["end"]
    inside = [s for s in stamps if start + 0.1 * (end - start) < s < end - 0.1 * (end - start)]
    assert inside, f"no Python code ran during the {end - start:.3f} s of the print"


def test_threads_that_print_first_in_a_fresh_interpreter():
    """The first calls of the module come from two threads at once."""
    script = textwrap.dedent("""
        import threading
        import tably

        def work(k):
            r = tably.Record(munit=20 + k)
            for n in range(3):
                tably.print("$I $I", r, idat=[k, n], rdat=[1.5])

        with tably.capture(21) as a, tably.capture(22) as b:
            threads = [threading.Thread(target=work, args=(k,)) for k in (1, 2)]
            for t in threads:
                t.start()
            for t in threads:
                t.join()
        print(a.text + b.text, end="")
    """)
    done = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, timeout=60)
    assert (done.returncode, done.stdout, done.stderr) == (0, "1 0\n1 1\n1 2\n2 0\n2 1\n2 2\n", "")
