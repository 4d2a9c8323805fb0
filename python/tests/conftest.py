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

# What the engine's interface takes today.  Until the strided views and the
# element types of 8 to 64 bits are there, the module converts other layouts
# and dtypes, and integers must lie in the 32-bit range.
VIEWS = getattr(tably_cxx, "VIEWS", False)
needs_views = pytest.mark.xfail(not VIEWS, reason="the engine has no strided views and element types yet",
                                strict=True)

PLAIN = {"idat": np.int32, "ix": np.int32, "rdat": np.float64, "zdat": np.complex128,
         "imat": np.int32, "rmat": np.float64, "zmat": np.complex128}
WIDE_INTS = {"idat": np.int64, "ix": np.int64, "imat": np.int64}


def plain(name, value):
    """The value as the C++ interface's plain form of the argument."""
    a = np.asarray(value)
    dtype = PLAIN[name]
    if VIEWS and a.dtype.kind in "iu" and name in WIDE_INTS:
        if a.dtype == np.uint64 and a.size and a.max() > np.iinfo(np.int64).max:
            dtype = np.uint64
        elif a.dtype.itemsize == 8 or a.dtype == np.uint32:
            dtype = WIDE_INTS[name]
    if a.dtype.kind in "iu" and dtype == np.int32 and a.size:
        assert np.iinfo(np.int32).min <= a.min() and a.max() <= np.iinfo(np.int32).max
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
