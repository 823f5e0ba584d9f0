/*
 * Turns plain text into a Word document and saves it. write_docx has package build the complete
 * archive in memory and only then passes the bytes to save_bytes, so a failure while building
 * leaves the target file untouched. package joins fixed XML parts with two generated ones, the
 * text from document_xml and the properties from core_xml. The part names, the content types and
 * the relationships refer to each other and have to be changed together. Errors leave as
 * std::runtime_error through fail.
 */
#include "office/docx_writer.h"

#include "core/atomic_file.h"
#include "core/textnum.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QXmlStreamWriter>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <stdexcept>
#include <utility>
#include <vector>

namespace vm::office {
namespace {

// The writer matches elements to the w prefix through this URI, so it must be the same string in
// writeNamespace and in each element.
const QString kW = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");

// toStdString gives UTF-8, so the Chinese messages survive in what().
[[noreturn]] void fail(const QString &reason) { throw std::runtime_error(reason.toStdString()); }

QString quoted(const QString &path)
{
    return QStringLiteral("'%1'").arg(QDir::toNativeSeparators(path));
}

// The chunk must not be empty, because front() and back() are read; flush in document_xml makes
// sure of that.
void write_text_element(QXmlStreamWriter &w, const QString &chunk)
{
    w.writeStartElement(kW, QStringLiteral("t"));
    // Without this attribute Word drops spaces at the ends of the text. " a" gets it, "a b" does
    // not need it.
    if (chunk.front().isSpace() || chunk.back().isSpace())
        w.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
    w.writeCharacters(chunk);
    w.writeEndElement();
}

// Maps parts to their types. Each PartName is the archive name from package with a leading slash;
// the .rels files are covered by the Default entry for their extension. A new part of a special
// type needs its own Override here.
const char kContentTypes[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
    R"(<Override PartName="/word/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/>)"
    R"(<Override PartName="/word/settings.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml"/>)"
    R"(<Override PartName="/docProps/core.xml" ContentType="application/vnd.openxmlformats-package.core-properties+xml"/>)"
    R"(<Override PartName="/docProps/app.xml" ContentType="application/vnd.openxmlformats-officedocument.extended-properties+xml"/>)"
    R"(</Types>)";

// Entry point of the package: a reader finds the main document and the properties through these
// links. Targets are relative to the archive root.
const char kPackageRels[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
    R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties" Target="docProps/core.xml"/>)"
    R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties" Target="docProps/app.xml"/>)"
    R"(</Relationships>)";

// Targets here are relative to the folder of document.xml, so styles.xml means word/styles.xml.
const char kDocumentRels[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
    R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings" Target="settings.xml"/>)"
    R"(</Relationships>)";

// The blank template: body text 10.5 pt (五号), Latin text in Times New Roman, Chinese in 宋体,
// left aligned (justified lines would stretch every line that ends in a line break).
const char kStyles[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<w:styles xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)"
    R"(<w:docDefaults><w:rPrDefault><w:rPr>)"
    R"(<w:rFonts w:ascii="Times New Roman" w:hAnsi="Times New Roman" w:eastAsia="宋体" w:cs="Times New Roman"/>)"
    R"(<w:kern w:val="2"/><w:sz w:val="21"/><w:szCs w:val="21"/>)"
    R"(<w:lang w:val="en-US" w:eastAsia="zh-CN" w:bidi="ar-SA"/>)"
    R"(</w:rPr></w:rPrDefault><w:pPrDefault><w:pPr/></w:pPrDefault></w:docDefaults>)"
    R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/><w:qFormat/>)"
    R"(<w:pPr><w:widowControl w:val="0"/></w:pPr></w:style>)"
    R"(<w:style w:type="character" w:default="1" w:styleId="DefaultParagraphFont">)"
    R"(<w:name w:val="Default Paragraph Font"/><w:uiPriority w:val="1"/><w:semiHidden/><w:unhideWhenUsed/></w:style>)"
    R"(</w:styles>)";

// The tab stop is in twentieths of a point: 420 is 21 pt, the width of two Chinese characters at
// the 10.5 pt body size. The tab elements from document_xml move to these stops.
const char kSettings[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<w:settings xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)"
    R"(<w:defaultTabStop w:val="420"/><w:characterSpacingControl w:val="compressPunctuation"/>)"
    R"(</w:settings>)";

const char kApp[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties">)"
    R"(<Application>Velmora</Application></Properties>)";

QByteArray core_xml(const QDateTime &when)
{
    const QString cp =
        QStringLiteral("http://schemas.openxmlformats.org/package/2006/metadata/core-properties");
    const QString dc = QStringLiteral("http://purl.org/dc/elements/1.1/");
    const QString dcterms = QStringLiteral("http://purl.org/dc/terms/");
    const QString xsi = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
    // Converted to UTC first, so the text ends in Z: 16:30:00 at UTC+8 becomes 08:30:00Z.
    const QString stamp = when.toUTC().toString(Qt::ISODate);

    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument(QStringLiteral("1.0"), true);
    // Namespaces declared before the first element are written on that element, so all four
    // prefixes are bound on the root.
    w.writeNamespace(cp, QStringLiteral("cp"));
    w.writeNamespace(dc, QStringLiteral("dc"));
    w.writeNamespace(dcterms, QStringLiteral("dcterms"));
    w.writeNamespace(xsi, QStringLiteral("xsi"));
    w.writeStartElement(cp, QStringLiteral("coreProperties"));
    w.writeTextElement(dc, QStringLiteral("creator"), QStringLiteral("Velmora"));
    w.writeTextElement(cp, QStringLiteral("lastModifiedBy"), QStringLiteral("Velmora"));
    // A new document was created and modified at the same moment, so both get one stamp.
    for (const char *name : {"created", "modified"}) {
        w.writeStartElement(dcterms, QString::fromLatin1(name));
        // The value names a type by prefix inside plain text, where the writer cannot adjust it.
        // The prefix bound above therefore has to be exactly dcterms.
        w.writeAttribute(xsi, QStringLiteral("type"), QStringLiteral("dcterms:W3CDTF"));
        w.writeCharacters(stamp);
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    if (w.hasError())
        fail(QStringLiteral("无法生成docx文档属性"));
    return out;
}

QByteArray package(const QString &text)
{
    // Read once, so the properties and the archive entries carry the same time.
    const QDateTime when = vm::now();
    // The generated parts are made before the archive is opened, so an error in them throws before
    // any zip work. The names are paths inside the archive and have to match kContentTypes and the
    // relationship targets.
    const std::vector<std::pair<QString, QByteArray>> parts = {
        {QStringLiteral("[Content_Types].xml"), QByteArray(kContentTypes)},
        {QStringLiteral("_rels/.rels"), QByteArray(kPackageRels)},
        {QStringLiteral("word/document.xml"), document_xml(text)},
        {QStringLiteral("word/_rels/document.xml.rels"), QByteArray(kDocumentRels)},
        {QStringLiteral("word/styles.xml"), QByteArray(kStyles)},
        {QStringLiteral("word/settings.xml"), QByteArray(kSettings)},
        {QStringLiteral("docProps/core.xml"), core_xml(when)},
        {QStringLiteral("docProps/app.xml"), QByteArray(kApp)},
    };

    QBuffer buffer;
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdCreate))
        fail(QStringLiteral("无法创建docx文档包 (zip error %1)").arg(zip.getZipError()));
    // One entry is open at a time; each is closed before the next begins, as the zip stream is
    // written in sequence.
    for (const auto &[name, data] : parts) {
        QuaZipFile entry(&zip);
        QuaZipNewInfo info(name);
        info.dateTime = when;
        // A short write counts as a failure too, since a cut part would make the document
        // unreadable.
        if (!entry.open(QIODevice::WriteOnly, info) || entry.write(data) != data.size()) {
            fail(QStringLiteral("无法写入docx文档部件 %1 (zip error %2)")
                     .arg(name)
                     .arg(entry.getZipError()));
        }
        entry.close();
        // Closing finishes the compressed data, so an error can show up only now, after every
        // write has succeeded.
        if (entry.getZipError() != 0)
            fail(QStringLiteral("无法写入docx文档部件 %1 (zip error %2)")
                     .arg(name)
                     .arg(entry.getZipError()));
    }
    // Closing writes the central directory, without which the archive cannot be opened. The buffer
    // is complete only after this and its check.
    zip.close();
    if (zip.getZipError() != 0)
        fail(QStringLiteral("无法完成docx文档包 (zip error %1)").arg(zip.getZipError()));
    return buffer.data();
}

}  // namespace

// Replaces what XML 1.0 does not allow with U+FFFD: control characters other than tab, line feed
// and carriage return, lone surrogates, and U+FFFE and U+FFFF. The length stays the same, since
// each bad unit becomes one unit.
QString xml_safe_text(const QString &text)
{
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        const char16_t u = c.unicode();
        // Valid pairs are taken first, both halves at once, so a surrogate that reaches the next
        // branch is a lone one. U+1F600 is D83D DE00 and is kept; D83D at the end of the text has
        // no partner and is replaced.
        if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
            out.append(c).append(text[++i]);
        } else if (c.isSurrogate() || (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') ||
                   u == 0xFFFE || u == 0xFFFF) {
            out.append(QChar(QChar::ReplacementCharacter));
        } else {
            out.append(c);
        }
    }
    return out;
}

// Puts the whole text into one paragraph with one run, so that the font is set once and line ends
// become breaks inside the run, not new paragraphs.
QByteArray document_xml(const QString &text)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument(QStringLiteral("1.0"), true);
    w.writeNamespace(kW, QStringLiteral("w"));
    w.writeStartElement(kW, QStringLiteral("document"));
    w.writeStartElement(kW, QStringLiteral("body"));
    w.writeStartElement(kW, QStringLiteral("p"));
    w.writeStartElement(kW, QStringLiteral("r"));

