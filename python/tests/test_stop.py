"""tably.Stop after a fatal message or an input error, the record as after
$B, and check_text."""

import contextlib
import io
import pickle

import pytest

import tably
from conftest import printed

FATAL = ["", "$" * 50, "solver reports error: Stop level=5 Print level=6 Error index=17", "Cannot go on.",
         "The body goes on to the end of the text.", "There have been no errors prior to this one.", "$$$$ Fatal error -- Program stopped. " + "$" * 13]

INPUT_ERROR = ["", "", "Was getting ready to output:", "x = ", "", "$" * 128,
               "Undefined reports error: Stop level=4 Print level=8 Error index=0",
               "Error in inputs to tably.  The offending input text is near the end of:", '"x = $R"',
               "All of text", "x = $R", "$R used, but the call does not contain rdat"]


def settled(r):
    """The record as after $B."""
    return (r.lentry, r.ounit, r.kdf, r.lenlin) == (1, r.munit, r.fpprec, r.line_len)


def test_fatal_message_raises_stop_after_everything_is_written():
    r = tably.Record(ename="solver", line_len=50)
    out = io.StringIO()
    with contextlib.redirect_stdout(out), pytest.raises(tably.Stop) as e:
        tably.print("$D4$E56Cannot go on.$NThe body goes on to the end of the text.", r, ix=[17])
    assert out.getvalue() == "\n".join(FATAL) + "\n"
    s = e.value
    assert (s.stop_level, s.print_level, s.error_index, s.name) == (5, 6, 17, "solver")
    assert str(s) == "solver: stop level 5, print level 6, error index 17"
    assert settled(r) and (r.errcnt, r.maxerr) == (0, 0)
    assert printed("The program goes on.", r) == "The program goes on.\n"


def test_stop_summary_counts_the_errors_before_it():
    r = tably.Record(ename="solver", line_len=50)
    printed("$E34First.", r, idat=[7])
    out = printed("$E56Second.", r)
    assert out.splitlines()[-4:] == ["Second.", "Previously there have been 1 error messages.  The most serious had a",
                                     "stop index of 3, a print index of 4, and an |error index| of 7",
                                     FATAL[-1]]
    assert (r.errcnt, r.maxerr) == (1, 34007) and settled(r)


def test_input_error_raises_stop_under_the_default_thresholds():
    r = tably.Record()
    with tably.capture(6) as c, pytest.raises(tably.Stop) as e:
        tably.print("x = $R", r)
    assert c.text.splitlines() == INPUT_ERROR + ["There have been no errors prior to this one.",
                                                 "$$$$ Fatal error -- Program stopped. " + "$" * 91]
    assert (e.value.stop_level, e.value.print_level, e.value.error_index, e.value.name) == (4, 8, 0, "Undefined")
    assert settled(r) and r.errcnt == 0


def test_input_error_under_a_higher_lstop_is_reported_and_counted():
    r = tably.Record(lstop=4)
    out = printed("x = $R", r)
    assert out.splitlines() == INPUT_ERROR + ["$" * 128, ""]
    # The report is a message (1) and an input error (1000000).
    assert (r.errcnt, r.maxerr) == (1000001, 48000) and settled(r)
    assert printed("next", r) == "next\n"


def test_stop_is_an_exception_that_pickles():
    s = tably.Stop(5, 6, 17, "solver")
    assert isinstance(s, Exception)
    t = pickle.loads(pickle.dumps(s))
    assert (t.stop_level, t.print_level, t.error_index, t.name) == (5, 6, 17, "solver")


@pytest.mark.parametrize("text,ierr,position,detail", [
    ("$D4x=$R, y=$R$N", 0, 0, ""),
    ("x = $R", 0, 0, ""),
    ("$FF8", 1, 4, "Problem with text of user format."),
    ("Value $q", 11, 8, "Following a $, must be A-Z, y, 0-9 or a $.  You have a q."),
    ("abc$", 4, 4, "Attempt to access text past the end"),
    ("$G", 7, 2, "G used with no format defined"),
    ("$ZG", 7, 3, "$ZG (or F) used with no format defined"),
])
def test_check_text(text, ierr, position, detail):
    p = tably.check_text(text)
    assert (p.ierr, p.position, p.detail) == (ierr, position, detail)
    assert tably.check_text(text.encode()).ierr == ierr


def test_check_text_prints_nothing(capsys):
    tably.check_text("Value $q")
    assert capsys.readouterr() == ("", "")
