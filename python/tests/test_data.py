"""Data arguments: every layout and dtype prints what the C++ interface
prints for the same values; sequences; rejected dtypes."""

import array
import os
import tracemalloc

import numpy as np
import pytest

import tably
from conftest import printed, reference

INT_DTYPES = [np.int8, np.int16, np.int32, np.int64, np.uint8, np.uint16, np.uint32, np.uint64]


def int_values(dtype, shape, seed=1):
    """Values across the dtype's range, with the ends of the range among
    them."""
    info = np.iinfo(dtype)
    lo, hi = int(info.min), int(info.max)
    rng = np.random.default_rng(seed)
    a = rng.integers(lo, hi, size=shape, dtype=np.int64 if hi < 2**63 else np.uint64, endpoint=True)
    a = a.astype(dtype)
    flat = a.reshape(-1)
    flat[0], flat[-1] = lo, hi
    return a


def real_values(dtype, shape, seed=2):
    rng = np.random.default_rng(seed)
    return (rng.standard_normal(shape) * 10.0 ** rng.integers(-3, 4, size=shape)).astype(dtype)


def complex_values(dtype, shape, seed=3):
    return (real_values(np.float64, shape, seed) + 1j * real_values(np.float64, shape, seed + 1)).astype(dtype)


def values(kind, dtype, shape):
    return {"i": int_values, "f": real_values, "c": complex_values}[kind](dtype, shape)


def structured_field(a):
    """A view of `a` inside a record dtype: strides that are no whole number
    of elements."""
    s = np.zeros(a.shape, dtype=[("x", a.dtype), ("pad", "u1")])
    s["x"] = a
    return s["x"]


# Layouts of a 2-D array made from a C-ordered one.
LAYOUTS = {
    "C order": lambda a: a,
    "Fortran order": np.asfortranarray,
    "transpose": lambda a: a.T,
    "slice with steps": lambda a: np.repeat(np.repeat(a, 2, axis=0), 3, axis=1)[::2, 1::3],
    "rows reversed": lambda a: a[::-1],
    "both axes reversed": lambda a: a[::-1, ::-1],
    "transposed slice": lambda a: np.repeat(a, 2, axis=1).T[::2],
    "broadcast row": lambda a: np.broadcast_to(a[0], a.shape),
    "broadcast column": lambda a: np.broadcast_to(a[:, :1], a.shape),
    "non-native byte order": lambda a: a.astype(a.dtype.newbyteorder()),
    "inside a record dtype": structured_field,
}

# Matrix directives and the dtypes of their arguments.
MATRICES = [("$M", "imat", "i", INT_DTYPES), ("$M$T", "imat", "i", INT_DTYPES),
            ("$A", "rmat", "f", [np.float32, np.float64]), ("$A$T", "rmat", "f", [np.float32, np.float64]),
            ("$ZA", "zmat", "c", [np.complex64, np.complex128])]


def narrow(dtype):
    """float32 and complex64 print as $D7 prints their values."""
    return np.dtype(dtype) in (np.dtype(np.float32), np.dtype(np.complex64))


def cases(table, layouts):
    for directive, name, kind, dtypes in table:
        for dtype in dtypes:
            for layout in layouts:
                yield pytest.param(directive, name, kind, dtype, layout, id=f"{directive}-{np.dtype(dtype).name}-{layout}")


@pytest.mark.parametrize("directive,name,kind,dtype,layout", list(cases(MATRICES, LAYOUTS)))
def test_matrix_layouts_print_as_the_cxx_interface(directive, name, kind, dtype, layout):
    a = LAYOUTS[layout](values(kind, dtype, (5, 7)))
    text = "$L60" + directive
    expected = reference(("$D7" if narrow(dtype) else "") + text, **{name: a})
    assert printed(text, **{name: a}) == expected


# Vector directives, the argument and its dtypes.
VECTORS = [("$W", "idat", "i", INT_DTYPES), ("x=$I y=$I$N", "idat", "i", INT_DTYPES),
           ("$X $X3", "ix", "i", INT_DTYPES), ("$V", "rdat", "f", [np.float32, np.float64]),
           ("$R $R", "rdat", "f", [np.float32, np.float64]), ("$ZV", "zdat", "c", [np.complex64, np.complex128]),
           ("$ZR$N$ZR", "zdat", "c", [np.complex64, np.complex128])]

VECTOR_LAYOUTS = {
    "contiguous": lambda v: v,
    "every third": lambda v: np.repeat(v, 3)[1::3],
    "reversed": lambda v: v[::-1],
    "column of a C-ordered matrix": lambda v: np.repeat(v[:, None], 4, axis=1)[:, 2],
    "broadcast": lambda v: np.broadcast_to(v[:1], v.shape),
    "non-native byte order": lambda v: v.astype(v.dtype.newbyteorder()),
    "inside a record dtype": structured_field,
}


