"""Huge arrays summarised by the record's max_items and edge_items: the
module prints what the C++ interface prints, from the array where it lives."""

import os
import tracemalloc

import numpy as np
import pytest

import tably
from conftest import printed, reference



@pytest.mark.parametrize("directive,name,vector", [
    ("$V", "rdat", np.linspace(-1.0, 1.0, 10**6)),
    ("$V", "rdat", np.arange(10**6, dtype=np.float32)[::-1]),
    ("$W", "idat", np.arange(10**6, dtype=np.int64) * 9_000_000_000_000),
    ("$ZV", "zdat", (np.arange(10**6) * (1 + 2j)).astype(np.complex64)),
], ids=["float64", "float32 reversed", "int64", "complex64"])
def test_a_summarised_million_element_vector(directive, name, vector):
    fields = {"max_items": 1000, "line_len": 80}
    out = printed(directive, tably.Record(**fields), **{name: vector})
    narrow = vector.dtype in (np.dtype(np.float32), np.dtype(np.complex64))  # printed as $D7 prints them
    assert out == reference(("$D7" if narrow else "") + directive, fields, **{name: vector})
    lines = out.splitlines()
    assert len(lines) <= 6 and any(line.strip() == "..." for line in lines)
    assert any(line.lstrip().startswith("999998:") for line in lines)


@pytest.mark.parametrize("directive,name,matrix,edge", [
    ("$A", "rmat", np.arange(6 * 10**6, dtype=np.float64).reshape(2000, 3000), 3),
    ("$A$T", "rmat", np.arange(6 * 10**6, dtype=np.float64).reshape(2000, 3000)[::-1], 2),
    ("$M", "imat", np.arange(120, dtype=np.int16).reshape(10, 12).T, 0),
    ("$M", "imat", np.arange(40, dtype=np.int16).reshape(4, 10), 3),
    ("$ZA", "zmat", np.ones((50, 60), dtype=np.complex128) * 1j, 4),
], ids=["2000x3000 C order", "transposed, rows reversed", "edge_items below 1", "one axis short", "complex"])
def test_summarised_matrices(directive, name, matrix, edge):
    fields = {"max_items": 30, "edge_items": edge, "line_len": 100}
    out = printed(directive, tably.Record(**fields), **{name: matrix})
    assert out == reference(directive, fields, **{name: matrix})
    # At most 2 edge_items + 1 rows a block; the complex columns (two to a
    # block of 100) take 5 blocks of 9 columns shown: 40 lines.
    assert len(out.splitlines()) < 50


def test_a_summary_reads_the_array_in_place():
    a = np.arange(6 * 10**6, dtype=np.float64).reshape(2000, 3000)
    u = tably.open_unit(os.devnull)
    try:
        tracemalloc.start()
        tably.print("$A", tably.Record(munit=u, max_items=1000), rmat=a)
        peak = tracemalloc.get_traced_memory()[1]
    finally:
        tracemalloc.stop()
        tably.close_unit(u)
    assert peak < 10**5


def test_a_summary_worked_out():
    """The first and last edge_items elements, a line of "..." where the
    elements of a labelled line start, the last ones labelled with their
    index: labels of 1 + 7 characters for a million elements, and elements of
    8 (the digits of 1000000 and a blank) in the field of the values shown."""
    out = printed("$W", tably.Record(max_items=100, line_len=60), idat=np.arange(1, 10**6 + 1))
    assert out == ("      1:       1       2       3\n"
                   "        ...\n"
                   " 999998:  999998  999999 1000000\n")


def test_max_items_zero_prints_everything():
    v = np.arange(30, dtype=np.int32)
    assert printed("$W", tably.Record(max_items=0), idat=v) == printed("$W", tably.Record(), idat=v)
    assert len(printed("$W", tably.Record(max_items=10), idat=v)) < len(printed("$W", tably.Record(), idat=v))
