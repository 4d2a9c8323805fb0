"""Helpers of the module's tests.

tably_cxx (built beside the module, never installed) calls the C++ interface
directly with arrays in the engine's plain forms: contiguous vectors and
matrices stored by columns.  reference() brings any array into that form with
NumPy and asks tably_cxx, so a test compares what the module prints for an
array of any layout and dtype with what the C++ interface prints for the same
values.
"""

import numpy as np
import pytest

import tably
import tably_cxx

PLAIN = {"idat": np.int32, "ix": np.int32, "rdat": np.float64, "zdat": np.complex128,
         "imat": np.int32, "rmat": np.float64, "zmat": np.complex128}


def plain(name, value):
    """The value as the C++ interface's plain form of the argument: int32
    (int64 or uint64 for integers that need them), float64, complex128;
    contiguous, matrices stored by columns."""
    a = np.asarray(value)
    dtype = PLAIN[name]
    if a.dtype.kind in "iu" and a.size:
        if a.min() < np.iinfo(np.int32).min or a.max() > np.iinfo(np.int32).max:
            dtype = np.uint64 if a.max() > np.iinfo(np.int64).max else np.int64
    if name.endswith("mat"):
        return np.asfortranarray(a.astype(dtype))
    return np.ascontiguousarray(a.astype(dtype))


def reference(text, fields=None, **data):
    """What the C++ interface prints to unit 6 for a fresh record with
    `fields`, the arrays given as their plain forms."""
    arrays = {k: plain(k, v) for k, v in data.items() if k != "ptext"}
    if "ptext" in data:
        arrays["ptext"] = data["ptext"]
    return tably_cxx.print(text, fields or {}, arrays).decode("utf-8", "replace")


def printed(text, record=None, **data):
    """What tably.print writes to unit 6, through a capture."""
    with tably.capture(6) as c:
        try:
            tably.print(text, record, **data)
        except tably.Stop:
            pass
    return c.text


def fresh(**fields):
    return tably.Record(**fields)