@pytest.mark.parametrize("directive,name,kind,dtype,layout", list(cases(VECTORS, VECTOR_LAYOUTS)))
def test_vector_layouts_print_as_the_cxx_interface(directive, name, kind, dtype, layout):
    base = (np.arange(23) * 37 % 120).astype(dtype) if name == "ix" else values(kind, dtype, 23)
    v = VECTOR_LAYOUTS[layout](base)
    text = "$L70" + directive
    expected = reference(("$D7" if narrow(dtype) else "") + text, fields={"lstop": 4}, **{name: v})
    assert printed(text, tably.Record(lstop=4), **{name: v}) == expected


@pytest.mark.parametrize("dtype,value,shown", [
    (np.int64, 9007199254740993, "9007199254740993"),
    (np.int64, -2**63, "-9223372036854775808"),
    (np.int64, 2**63 - 1, "9223372036854775807"),
    (np.uint64, 2**64 - 1, "18446744073709551615"),
    (np.uint32, 2**32 - 1, "4294967295"),
])
def test_wide_integers_print_exactly(dtype, value, shown):
    assert printed("$I", idat=np.array([value], dtype=dtype)) == shown + "\n"
    assert printed("$I", idat=[value]) == shown + "\n"


def test_index_values_past_32_bits_are_reported():
    ix = np.array([2**40])
    out = printed("$X", tably.Record(lstop=4), ix=ix)
    assert "ix(1) = 1099511627776 lies outside the 32-bit range of an index." in out
    assert out == reference("$X", {"lstop": 4}, ix=ix)


@pytest.mark.parametrize("text,data,plain", [
    ("$I $I $I", {"idat": [1, -2, 3]}, {"idat": np.array([1, -2, 3])}),
    ("$I $I", {"idat": (7, 8)}, {"idat": np.array([7, 8])}),
    ("$I $I", {"idat": array.array("i", [5, 6])}, {"idat": np.array([5, 6])}),
    ("$I $I", {"idat": memoryview(array.array("h", [-5, 6]))}, {"idat": np.array([-5, 6])}),
    ("$R $R", {"rdat": [1, 2.5]}, {"rdat": np.array([1.0, 2.5])}),
    ("$R", {"rdat": array.array("d", [0.1])}, {"rdat": np.array([0.1])}),
    ("$ZR $ZR $ZR", {"zdat": [1, 2.5, 3 - 4j]}, {"zdat": np.array([1, 2.5, 3 - 4j])}),
    ("$M", {"imat": [[1, 2, 3], [4, 5, 6]]}, {"imat": np.array([[1, 2, 3], [4, 5, 6]])}),
    ("$A", {"rmat": [[1, 2.5], [3, 4]]}, {"rmat": np.array([[1, 2.5], [3, 4]])}),
    ("$ZA", {"zmat": [[1j, 2]]}, {"zmat": np.array([[1j, 2]])}),
    ("$X", {"ix": [4]}, {"ix": np.array([4])}),
    ("$V", {"rdat": []}, {"rdat": np.zeros(0)}),
    ("$W", {"idat": []}, {"idat": np.zeros(0, dtype=np.int32)}),
    ("$M", {"imat": np.zeros((0, 3), dtype=np.int64)}, {"imat": np.zeros((0, 3), dtype=np.int32)}),
    ("$A", {"rmat": np.zeros((2, 0))}, {"rmat": np.zeros((2, 0))}),
])
def test_sequences_and_buffers_are_read_as_arrays(text, data, plain):
    assert printed(text, tably.Record(lstop=4), **data) == reference(text, {"lstop": 4}, **plain)


def test_absent_is_not_empty():
    r = tably.Record(lstop=4)
    absent = printed("$R", r)
    empty = printed("$R", r, rdat=[])
    assert "$R used, but the call does not contain rdat" in absent
    assert "above upper bound 0 of rdat" in empty
    assert absent == reference("$R", {"lstop": 4})
    assert empty == reference("$R", {"lstop": 4}, rdat=np.zeros(0))


def test_ptext_is_inserted():
    assert printed("[$P]", ptext="inserted") == "[inserted]\n"
    assert printed(b"[$P]", ptext=b"bytes") == "[bytes]\n"


