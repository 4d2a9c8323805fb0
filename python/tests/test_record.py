"""tably.Record: every caller field as a keyword and an attribute; the
engine's state kept between calls."""

import pytest

import tably
from conftest import printed

DEFAULTS = {"ename": "Undefined", "fpprec": 16, "kdf": 16, "line_len": 128, "munit": 6, "eunit": 6,
            "maxerr": 0, "lstop": 3, "lprint": 3, "errcnt": 0, "dblev": 3, "max_items": 0, "edge_items": 3}
CHANGED = {"ename": "solver", "fpprec": 8, "kdf": 5, "line_len": 72, "munit": 0, "eunit": 0,
           "maxerr": 31005, "lstop": 5, "lprint": 1, "errcnt": 12, "dblev": 0, "max_items": 1000,
           "edge_items": 2}


def test_defaults_and_state():
    r = tably.Record()
    assert {k: getattr(r, k) for k in DEFAULTS} == DEFAULTS
    assert (r.lentry, r.ounit, r.lenlin) == (0, 6, 128)


def test_every_field_is_a_keyword_and_an_attribute():
    r = tably.Record(**CHANGED)
    assert {k: getattr(r, k) for k in CHANGED} == CHANGED
    s = tably.Record()
    for k, v in CHANGED.items():
        setattr(s, k, v)
    assert {k: getattr(s, k) for k in CHANGED} == CHANGED
    assert repr(s).startswith("tably.Record(ename='solver', fpprec=8, kdf=5, line_len=72,")


@pytest.mark.parametrize("kwargs,error", [
    ({"line_len": 2**31}, ValueError),
    ({"lstop": -2**31 - 1}, ValueError),
    ({"fpprec": 2**80}, ValueError),
    ({"line_len": 40.0}, TypeError),
    ({"munit": "6"}, TypeError),
    ({"ename": 5}, TypeError),
    ({"lentry": 1}, TypeError),
    ({"colour": 1}, TypeError),
])
def test_bad_fields_are_refused(kwargs, error):
    with pytest.raises(error):
        tably.Record(**kwargs)
    r = tably.Record()
    (k, v), = kwargs.items()
    if k in DEFAULTS:
        with pytest.raises(error):
            setattr(r, k, v)
        assert getattr(r, k) == DEFAULTS[k]


def test_engine_state_is_read_only():
    r = tably.Record()
    with pytest.raises(AttributeError):
        r.lentry = 1


def test_extreme_values_are_kept():
    r = tably.Record(maxerr=2**31 - 1, errcnt=-2**31)
    assert (r.maxerr, r.errcnt) == (2**31 - 1, -2**31)


def test_name_is_cut_to_32_bytes_and_printed_in_headers():
    assert tably.Record(ename="x" * 40).ename == "x" * 32
    assert tably.Record(ename=b"bytes").ename == "bytes"
    r = tably.Record(ename="solver", line_len=40)
    rule = "$" * 40
    assert printed("$E14Note", r) == f"\n{rule}\nsolver reports error: Stop level=1 Print level=4 Error index=0\nNote\n{rule}\n\n"
    assert (r.errcnt, r.maxerr, r.lentry) == (1, 14000, 1)


def test_state_lasts_from_one_call_to_the_next():
    r = tably.Record()
    assert printed("$D4$R", r, rdat=[3.14159]) == "3.142\n"
    assert r.kdf == 4
    assert printed("$R", r, rdat=[3.14159]) == "3.142\n"
    assert printed("$B", r) == ""
    assert r.kdf == 16
    assert printed("$R", r, rdat=[0.1]) == ".10000000000000001\n"


def test_line_len_rules_from_the_next_b():
    r = tably.Record()
    out = printed("A record's line length is fixed at its first call.", r)
    r.line_len = 40
    out += printed("So this line of more than forty characters stays whole.$B", r)
    out += printed("From here on the line length of forty characters rules.", r)
    assert out == ("A record's line length is fixed at its first call.\n"
                   "So this line of more than forty characters stays whole.\n"
                   "From here on the line length of forty\ncharacters rules.\n")
    assert r.lenlin == 40


def test_default_record_serves_calls_without_one():
    assert isinstance(tably.default_record, tably.Record)
    try:
        assert printed("$D3$R", rdat=[2.5]) == "2.50\n"
        assert tably.default_record.kdf == 3
    finally:
        printed("$B")
    assert tably.default_record.kdf == tably.default_record.fpprec


def test_record_must_be_a_record():
    with pytest.raises(TypeError, match="record must be a tably.Record or None, not dict"):
        tably.print("x", {})
