#!/usr/bin/env python3
"""Builds the seed corpus of the fuzz targets from the texts used in the tests.

Every C++ string literal of tests/*.cpp (and of the demonstration program)
that holds a "$" becomes one seed: fuzz_tably's 18-byte header with a usual
record (line length 128, 16 digits, every array present) followed by the
text; fuzz_dtably's seeds carry the same text after its own header.  Run it
again when tests are added:  python3 fuzz/make_corpus.py
Files named regress-* are inputs that once found a fault; they are kept.
"""
import hashlib
import pathlib
import re

root = pathlib.Path(__file__).resolve().parent.parent
literal = re.compile(r'"((?:[^"\\\n]|\\.)*)"')


def unescape(s):
    out = bytearray()
    i = 0
    while i < len(s):
        ch = s[i]
        if ch != "\\":
            out += ch.encode()
            i += 1
            continue
        nxt = s[i + 1]
        simple = {"n": 10, "t": 9, "\\": 92, '"': 34, "'": 39, "0": 0}
        if nxt in simple:
            out.append(simple[nxt])
            i += 2
        elif nxt == "x":
            m = re.match(r"[0-9a-fA-F]{1,2}", s[i + 2:])
            out.append(int(m.group(0), 16))
            i += 2 + len(m.group(0))
        else:
            out += nxt.encode()
            i += 2
    return bytes(out)


def texts():
    seen = set()
    files = sorted((root / "tests").glob("*.cpp")) + sorted((root / "Drivers").glob("*.c"))
    for f in files:
        src = f.read_text(errors="replace")
        # Adjacent literals are one string in C++.
        src = re.sub(r'"\s*\n\s*"', "", src)
        for m in literal.finditer(src):
            t = unescape(m.group(1))
            if b"$" in t and t not in seen and len(t) <= 4096:
                seen.add(t)
                yield t


def tably_header():
    line_len = 127  # 1 + 127
    return bytes([line_len & 255, line_len >> 8, 36, 3, 3, 10, 0xFF, 0x00, 16, 12, 6, 3,
                  0xF5, 0xF5, 0xA5, 3, 1, 0])


def dtably_header(t):
    # Four groups: m_idat (14), m_rdat (12), m_imat (5 x 15), and one more
    # chosen by the text: m_ix (3), m_rmat (5 x 15), m_zdat (6), m_zmat
    # (5 x 10) or m_ptext (3 characters).
    fourth = [(0x36, 0), (0x11, 0xF5), (0x62, 0), (0x13, 0xA5), (0x07, 3)]
    digest = hashlib.sha1(t).digest()
    g4, x4 = fourth[digest[0] % len(fourth)]
    # One seed in four also opens output files (fuzz_dtably's file_ops 0 to 7).
    files = digest[1] % 32 if digest[1] % 32 < 8 else 0
    return bytes([127, 0, 36, 3, 3, 0, 4, 0xE4, 0xC0, 0x15, g4, 0, 0, 0xF5, x4, files << 4, 1, 0])


def write(dirname, header_of, items):
    d = root / "fuzz" / "corpus" / dirname
    d.mkdir(parents=True, exist_ok=True)
    for old in d.iterdir():
        if not old.name.startswith("regress-"):  # inputs that found faults stay
            old.unlink()
    n = 0
    for t in items:
        data = header_of(t) + t
        name = hashlib.sha1(data).hexdigest()[:16]
        (d / name).write_bytes(data)
        n += 1
    return n


# Texts longer than the binding's 4096-character copy, one just past it.
long_texts = [b"x" * 4097, (b"word $I and $R, " * 300)[:6000], b"$L40" + b"a rather long text " * 250]
all_texts = list(texts()) + long_texts
print("fuzz_tably seeds:", write("tably", lambda t: tably_header(), all_texts))
print("fuzz_dtably seeds:", write("dtably", dtably_header, all_texts))
