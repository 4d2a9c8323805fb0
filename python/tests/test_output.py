"""Where the lines go: sys.stdout and sys.stderr, captures, file units."""

import contextlib
import errno
import io
import os
import pathlib
import signal
import sys

import numpy as np
import pytest

import tably
from conftest import printed


def test_units_6_and_0_write_through_sys_stdout_and_stderr(capsys):
    tably.print("to standard output$Nline two")
    tably.print("to standard error", tably.Record(munit=0))
    tably.print("a unit that names no stream goes where unit 0 goes", tably.Record(munit=77))
    assert capsys.readouterr() == ("to standard output\nline two\n",
                                   "to standard error\na unit that names no stream goes where unit 0 goes\n")


def test_redirected_streams_are_followed():
    out, err = io.StringIO(), io.StringIO()
    with contextlib.redirect_stdout(out), contextlib.redirect_stderr(err):
        tably.print("$I out", idat=[1])
        tably.print("$I err", tably.Record(munit=0), idat=[2])
    assert (out.getvalue(), err.getvalue()) == ("1 out\n", "2 err\n")


def test_lines_mix_with_python_prints_in_order():
    out = io.StringIO()
    with contextlib.redirect_stdout(out):
        print("python")
        tably.print("tably$Nagain")
        print("python again")
    assert out.getvalue() == "python\ntably\nagain\npython again\n"


def test_no_stream_drops_the_lines(monkeypatch):
    monkeypatch.setattr(sys, "stdout", None)
    tably.print("nowhere")


def test_utf8_text_and_bad_bytes():
    assert printed("°C = $I", idat=[20]) == "°C = 20\n"
    assert printed(b"bad \xff byte") == "bad \ufffd byte\n"


class Failing:
    """A stream whose write fails from its `fail`-th call on."""

    def __init__(self, fail):
        self.fail, self.lines = fail, []

    def write(self, s):
        if len(self.lines) + 1 >= self.fail:
            raise OSError(errno.EPIPE, "broken pipe")
        self.lines.append(s)


def test_a_failing_write_is_raised_after_the_call_and_later_lines_dropped():
    stream = Failing(fail=2)
    r = tably.Record()
    with contextlib.redirect_stdout(stream), pytest.raises(OSError) as e:
        tably.print("one$Ntwo$Nthree", r)
    assert e.value.errno == errno.EPIPE
    assert stream.lines == ["one\n"]
    assert r.lentry == 1
    assert printed("still usable", r) == "still usable\n"


def test_a_failing_write_comes_before_a_stop():
    with contextlib.redirect_stdout(Failing(fail=1)), pytest.raises(OSError):
        tably.print("$E56Fatal")



@pytest.mark.parametrize("call", [
    lambda: tably.print("x"),
    lambda: tably.capture(6).__enter__(),
    lambda: tably.open_unit(os.devnull),
    lambda: tably.close_unit(100),
])
def test_calls_from_inside_a_write_are_refused(call):
    class Stream:
        def write(self, s):
            call()

    with contextlib.redirect_stdout(Stream()), pytest.raises(RuntimeError, match="refused"):
        tably.print("outer")


def test_capture_collects_and_restores(capsys):
    with tably.capture() as c:
        tably.print("one$Ntwo")
        assert c.text == "one\ntwo\n"
        with tably.capture(6) as inner:
            tably.print("inner")
        tably.print("three")
    assert (c.unit, c.text, inner.text) == (6, "one\ntwo\nthree\n", "inner\n")
    tably.print("after")
    assert capsys.readouterr().out == "after\n"


def test_capture_of_unit_0_and_of_any_unit():
    with tably.capture(0) as err, tably.capture(42) as other:
        tably.print("an error unit", tably.Record(munit=0))
        tably.print("unit 42", tably.Record(munit=42))
    assert (err.text, other.text) == ("an error unit\n", "unit 42\n")


def test_capture_is_entered_once_at_a_time():
    c = tably.capture()
    with c:
        with pytest.raises(RuntimeError):
            c.__enter__()
        tably.print("first")
    with c:
        tably.print("second")
    assert c.text == "second\n"


def test_capture_leaves_a_file_unit_open(tmp_path):
    path = tmp_path / "out.txt"
    u = tably.open_unit(path)
    r = tably.Record(munit=u)
    tably.print("to the file", r)
    with tably.capture(u) as c:
        tably.print("captured", r)
    tably.print("to the file again", r)
    assert tably.close_unit(u) == 0
    assert c.text == "captured\n"
    assert path.read_text() == "to the file\nto the file again\n"


