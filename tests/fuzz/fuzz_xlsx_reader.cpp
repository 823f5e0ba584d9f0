// Fuzz target of the .xlsx reader. The first byte picks the road:
//   even: the rest is the file itself (zip, compound file or anything else);
//   odd:  the rest is up to four parts joined by kSeparator (the sheet, the shared strings,
//         the styles, the workbook), packed into a sound zip here, so that mutations reach
//         the XML instead of dying at the deflate stream or the checksum.
// Only XlsxError may leave the reader; anything else, a crash, a leak or a slow input is
// a finding.
#include <QBuffer>
#include <QByteArray>
#include <QList>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <cstddef>
#include <cstdint>

#include "office/xlsx_reader.h"

namespace {

const QByteArray kSeparator("\n\x00\x00SEP\x00\x00\n", 10);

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

QList<QByteArray> split(const QByteArray &data)
{
    QList<QByteArray> parts;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = data.indexOf(kSeparator, from);
        if (at < 0 || parts.size() == 3) {
            parts << data.mid(from);
            return parts;
        }
        parts << data.mid(from, at - from);
        from = at + kSeparator.size();
    }
}

QByteArray package(const QByteArray &data)
{
    const QList<QByteArray> parts = split(data);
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
    const std::pair<const char *, QByteArray> entries[] = {
        {"[Content_Types].xml", kContentTypes},
        {"_rels/.rels", kPackageRels},
        {"xl/workbook.xml", part(3, kWorkbook)},
        {"xl/_rels/workbook.xml.rels", kWorkbookRels},
        {"xl/worksheets/sheet1.xml", part(0, "")},
        {"xl/sharedStrings.xml", part(1, "<sst/>")},
        {"xl/styles.xml", part(2, "<styleSheet/>")},
    };
    for (const auto &[name, text] : entries) {
        QuaZipFile f(&zip);
        if (!f.open(QIODevice::WriteOnly, QuaZipNewInfo(QString::fromLatin1(name)), nullptr, 0, 0, 0))
            return {};
        f.write(text);
        f.close();
    }
    zip.close();
    return zipped;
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
    try {
        vm::office::XlsxReader reader(file);
        vm::office::XlsxRow row;
        for (int n = 0; n < 1 << 20 && reader.next_row(row); ++n) {
        }
    } catch (const vm::office::XlsxError &) {
    }
    return 0;
}