@pytest.mark.parametrize("name,value,message", [
    ("idat", np.array([True, False]), "idat takes an integer dtype (int8 to int64, uint8 to uint64), not bool"),
    ("idat", [1.5, 2.0], "idat takes an integer dtype (int8 to int64, uint8 to uint64), not float64"),
    ("ix", np.array([1], dtype=object), "ix takes an integer dtype (int8 to int64, uint8 to uint64), not object"),
    ("idat", [2**70], "idat takes an integer dtype (int8 to int64, uint8 to uint64), not object"),
    ("rdat", np.arange(3), "rdat takes float32 or float64, not int64"),
    ("rdat", np.zeros(3, dtype=np.float16), "rdat takes float32 or float64, not float16"),
    ("rdat", np.zeros(3, dtype=np.longdouble), "rdat takes float32 or float64, not float128"),
    ("rdat", ["1.5"], "rdat takes float32 or float64, not <U3"),
    ("rdat", np.zeros(2, dtype=np.complex128), "rdat takes float32 or float64, not complex128"),
    ("zdat", np.zeros(2, dtype=np.clongdouble), "zdat takes complex64 or complex128, not complex256"),
    ("zdat", np.zeros(2, dtype=bool), "zdat takes complex64 or complex128, not bool"),
    ("rmat", np.zeros((2, 2, 2)), "rmat takes a 2-D array, not 3-D"),
    ("imat", np.zeros(4, dtype=np.int32), "imat takes a 2-D array, not 1-D"),
    ("zmat", np.zeros((2, 2), dtype=np.float64), "zmat takes complex64 or complex128, not float64"),
    ("rdat", np.zeros((2, 2)), "rdat takes a 1-D array, not 2-D"),
    ("rdat", 3.5, "rdat takes a 1-D array, not 0-D"),
    ("idat", np.zeros(2, dtype=[("a", "i4")]), "idat takes an integer dtype (int8 to int64, uint8 to uint64), not"),
])
def test_rejected_arguments_raise_type_error_naming_them(name, value, message):
    with pytest.raises(TypeError) as e:
        tably.print("$V", **{name: value})
    assert str(e.value).startswith(message)


def test_ragged_sequence_is_a_type_error():
    with pytest.raises(TypeError, match="^imat "):
        tably.print("$M", imat=[[1, 2], [3]])


def test_rejected_argument_prints_nothing(capsys):
    with pytest.raises(TypeError):
        tably.print("text$N$V", rdat=np.zeros(2, dtype=np.float16))
    assert capsys.readouterr() == ("", "")


# Layouts that are read in place: all but those whose elements the engine
# cannot address (another byte order, strides that are no whole number of
# elements, a zero step between columns), which are copied.
IN_PLACE = [k for k in LAYOUTS if k not in ("non-native byte order", "inside a record dtype", "broadcast column")]


def in_place_cases():
    for name, kind, dtype in [("imat", "i", np.int8), ("imat", "i", np.int32), ("imat", "i", np.uint64),
                              ("rmat", "f", np.float32), ("rmat", "f", np.float64), ("zmat", "c", np.complex64),
                              ("zmat", "c", np.complex128)]:
        for layout in IN_PLACE:
            yield pytest.param(name, kind, dtype, layout, id=f"{np.dtype(dtype).name}-{layout}")


@pytest.mark.parametrize("name,kind,dtype,layout", list(in_place_cases()))
def test_arrays_are_viewed_in_place(name, kind, dtype, layout):
    a = LAYOUTS[layout](values(kind, dtype, (400, 400)))
    u = tably.open_unit(os.devnull)
    try:
        tracemalloc.start()
        tably.print({"imat": "$M", "rmat": "$A", "zmat": "$ZA"}[name], tably.Record(munit=u), **{name: a})
        peak = tracemalloc.get_traced_memory()[1]
    finally:
        tracemalloc.stop()
        tably.close_unit(u)
    assert peak < 400 * 400 * np.dtype(dtype).itemsize // 4


@pytest.mark.parametrize("name,directive,vector", [
    ("rdat", "$V", np.arange(10**6, dtype=np.float64)),
    ("rdat", "$V", np.arange(3 * 10**6, dtype=np.float32)[::-3]),
    ("idat", "$W", np.arange(10**6, dtype=np.int32)),
    ("idat", "$W", np.arange(2 * 10**6, dtype=np.int64)[1::2]),
    ("zdat", "$ZV", np.ones(10**5, dtype=np.complex64)),
], ids=["float64", "float32 every third, reversed", "int32", "int64 every other", "complex64"])
def test_vectors_are_viewed_in_place(name, directive, vector):
    u = tably.open_unit(os.devnull)
    try:
        tracemalloc.start()
        tably.print(directive, tably.Record(munit=u), **{name: vector})
        peak = tracemalloc.get_traced_memory()[1]
    finally:
        tracemalloc.stop()
        tably.close_unit(u)
    assert peak < 10**5
