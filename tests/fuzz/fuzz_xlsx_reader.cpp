// Fuzz target of the .xlsx reader. Bit 0 of the first byte picks the road:
//   0: the rest is the file itself (zip, compound file or anything else);
//   1: the rest is up to four parts joined by kSeparator (the sheet, the shared strings,
//      the styles, the workbook), packed into a sound zip here, so that mutations reach
//      the XML instead of dying at the deflate stream or the checksum. Any further piece
//      is one more entry: its name up to the first line end, then its content, so that
//      names equal but for case (or equal outright) can be made. In every piece, kRepeat,
//      one byte n and a unit up to kRepeatEnd (or the piece's end) stand for the unit
//      written 2^(n % 24) times, each kCounter in it replaced by the repetition's number:
//      a few bytes stand for megabytes of XML, as a few kilobytes of zip can.
// Bits 1 and 2 pick the columns kept, as the import keeps them: all, 1, 2 or 1002.
// Only XlsxError may leave the reader; anything else, a crash, a leak or a slow input is
// a finding, and so is a package of two equal part names (ASCII case aside) read without
// complaint, or rows whose texts together pass the reader's text limit. The read runs
// under a small parse budget (the sanitizers make markup some 30 times dearer), so that
// what the budget lets through stays well within the lane's time for one input, while
// markup that escapes a bound shows as a slow input.
#include <QBuffer>
#include <QByteArray>
#include <QList>
#include <QSet>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "office/xlsx_reader.h"

namespace {

// Nine bytes: the literal's closing NUL is no part of it.
const char kSeparatorText[] = "\n\x00\x00SEP\x00\x00\n";
const QByteArray kSeparator(kSeparatorText, sizeof kSeparatorText - 1);

const char kContentTypes[] =
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="xml" ContentType="application/xml"/></Types>)";
const char kPackageRels[] =
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
    R"(</Relationships>)";
const char kWorkbookRels[] =
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
    R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>)"
    R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
    R"(</Relationships>)";
const char kWorkbook[] =
    R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>)";

const QByteArray kRepeat("\0\0REP", 5);
const QByteArray kRepeatEnd("\0\0END", 5);
const QByteArray kCounter("\0#", 2);
constexpr qsizetype kMaxGrown = 4 << 20;  // all pieces together

// The piece with its repetitions written out, within what is left of `room`.
QByteArray grown(const QByteArray &piece, qsizetype &room)
{
    QByteArray out;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = piece.indexOf(kRepeat, from);
        if (at < 0 || at + kRepeat.size() >= piece.size()) {
            out += piece.mid(from);
            break;
        }
        out += piece.mid(from, at - from);
        const int exponent = quint8(piece[at + kRepeat.size()]) % 24;
        const qsizetype unit_from = at + kRepeat.size() + 1;
        qsizetype unit_end = piece.indexOf(kRepeatEnd, unit_from);
        from = unit_end < 0 ? piece.size() : unit_end + kRepeatEnd.size();
        if (unit_end < 0)
            unit_end = piece.size();
        // The unit's bits between counters.
        QList<QByteArray> bits;
        for (qsizetype b = unit_from;;) {
            const qsizetype c = piece.indexOf(kCounter, b);
            if (c < 0 || c >= unit_end) {
                bits << piece.mid(b, unit_end - b);
                break;
            }
            bits << piece.mid(b, c - b);
            b = c + kCounter.size();
        }
        if (unit_end == unit_from)
            continue;
        const qint64 times = qint64(1) << exponent;
        out.reserve(std::min<qint64>(room + 1, out.size() + times * (unit_end - unit_from + 8)));
        for (qint64 i = 0; i < times && out.size() <= room; ++i) {
            out += bits[0];
            char digits[24];
            const auto number = std::to_chars(digits, digits + sizeof digits, i).ptr;
            for (qsizetype k = 1; k < bits.size(); ++k) {
                out.append(digits, number - digits);
                out += bits[k];
            }
        }
    }
    out.truncate(std::min(out.size(), std::max<qsizetype>(room, 0)));
    room -= out.size();
    return out;
}

