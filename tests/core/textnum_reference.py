#!/usr/bin/env python3
"""Writes textnum_reference.tsv: how the interpreter's float() and int() read a set of texts
chosen at the edges of their grammar (white space, digits of other scripts, underscores,
signs, overflow and underflow). test_textnum holds the text-and-number module to it; the
texts also seed the textnum fuzz target (tests/fuzz/corpus/textnum).

Columns: the text as UTF-8 in hex, float()'s result (repr, or "error"), int()'s result
(decimal, or "error"). Run with Debian's /usr/bin/python3 from the project root."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

def cases():
    spaces = list(range(0x00, 0x21)) + [0x7F, 0x85, 0xA0, 0x1680, 0x180E] + list(range(0x2000, 0x200C)) + \
        [0x2028, 0x2029, 0x202F, 0x205F, 0x3000, 0xFEFF]
    for c in spaces:
        yield chr(c) + "1.5" + chr(c)
        yield chr(c) + "12"
    yield "1\u3000000"
    yield from ["１２００", "٣.٥", "१२", "߁", "\U0001D7CF", "¹", "Ⅻ", "〇", "١٢٣", "１．５", "٣e٢"]
    yield from ["1_000", "1__0", "_1", "1_", "1_.5", "1._5", "1e_5", "1e1_0", "0_0.0_0e0_0", "1_0.2_5e1_0"]
    yield from ["+1", "-1", "+-1", "--1", "+.5", "-.e1", ".", "e5", "1e", "1e+", "1e+5", "1E-5", "5.", ".5",
                "5.e3", "+", "-", ""]
    yield from ["inf", "-Infinity", "nan", "+NaN", "infinit", " iNf ", "infinity1"]
    yield from ["1e308", "1.7976931348623157e308", "1.7976931348623158e308", "1.7976931348623159e308",
                "1e309", "-1e309", "1" + "0" * 400 + "e-10", "0." + "0" * 400 + "1", "0." + "0" * 400 + "1e400",
                "4.9e-324", "2.4703282292062328e-324", "2.4703282292062327e-324", "1e-400", "-1e-400",
                "1e99999999999999999999", "1e-99999999999999999999", "0e99999999999999999999"]
    yield from ["007", " -7 ", "1234567890123456789012345", "-1234567890123456789012345", "9223372036854775807",
                "9223372036854775808", "-9223372036854775808", "-9223372036854775809", "0x10", "1.0", "0", "-0"]
    yield from ["0.1", "2.675", "1e-4", "123456789012345678901234567890", "0x1p3", "1,5", "3.5,10", "1 000",
                "   ", "5mm", "1e3"]


def main():
    out = []
    for text in cases():
        try:
            f = repr(float(text))
        except ValueError:
            f = "error"
        try:
            i = str(int(text))
        except ValueError:
            i = "error"
        out.append("%s\t%s\t%s\n" % (text.encode("utf-8").hex(), f, i))
    with open(os.path.join(HERE, "textnum_reference.tsv"), "w", encoding="ascii") as fh:
        fh.writelines(out)
    seeds = os.path.join(HERE, "..", "fuzz", "corpus", "textnum")
    os.makedirs(seeds, exist_ok=True)
    for n, text in enumerate(cases()):
        with open(os.path.join(seeds, "ref%03d" % n), "wb") as fh:
            fh.write(b"\0" + text.encode("utf-8"))
    # Raw UTF-16 seeds (first byte odd), unpaired surrogates among them.
    for n, units in enumerate([b"1\x00\x00\xd8", b"\x00\xdc2\x00", b"1\x00.\x005\x00", b"\x000\x00\x30"]):
        with open(os.path.join(seeds, "utf16_%d" % n), "wb") as fh:
            fh.write(b"\x01" + units)
    return 0


if __name__ == "__main__":
    sys.exit(main())
