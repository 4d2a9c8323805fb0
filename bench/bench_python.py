#!/usr/bin/env python3
"""Speed of the Python module tably, in one run:

  - tably.print("$A", rmat=a) of a 1000 x 1000 float64 array (C order, as
    NumPy makes it, and Fortran order) against the same call through the C++
    interface (tably_cxx, with the values stored by columns), both writing to
    a file unit on /dev/null;
  - the same against numpy.array2string of the array at the same line length
    and digits;
  - a 2000 x 3000 array summarised (max_items 1000), and a 7 x 7 one;
  - a one-line message, one call a line, against the C++ call.

Before anything is timed, the module's output is compared with the C++
interface's, byte for byte.  Needs the module built (-DTABLY_PYTHON=ON):

    PYTHONPATH=build/python /usr/bin/python3 bench/bench_python.py [--repeat N]

Figures are the shortest of N runs (default 5); pin the program to one core
(taskset -c 3 ...) on a shared machine.
"""

import argparse
import sys
import time

import numpy as np

import tably
import tably_cxx


def best(f, repeat):
    times = []
    for _ in range(repeat):
        t0 = time.perf_counter()
        f()
        times.append(time.perf_counter() - t0)
    return min(times)


def module_time(text, repeat, fields=None, **data):
    u = tably.open_unit("/dev/null")
    r = tably.Record(munit=u, **(fields or {}))
    t = best(lambda: tably.print(text, r, **data), repeat)
    tably.close_unit(u)
    return t


def module_output(text, **data):
    with tably.capture() as c:
        tably.print(text, tably.Record(), **data)
    return c.text.encode()


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--repeat", type=int, default=5)
    ap.add_argument("--size", type=int, default=1000)
    args = ap.parse_args()

    rng = np.random.default_rng(7)
    n = args.size
    a = rng.standard_normal((n, n)) * 10.0 ** rng.integers(-3, 4, size=(n, n))
    af = np.asfortranarray(a)

    failed = False
    for digits in ("", "$D6"):
        text = digits + "$A"
        if module_output(text, rmat=a) != tably_cxx.print(text, {}, {"rmat": af}):
            print(f"{text}: the module's output differs from the C++ interface's", file=sys.stderr)
            failed = True
    if failed:
        return 1

    rows = []
    for digits, precision in (("", 16), ("$D6", 6)):
        text = digits + "$A"
        cxx = tably_cxx.time_print(text, {"rmat": af}, "/dev/null", args.repeat)
        c_order = module_time(text, args.repeat, rmat=a)
        f_order = module_time(text, args.repeat, rmat=af)
        np_time = best(lambda: np.array2string(a, max_line_width=128, precision=precision,
                                               threshold=a.size + 1), max(1, args.repeat // 2))
        rows.append((f"{text}, {n} x {n} float64, C order", c_order, cxx, np_time))
        rows.append((f"{text}, {n} x {n} float64, Fortran order", f_order, cxx, np_time))

    # A summary reads only the values it shows: a 2000 x 3000 array in C
    # order with max_items 1000, against the same through C++ and a 7 x 7.
    big = rng.standard_normal((2000, 3000))
    small = np.asfortranarray(big[:7, :7])
    summary = {"max_items": 1000}
    rows.append(("$A, 2000 x 3000 summarised, C order", module_time("$A", args.repeat, summary, rmat=big),
                 tably_cxx.time_print("$A", {"rmat": np.asfortranarray(big)}, "/dev/null", args.repeat, 100, summary),
                 None))
    rows.append(("$A, 7 x 7", module_time("$A", args.repeat, rmat=small),
                 tably_cxx.time_print("$A", {"rmat": small}, "/dev/null", args.repeat, 100), None))

    m = 100_000
    msg = "T=$R  H=$R, NS=$I$N"
    rdat, idat = np.array([293.15, 0.015625]), np.array([12], dtype=np.int32)
    u = tably.open_unit("/dev/null")
    r = tably.Record(munit=u)
    one = best(lambda: [tably.print(msg, r, rdat=rdat, idat=idat) for _ in range(m)], 3) / m
    tably.close_unit(u)
    cxx_one = tably_cxx.time_print(msg, {"rdat": rdat, "idat": idat}, "/dev/null", 3, m)
    rows.append((f"{msg!r}, one call", one, cxx_one, None))

    def shown(t):
        return f"{t * 1e3:8.2f} ms" if t >= 1e-3 else f"{t * 1e6:8.3f} us"

    print(f"{'case':<44} {'module':>11} {'C++':>11} {'/ C++':>6} {'array2string':>12} {'/ module':>9}")
    for name, t, cxx, np_time in rows:
        line = f"{name:<44} {shown(t)} {shown(cxx)} {t / cxx:6.2f}"
        if np_time is not None:
            line += f" {shown(np_time)} {np_time / t:8.1f}x"
        print(line)
    return 0


if __name__ == "__main__":
    sys.exit(main())
