// Fuzzing of the report writer with any text, unpaired surrogates and control characters
// among them: the document part is well-formed XML holding the text as the report keeps it
// (xml_safe_text), and the saved package holds exactly that part.
#include <QDir>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include "fuzz_text.h"
#include "office/docx_writer.h"

namespace {

[[noreturn]] void broken(const char *what)
{
    std::fprintf(stderr, "report writer: %s\n", what);
    std::abort();
}

// The text of the document part: text elements, line breaks and tabs in order.
QString read_back(const QByteArray &xml)
{
    QXmlStreamReader r(xml);
    QString text;
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (r.name() == QLatin1String("t"))
            text += r.readElementText();
        else if (r.name() == QLatin1String("br"))
            text += QLatin1Char('\n');
        else if (r.name() == QLatin1String("tab"))
            text += QLatin1Char('\t');
    }
    if (r.hasError())
        broken(
            qPrintable(QStringLiteral("the document part is not well formed: ") + r.errorString()));
    return text;
}

QByteArray part_in_package(const QString &path)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip) || !zip.setCurrentFile(QStringLiteral("word/document.xml")))
        broken("the package cannot be opened");
    QuaZipFile part(&zip);
    if (!part.open(QIODevice::ReadOnly))
        broken("the document part cannot be read");
    return part.readAll();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QString text = fuzz_text(data, size);
    const QByteArray xml = vm::office::document_xml(text);
    QString kept = vm::office::xml_safe_text(text);
    kept.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (read_back(xml) != kept)
        broken("the document part does not hold the text");
    // Only a few packages per run: zipping is slow next to the rest.
    if ((data[0] >> 1) % 8 == 0) {
        // In memory where there is a tmpfs: the save ends with a sync to disk.
        static QTemporaryDir dir(
            QDir(QStringLiteral("/dev/shm")).exists()
                ? QStringLiteral("/dev/shm/velmora_fuzz_XXXXXX")
                : QDir::temp().filePath(QStringLiteral("velmora_fuzz_XXXXXX")));
        const QString path = dir.filePath(QStringLiteral("report.docx"));
        vm::office::write_docx(path, text);
        if (part_in_package(path) != xml)
            broken("the package holds another document part");
    }
    return 0;
}