    w.writeStartElement(kW, QStringLiteral("rPr"));
    // The attributes that follow belong to this empty element. It closes itself, so the next
    // writeEndElement ends rPr.
    w.writeEmptyElement(kW, QStringLiteral("rFonts"));
    const QString font = QString::fromUtf16(report_font);
    // Word picks the font by kind of character, so Latin and Chinese text both need the name; one
    // left out would fall back to the defaults in kStyles.
    w.writeAttribute(kW, QStringLiteral("ascii"), font);
    w.writeAttribute(kW, QStringLiteral("hAnsi"), font);
    w.writeAttribute(kW, QStringLiteral("eastAsia"), font);
    w.writeEndElement();  // rPr

    // Line feeds and carriage returns are line breaks, tabs are tab elements; every
    // other stretch of characters is one text element.
    QString chunk;
    // The check avoids empty text elements and keeps the precondition of write_text_element. "a",
    // tab, "b", line feed gives text a, a tab, text b and a break; the flush after the loop then
    // has nothing to write.
    auto flush = [&] {
        if (!chunk.isEmpty())
            write_text_element(w, chunk);
        chunk.clear();
    };
    // The text is cleaned before it is split. Going by single units is fine for surrogate pairs,
    // as neither half is a separator and both land in the same chunk.
    for (const QChar qc : xml_safe_text(text)) {
        const char16_t c = qc.unicode();
        if (c == u'\n' || c == u'\r') {
            flush();
            w.writeEmptyElement(kW, QStringLiteral("br"));
        } else if (c == u'\t') {
            flush();
            w.writeEmptyElement(kW, QStringLiteral("tab"));
        } else {
            chunk.append(qc);
        }
    }
    // Writes the last stretch when the text does not end in a break or tab.
    flush();