def test_open_and_close_units(tmp_path):
    path = tmp_path / "log.txt"
    u = tably.open_unit(str(path))
    assert u not in (0, 6)
    r = tably.Record(munit=u, eunit=u, line_len=20)
    tably.print("$D3x=$R$N$E14Noted", r, rdat=[0.5])
    assert tably.close_unit(u) == 0
    rule = "$" * 20
    assert path.read_text() == f"x=.500\n\n{rule}\nUndefined reports error: Stop level=1 Print level=4 Error index=0\nNoted\n{rule}\n\n"
    assert tably.close_unit(u) == errno.EBADF


def test_open_unit_empties_an_existing_file(tmp_path):
    path = tmp_path / "old.txt"
    path.write_text("old contents\n")
    u = tably.open_unit(pathlib.Path(path))
    assert tably.close_unit(u) == 0
    assert path.read_text() == ""


def test_open_unit_failure_raises_os_error(tmp_path):
    with pytest.raises(FileNotFoundError) as e:
        tably.open_unit(tmp_path / "no such directory" / "x")
    assert e.value.errno == errno.ENOENT and e.value.filename.endswith("x")
    with pytest.raises(ValueError):
        tably.open_unit("a\0b")


def test_close_unit_reports_the_first_failed_write():
    u = tably.open_unit("/dev/full")
    tably.print("this line cannot be written", tably.Record(munit=u))
    assert tably.close_unit(u) == errno.ENOSPC


def test_units_0_and_6_are_not_closed(capsys):
    assert tably.close_unit(6) == errno.EBADF and tably.close_unit(0) == errno.EBADF
    tably.print("still standard output")
    assert capsys.readouterr().out == "still standard output\n"


@pytest.mark.parametrize("call,message", [
    (lambda: tably.print(), "print() missing required argument 'text'"),
    (lambda: tably.print("x", None, [1]), "print() takes at most 2 positional arguments (3 given)"),
    (lambda: tably.print("x", rdata=[1.0]), "print() got an unexpected keyword argument 'rdata'"),
    (lambda: tably.print("x", text="y"), "print() got multiple values for argument 'text'"),
    (lambda: tably.print(5), "text must be str or bytes, not int"),
    (lambda: tably.print("$P", ptext=1.5), "ptext must be str or bytes, not float"),
])
def test_bad_arguments_of_print(call, message, capsys):
    with pytest.raises(TypeError) as e:
        call()
    assert str(e.value) == message
    assert capsys.readouterr() == ("", "")


def test_keywords_may_name_every_argument():
    with tably.capture() as c:
        tably.print(record=tably.Record(), text="$I $X$P", ix=[3], idat=[4], ptext="!")
    assert c.text == "4 3!\n"


def test_a_signal_interrupts_a_long_print_to_a_stream():
    """The handler of a signal runs between two lines; its exception ends
    the output to Python streams and leaves the call."""

    class Interrupted(Exception):
        pass

    def handler(signum, frame):
        raise Interrupted

    a = np.zeros((1500, 1500))
    out = io.StringIO()
    previous = signal.signal(signal.SIGALRM, handler)
    try:
        with contextlib.redirect_stdout(out), pytest.raises(Interrupted):
            signal.setitimer(signal.ITIMER_REAL, 0.005)
            tably.print("$A", rmat=a)
    finally:
        signal.setitimer(signal.ITIMER_REAL, 0)
        signal.signal(signal.SIGALRM, previous)
    with tably.capture() as whole:
        tably.print("$A", rmat=a)
    assert len(out.getvalue()) < len(whole.text) // 2


def test_when_every_unit_is_in_use():
    units = []
    try:
        with pytest.raises(OSError) as e:
            for _ in range(300):
                units.append(tably.open_unit(os.devnull))
        assert e.value.errno == errno.EMFILE and len(units) == 256
        with pytest.raises(OSError) as e, tably.capture(31):
            pass
        assert e.value.errno == errno.EMFILE
        with tably.capture(6) as c:  # units 0 and 6 have places of their own
            tably.print("still captured")
        assert c.text == "still captured\n"
    finally:
        for u in units:
            tably.close_unit(u)
    with tably.capture(31) as c:
        tably.print("free again", tably.Record(munit=31))
    assert c.text == "free again\n"


def test_the_free_slot_marker_is_no_unit():
    with pytest.raises(ValueError):
        with tably.capture(-2**31):
            pass