QList<QByteArray> split(const QByteArray &data)
{
    QList<QByteArray> parts;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = data.indexOf(kSeparator, from);
        if (at < 0 || parts.size() == 64) {
            parts << data.mid(from);
            return parts;
        }
        parts << data.mid(from, at - from);
        from = at + kSeparator.size();
    }
}

QByteArray package(const QByteArray &data)
{
    QList<QByteArray> parts = split(data);
    qsizetype room = kMaxGrown;
    for (QByteArray &p : parts)
        p = grown(p, room);
    auto part = [&](int i, const char *fallback) {
        return i < parts.size() && !parts[i].isEmpty() ? parts[i] : QByteArray(fallback);
    };
    QByteArray zipped;
    QBuffer buffer(&zipped);
    buffer.open(QIODevice::WriteOnly);
    QuaZip zip(&buffer);
    zip.setAutoClose(false);
    if (!zip.open(QuaZip::mdCreate))
        return {};
    QList<std::pair<QString, QByteArray>> entries{
        {"[Content_Types].xml", kContentTypes},      {"_rels/.rels", kPackageRels},
        {"xl/workbook.xml", part(3, kWorkbook)},     {"xl/_rels/workbook.xml.rels", kWorkbookRels},
        {"xl/worksheets/sheet1.xml", part(0, "")},   {"xl/sharedStrings.xml", part(1, "<sst/>")},
        {"xl/styles.xml", part(2, "<styleSheet/>")},
    };
    for (qsizetype i = 4; i < parts.size(); ++i) {
        const qsizetype end = parts[i].indexOf('\n');
        const QString name = QString::fromUtf8(parts[i].left(end < 0 ? parts[i].size() : end));
        if (!name.isEmpty())
            entries.append({name, end < 0 ? QByteArray() : parts[i].mid(end + 1)});
    }
    for (const auto &[name, text] : entries) {
        QuaZipFile f(&zip);
        if (!f.open(QIODevice::WriteOnly, QuaZipNewInfo(name), nullptr, 0, 0, 0))
            return {};
        f.write(text);
        f.close();
    }
    zip.close();
    return zipped;
}

// Whether the zip lists two entries (folders aside) whose names are equal when ASCII
// letters are compared case-blind.
bool has_equal_names(const QByteArray &file)
{
    QByteArray bytes = file;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QuaZip zip(&buffer);
    zip.setAutoClose(false);
    if (!zip.open(QuaZip::mdUnzip))
        return false;
    QSet<QByteArray> seen;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QByteArray key = zip.getCurrentFileName().toUtf8();
        if (key.endsWith('/'))
            continue;
        for (char &c : key)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        if (seen.contains(key))
            return true;
        seen.insert(key);
    }
    return false;
}

[[noreturn]] void finding(const char *what)
{
    std::fprintf(stderr, "fuzz_xlsx_reader: %s\n", what);
    std::abort();
}

}  // namespace

// Qt's and QuaZip's warnings about damaged input are expected here and only slow the run.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray rest(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    const QByteArray file = (data[0] & 1) ? package(rest) : rest;
    static const int kColumns[] = {16384, 1, 2, 1002};
    const bool equal_names = has_equal_names(file);
    vm::office::XlsxLimits limits;
    limits.read_bytes = 1 << 20;
    limits.read_marks = 60000;
    try {
        vm::office::XlsxReader reader(file, limits);
        reader.keep_columns(kColumns[(data[0] >> 1) & 3]);
        vm::office::XlsxRow row;
        qint64 text = 0;
        for (int n = 0; n < 1 << 20 && reader.next_row(row); ++n) {
            for (const auto &cell : row.cells)
                text += cell.value.text.size();
            if (text > std::min(limits.text_total, limits.part_bytes))
                finding("rows past the text limit");
        }
        if (equal_names)
            finding("equal part names read");
    } catch (const vm::office::XlsxError &) {}
    return 0;
}