    w.writeEndElement();  // r
    w.writeEndElement();  // p

    // A4 portrait with the usual Chinese Word margins.
    w.writeStartElement(kW, QStringLiteral("sectPr"));
    // Sizes are in twentieths of a point: 11906 by 16838 is 210 by 297 mm. The section properties
    // have to be the last child of body, so they follow the closed paragraph.
    w.writeEmptyElement(kW, QStringLiteral("pgSz"));
    w.writeAttribute(kW, QStringLiteral("w"), QStringLiteral("11906"));
    w.writeAttribute(kW, QStringLiteral("h"), QStringLiteral("16838"));
    // 1440 is one inch and 1800 is 1.25 inches, which leaves 11906 - 2 * 1800 = 8306 units of text
    // width.
    w.writeEmptyElement(kW, QStringLiteral("pgMar"));
    w.writeAttribute(kW, QStringLiteral("top"), QStringLiteral("1440"));
    w.writeAttribute(kW, QStringLiteral("right"), QStringLiteral("1800"));
    w.writeAttribute(kW, QStringLiteral("bottom"), QStringLiteral("1440"));
    w.writeAttribute(kW, QStringLiteral("left"), QStringLiteral("1800"));
    w.writeAttribute(kW, QStringLiteral("header"), QStringLiteral("851"));
    w.writeAttribute(kW, QStringLiteral("footer"), QStringLiteral("992"));
    w.writeAttribute(kW, QStringLiteral("gutter"), QStringLiteral("0"));
    w.writeEndElement();  // sectPr

    w.writeEndElement();  // body
    w.writeEndElement();  // document
    w.writeEndDocument();
    if (w.hasError())
        fail(QStringLiteral("无法生成docx文档内容"));
    return out;
}

void write_docx(const QString &path, const QString &text)
{
    // Checked first, so that no document is built without a place to save it.
    if (path.isEmpty())
        fail(QStringLiteral("没有指定保存路径"));
    const QByteArray data = package(text);

    QString why;
    // The two-argument arg fills both places in one pass, so a % sign in the path or the reason is
    // not taken for a placeholder.
    if (!save_bytes(path, data, &why))
        fail(QStringLiteral("%1: %2").arg(why, quoted(path)));
}

}  // namespace vm::office
