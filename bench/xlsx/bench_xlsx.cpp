// Benchmark of the .xlsx import of tab 4, through the import window's upload button into
// a stand-in tab-4 table on screen: 1000 points in each arrangement, a sheet of a million
// rows (refused after 1001 points), a workbook whose shared strings inflate to 1 GiB
// (refused at 64 MiB), 63 MiB of short shared strings, and the amplification cases of a few
// kilobytes: one shared string of a million characters referenced by two whole rows or by a
// thousand rows, one of 8000 characters referenced just as often as the import's text limit
// lets through, and a row of millions of cells all named A1. Then the workbooks whose XML
// costs the parser more than their size suggests: short shared strings just within and
// just past what one read parses, the most that one read lets through of markup and of
// text together, a row of millions of elements that are no cells, an element of 90 000
// attributes (the XML reader compares them pairwise), 8000 namespace declarations in scope
// (each prefix is looked up among them); a sheet in UTF-7 whose attributes (20 rows of
// 20 000) hide in base64 runs, and sheets in UTF-16 (30 rows, 1000 points); and, as a real
// workbook, 5000 rows of 40 columns with 100 000 distinct strings and the styles of a
// spreadsheet program.
// Each line gives the file's size, the time of the click, the time the table then takes to
// lay out and paint, and the peak memory. The workbooks are written first; each case then
// runs in a child process, so that its peak memory is its own, with its address space
// capped at 6 GiB, so that a runaway case ends in bad_alloc instead of exhausting the
// machine.
// Usage: bench_xlsx [folder for the workbooks [text of the labels to run]]
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "UI/vle_import_ui.h"
#include "core/textnum.h"
#include "office/xlsx_reader.h"
#include "tab4_graphical/tab4_vle_fixture.h"
#include "widgets/seams.h"
#include "core/atomic_file.h"

namespace {

const char kMain[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// One part, written in pieces so that a gigabyte never sits in memory.
void add_part(QuaZip &zip, const QString &name, const std::function<void(QuaZipFile &)> &write)
{
    QuaZipFile f(&zip);
    if (!f.open(QIODevice::WriteOnly, QuaZipNewInfo(name), nullptr, 0, Z_DEFLATED, 6))
        throw std::runtime_error("cannot add " + name.toStdString());
    write(f);
    f.close();
}

void add_text(QuaZip &zip, const QString &name, const QByteArray &text)
{
    add_part(zip, name, [&](QuaZipFile &f) { f.write(text); });
}

// A workbook of one sheet; `rows` writes the sheet's rows, `strings` the shared strings,
// `styles` the content of a styles part (none without it). A sheet part given whole (in an
// encoding of its own) takes the place of the rows.
void workbook(const QString &path, const std::function<void(QuaZipFile &)> &rows,
              const std::function<void(QuaZipFile &)> &strings = {},
              const std::function<void(QuaZipFile &)> &styles = {},
              const QByteArray &sheet_part = {})
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        throw std::runtime_error("cannot create " + path.toStdString());
    const QByteArray ct = "application/vnd.openxmlformats-officedocument.spreadsheetml.";
    add_text(
        zip, QStringLiteral("[Content_Types].xml"),
        R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
        R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
        R"(<Default Extension="xml" ContentType="application/xml"/>)"
        R"(<Override PartName="/xl/workbook.xml" ContentType=")" +
            ct +
            R"(sheet.main+xml"/>)"
            R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType=")" +
            ct +
            R"(worksheet+xml"/>)"
            R"(<Override PartName="/xl/sharedStrings.xml" ContentType=")" +
            ct + R"(sharedStrings+xml"/></Types>)");
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    add_text(
        zip, QStringLiteral("_rels/.rels"),
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId1" Type=")" +
            rel + R"(/officeDocument" Target="xl/workbook.xml"/></Relationships>)");
    add_text(zip, QStringLiteral("xl/workbook.xml"),
             QByteArray(R"(<workbook xmlns=")") + kMain + R"(" xmlns:r=")" + rel +
                 R"("><sheets><sheet name="VLE" sheetId="1" r:id="rId1"/></sheets></workbook>)");
    add_text(
        zip, QStringLiteral("xl/_rels/workbook.xml.rels"),
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId1" Type=")" +
            rel +
            R"(/worksheet" Target="worksheets/sheet1.xml"/>)"
            R"(<Relationship Id="rId2" Type=")" +
            rel + R"(/sharedStrings" Target="sharedStrings.xml"/>)" +
            (styles
                 ? R"(<Relationship Id="rId3" Type=")" + rel + R"(/styles" Target="styles.xml"/>)"
                 : QByteArray()) +
            "</Relationships>");
    add_part(zip, QStringLiteral("xl/worksheets/sheet1.xml"), [&](QuaZipFile &f) {
        if (!sheet_part.isEmpty()) {
            f.write(sheet_part);
            return;
        }
        f.write(QByteArray(R"(<worksheet xmlns=")") + kMain + R"("><sheetData>)");
        rows(f);
        f.write("</sheetData></worksheet>");
    });
    add_part(zip, QStringLiteral("xl/sharedStrings.xml"), [&](QuaZipFile &f) {
        f.write(QByteArray(R"(<sst xmlns=")") + kMain + R"(">)");
        if (strings)
            strings(f);
        else
            f.write("<si><t>x</t></si><si><t>y</t></si>");
        f.write("</sst>");
    });
    if (styles)
        add_part(zip, QStringLiteral("xl/styles.xml"), [&](QuaZipFile &f) {
            f.write(QByteArray(R"(<styleSheet xmlns=")") + kMain + R"(">)");
            styles(f);
            f.write("</styleSheet>");
        });
    zip.close();
}

// UTF-7 that writes the angle brackets directly (as it may) and every other character
// outside the directly written set (letters, digits, blanks and '(),-./:?) in base64 runs:
// a byte scanner sees the tags but none of their attributes.
QByteArray utf7(const QString &text)
{
    static const QByteArray direct = "'(),-./:?<> \t\r\n";
    QByteArray out;
    QString run;
    const auto close = [&] {
        if (run.isEmpty())
            return;
        QByteArray units;
        for (QChar c : run)
            units += char(c.unicode() >> 8), units += char(c.unicode() & 0xFF);
        out += '+' + units.toBase64(QByteArray::OmitTrailingEquals) + '-';
        run.clear();
    };
    for (QChar c : text) {
        if (c.unicode() < 0x80 && (c.isLetterOrNumber() || direct.contains(char(c.unicode())))) {
            close();
            out += char(c.unicode());
        } else {
            run += c;
        }
    }
    close();
    return out;
}

// UTF-16 little-endian after a byte order mark.
QByteArray utf16(const QString &text)
{
    QByteArray out("\xFF\xFE");
    for (QChar c : text)
        out += char(c.unicode() & 0xFF), out += char(c.unicode() >> 8);
    return out;
}

// A sheet part of the given rows, declaring its encoding.
QString sheet_text(const QString &rows)
{
    return QStringLiteral("<worksheet xmlns=\"") + QLatin1String(kMain) +
           QStringLiteral("\"><sheetData>") + rows + QStringLiteral("</sheetData></worksheet>");
}
QByteArray declaration(const char *encoding)
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"") + encoding + "\"?>";
}

QByteArray number(int i, int n) { return QByteArray::number(double(i) / n, 'g', 6); }

void row(QuaZipFile &f, int r, const QList<QByteArray> &cells)
{
    QByteArray s = "<row r=\"" + QByteArray::number(r) + "\">";
    for (const QByteArray &c : cells)
        s += c;
    f.write(s + "</row>");
}
QByteArray num_cell(const QByteArray &v) { return "<c><v>" + v + "</v></c>"; }
QByteArray str_cell(int sst) { return "<c t=\"s\"><v>" + QByteArray::number(sst) + "</v></c>"; }

void make_workbooks(const QString &dir)
{
    workbook(dir + "/vertical.xlsx", [](QuaZipFile &f) {
        row(f, 1, {str_cell(0), str_cell(1)});
        for (int i = 0; i < 1000; ++i)
            row(f, i + 2, {num_cell(number(i, 999)), num_cell(number(i * i, 999 * 999))});
    });
    workbook(dir + "/horizontal.xlsx", [](QuaZipFile &f) {
        QList<QByteArray> x{str_cell(0)}, y{str_cell(1)};
        for (int i = 0; i < 1000; ++i) {
            x << num_cell(number(i, 999));
            y << num_cell(number(i * i, 999 * 999));
        }
        row(f, 1, x);
        row(f, 2, y);
    });
    workbook(dir + "/million.xlsx", [](QuaZipFile &f) {
        row(f, 1, {str_cell(0), str_cell(1)});
        for (int i = 0; i < 1000000; ++i)
            row(f, i + 2, {num_cell(number(i % 1000, 999)), num_cell(number(i % 1000, 1000))});
    });
    workbook(
        dir + "/bomb.xlsx",
        [](QuaZipFile &f) {
            row(f, 1, {str_cell(0), str_cell(1)});
        },
        [](QuaZipFile &f) {
            const QByteArray chunk = QByteArray("<si><t>1</t></si>").repeated(1 << 16);
            for (qint64 written = 0; written < (qint64(1) << 30); written += chunk.size())
                f.write(chunk);
        });
    // Just under the limit: every string is read, then the sheet is refused (one row).
    workbook(
        dir + "/strings.xlsx",
        [](QuaZipFile &f) {
            row(f, 1, {str_cell(0), str_cell(1)});
        },
        [](QuaZipFile &f) {
            const QByteArray chunk = QByteArray("<si><t>1</t></si>").repeated(1 << 16);
            for (qint64 written = 0; written + chunk.size() < (qint64(63) << 20);
                 written += chunk.size())
                f.write(chunk);
        });
    // String 1 is a million characters; every cell refers to it.
    const auto long_string = [](QuaZipFile &f) {
        f.write("<si><t>x</t></si><si><t>" + QByteArray(1000000, '7') + "</t></si>");
    };
    workbook(
        dir + "/shared_row.xlsx",
        [](QuaZipFile &f) {
            f.write("<row r=\"1\">");
            for (int c = 0; c < 16384; ++c)
                f.write("<c t=\"s\"><v>1</v></c>");
            f.write("</row><row r=\"2\">");
            for (int c = 0; c < 16384; ++c)
                f.write("<c t=\"s\"><v>1</v></c>");
            f.write("</row>");
        },
        long_string);
    // Just within the import's text limit: 30 references to a string of 8000 characters,
    // 15 in each of the two rows, all of them shown by the table.
    workbook(
        dir + "/shared_few.xlsx",
        [](QuaZipFile &f) {
            for (int r = 1; r <= 2; ++r) {
                f.write("<row r=\"" + QByteArray::number(r) + "\">");
                for (int c = 0; c < 15; ++c)
                    f.write("<c t=\"s\"><v>1</v></c>");
                f.write("</row>");
            }
        },
        [](QuaZipFile &f) {
            f.write("<si><t>x</t></si><si><t>" + QByteArray(8000, '7') + "</t></si>");
        });
    workbook(
        dir + "/shared_rows.xlsx",
        [](QuaZipFile &f) {
            for (int r = 1; r <= 1000; ++r)
                row(f, r, {str_cell(1), str_cell(1)});
        },
        long_string);
    // 2.4 million cells of one row (57 MiB inflated, under the part limit), each naming A1.
    workbook(dir + "/same_cell.xlsx", [](QuaZipFile &f) {
        const QByteArray chunk = QByteArray("<c r=\"A1\"><v>1</v></c>").repeated(1 << 12);
        f.write("<row r=\"1\">");
        for (int i = 0; i < 600; ++i)
            f.write(chunk);
        f.write("</row>");
    });
    // Short shared strings of four tags each, just within and just past the markup one read
    // parses; then the most of markup and of text together: 340 000 short strings (1.36
    // million tags, 8 MB) and strings of 30 000 characters up to the bytes one read parses.
    const vm::office::XlsxLimits limits;
    const auto short_strings = [](int count, qint64 *written = nullptr) {
        return [count, written](QuaZipFile &f) {
            QByteArray chunk;
            for (int i = 0; i < count; ++i) {
                chunk += "<si><t>s" + QByteArray::number(i) + "</t></si>";
                if (chunk.size() > (1 << 16)) {
                    f.write(chunk);
                    if (written)
                        *written += chunk.size();
                    chunk.clear();
                }
            }
            f.write(chunk);
            if (written)
                *written += chunk.size();
        };
    };
    const auto header_row = [](QuaZipFile &f) { row(f, 1, {str_cell(0), str_cell(1)}); };
    workbook(dir + "/strings_within.xlsx", header_row,
             short_strings(int(limits.read_marks / 4 - 500)));
    workbook(dir + "/strings_past.xlsx", header_row,
             short_strings(int(limits.read_marks / 4 + 500)));
    workbook(dir + "/strings_mixed.xlsx", header_row, [&](QuaZipFile &f) {
        qint64 written = 0;
        short_strings(340000, &written)(f);
        const QByteArray text = "<si><t>" + QByteArray(30000, 'x') + "</t></si>";
        for (; written + text.size() < limits.read_bytes - (64 << 10); written += text.size())
            f.write(text);
    });
    // 4 million elements of no meaning in the first row (16 MiB inflated).
    workbook(dir + "/row_elements.xlsx", [](QuaZipFile &f) {
        const QByteArray chunk = QByteArray("<x/>").repeated(1 << 16);
        f.write("<row r=\"1\">");
        for (int i = 0; i < 64; ++i)
            f.write(chunk);
        f.write("</row>");
    });
    // One element of 90 000 attributes (a little under the 1 MiB between two markup starts).
    workbook(dir + "/attributes.xlsx", header_row, {}, [](QuaZipFile &f) {
        QByteArray tag = "<x";
        for (int i = 0; i < 90000; ++i)
            tag += " a" + QByteArray::number(i) + "=\"\"";
        f.write(tag + "/>");
    });
    // 125 nested elements of 64 namespace declarations each, then a million elements whose
    // prefix is the first one declared.
    workbook(dir + "/namespaces.xlsx", header_row, {}, [](QuaZipFile &f) {
        for (int level = 0; level < 125; ++level) {
            QByteArray tag = "<x";
            for (int i = 0; i < 64; ++i)
                tag += " xmlns:p" + QByteArray::number(level * 64 + i) + "=\"u\"";
            f.write(tag + ">");
        }
        const QByteArray chunk = QByteArray("<p0:b/>").repeated(1 << 14);
        for (int i = 0; i < 64; ++i)
            f.write(chunk);
        for (int level = 0; level < 125; ++level)
            f.write("</x>");
    });
    // The sheet in UTF-7 after a plain declaration, which hides its markup from a byte scanner: 20 rows of 20 000
    // attributes (the XML reader compares them pairwise), a cell in each.
    {
        QString rows;
        for (int r = 1; r <= 20; ++r) {
            rows += QStringLiteral("<row r=\"") + vm::int_text(r) + u'"';
            for (int i = 0; i < 20000; ++i)
                rows += QStringLiteral(" a") + vm::int_text(i) + QStringLiteral("=\"\"");
            rows += QStringLiteral("><c><v>") + vm::int_text(r) + QStringLiteral("</v></c></row>");
        }
        workbook(dir + "/utf7.xlsx", {}, {}, {}, declaration("UTF-7") + utf7(sheet_text(rows)));
    }
    // Sheets in UTF-16: 30 rows of two numbers, and 1000 points under a header.
    {
        const auto cells = [](int r, const QString &a, const QString &b) {
            return QStringLiteral("<row r=\"") + vm::int_text(r) + QStringLiteral("\"><c><v>") + a +
                   QStringLiteral("</v></c><c><v>") + b + QStringLiteral("</v></c></row>");
        };
        QString rows;
        for (int r = 1; r <= 30; ++r)
            rows += cells(r, vm::int_text(r), vm::float_text(r + 0.5));
        workbook(dir + "/utf16_30.xlsx", {}, {}, {},
                 utf16(QString::fromLatin1(declaration("UTF-16")) + sheet_text(rows)));
        rows = QStringLiteral("<row r=\"1\"><c t=\"s\"><v>0</v></c><c t=\"s\"><v>1</v></c></row>");
        for (int i = 0; i < 1000; ++i)
            rows += cells(i + 2, QString::fromLatin1(number(i, 999)),
                          QString::fromLatin1(number(i * i, 999 * 999)));
        workbook(dir + "/utf16_points.xlsx", {}, {}, {},
                 utf16(QString::fromLatin1(declaration("UTF-16")) + sheet_text(rows)));
    }
    // A real workbook: a header, 5000 rows of 38 columns of text (100 000 distinct strings,
    // every cell styled) with 800 points in columns A and B, and styles as a spreadsheet
    // program writes them.
    workbook(
        dir + "/real.xlsx",
        [](QuaZipFile &f) {
            auto ref = [](int c, int r) {
                QByteArray name;
                for (int n = c + 1; n > 0; n = (n - 1) / 26)
                    name.prepend(char('A' + (n - 1) % 26));
                return name + QByteArray::number(r);
            };
            QByteArray s = "<row r=\"1\" spans=\"1:40\">";
            for (int c = 0; c < 40; ++c)
                s += "<c r=\"" + ref(c, 1) + "\" s=\"1\" t=\"s\"><v>" + QByteArray::number(c % 2) +
                     "</v></c>";
            f.write(s + "</row>");
            int next = 2;
            for (int r = 2; r <= 5001; ++r) {
                s = "<row r=\"" + QByteArray::number(r) + "\" spans=\"1:40\" ht=\"15\">";
                if (r <= 801) {  // 800 points, then other data beside an empty column A
                    s += "<c r=\"" + ref(0, r) + "\" s=\"2\"><v>" + number(r, 801) + "</v></c>";
                    s += "<c r=\"" + ref(1, r) + "\" s=\"2\"><v>" + number(r, 802) + "</v></c>";
                }
                for (int c = 2; c < 40; ++c) {
                    s += "<c r=\"" + ref(c, r) + "\" s=\"3\" t=\"s\"><v>" +
                         QByteArray::number(next) + "</v></c>";
                    next = next + 1 < 100000 ? next + 1 : 2;
                }
                f.write(s + "</row>");
            }
        },
        [](QuaZipFile &f) {
            f.write("<si><t>x</t></si><si><t>y</t></si>");
            for (int i = 2; i < 100000; ++i)
                f.write("<si><t>样品-" + QByteArray::number(i) + "-批次</t></si>");
        },
        [](QuaZipFile &f) {
            f.write(
                R"(<numFmts count="1"><numFmt numFmtId="164" formatCode="0.000"/></numFmts>)"
                R"(<fonts count="2"><font><sz val="11"/><color theme="1"/><name val="Calibri"/><family val="2"/><scheme val="minor"/></font>)"
                R"(<font><b/><sz val="11"/><color theme="1"/><name val="Calibri"/><family val="2"/><scheme val="minor"/></font></fonts>)"
                R"(<fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills>)"
                R"(<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>)"
                R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)"
                R"(<cellXfs count="4"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>)"
                R"(<xf numFmtId="0" fontId="1" fillId="0" borderId="0" xfId="0" applyFont="1"/>)"
                R"(<xf numFmtId="164" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>)"
                R"(<xf numFmtId="49" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/></cellXfs>)"
                R"(<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>)"
                R"(<dxfs count="0"/><tableStyles count="0" defaultTableStyle="TableStyleMedium2" defaultPivotStyle="PivotStyleLight16"/>)");
        });
}

double peak_mb()
{
    struct rusage u;
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

// The resident-set high-water mark since the last reset, in MB.
double hwm_mb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}
void reset_hwm()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

int run_case(const QString &path, const QString &arrangement, const char *label)
{
    int argc = 1;
    char name[] = "bench_xlsx";
    char *argv[] = {name, nullptr};
    QApplication app(argc, argv);
    tab4_test::VleHost host;
    host.resize(1200, 400);
    host.show();
    host.upload->click();
    auto *importer = static_cast<vm::tab4::VLEImportWindow *>(host.importer);
    importer->ui->combobox_data_arrangement->setCurrentText(arrangement);
    QString shown;
    vm::dialogs::set_open_dialog([&](const vm::dialogs::FileRequest &) { return path; });
    vm::dialogs::set_message_box([&](const vm::dialogs::MessageRequest &r) {
        shown = r.text;
        return QMessageBox::Ok;
    });
    QApplication::processEvents();
    const double before = peak_mb();
    reset_hwm();
    QElapsedTimer t;
    t.start();
    importer->ui->pushbutton_upld_xlsx->click();
    const double ms = t.nsecsElapsed() / 1e6;
    // The table lays out and paints what it was given.
    QApplication::processEvents();
    host.repaint();
    const double shown_ms = t.nsecsElapsed() / 1e6 - ms;
    const double step = hwm_mb();
    std::printf(
        "%-44s %7.0f KB %9.1f ms + %7.1f ms shown   peak RSS %6.1f MB (%5.1f MB before)   %s\n",
        label, QFileInfo(path).size() / 1024.0, ms, shown_ms, std::max(step, peak_mb()), before,
        shown.isEmpty()
            ? qPrintable(QStringLiteral("table of %1 columns").arg(host.table->columnCount()))
            : qPrintable(shown));
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    vm::ignore_file_size_signal();  // a save past ulimit -f fails with its reason
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QTemporaryDir tmp;
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.path();
    QDir().mkpath(dir);
    QElapsedTimer t;
    t.start();
    make_workbooks(dir);
    std::printf("workbooks written in %.1f s (%s)\n", t.nsecsElapsed() / 1e9, qPrintable(dir));

    struct Case {
        const char *file;
        const char *arrangement;
        const char *label;
    };
    const Case cases[] = {
        {"vertical.xlsx", "垂直", "1000 points, 垂直"},
        {"horizontal.xlsx", "水平", "1000 points, 水平"},
        {"million.xlsx", "垂直", "1 000 000 rows, 垂直 (refused)"},
        {"bomb.xlsx", "垂直", "strings inflating to 1 GiB (refused)"},
        {"strings.xlsx", "垂直", "63 MiB of short strings"},
        {"shared_row.xlsx", "水平", "1M-char string x 16384 cells a row, 水平"},
        {"shared_row.xlsx", "垂直", "1M-char string x 16384 cells a row, 垂直"},
        {"shared_rows.xlsx", "垂直", "1M-char string x 1000 rows, 垂直"},
        {"shared_few.xlsx", "水平", "8000-char string x 15 cells in 2 rows, 水平"},
        {"same_cell.xlsx", "垂直", "2.4 million cells named A1, 垂直"},
        {"strings_within.xlsx", "垂直", "short strings, 2000 tags within the budget"},
        {"strings_past.xlsx", "垂直", "short strings, 2000 tags past the budget"},
        {"strings_mixed.xlsx", "垂直", "1.36 M tags and 16 MB of text in strings"},
        {"row_elements.xlsx", "垂直", "4 M elements in a row, 垂直"},
        {"attributes.xlsx", "垂直", "one element of 90 000 attributes"},
        {"namespaces.xlsx", "垂直", "8000 namespace declarations in scope"},
        {"utf7.xlsx", "垂直", "UTF-7 sheet, 20 rows x 20 000 attributes"},
        {"utf16_30.xlsx", "垂直", "UTF-16 sheet of 30 rows, 垂直"},
        {"utf16_points.xlsx", "垂直", "UTF-16 sheet of 1000 points, 垂直"},
        {"real.xlsx", "垂直", "5000 rows x 40 columns, 100 000 strings, 垂直"},
        {"real.xlsx", "水平", "5000 rows x 40 columns, 100 000 strings, 水平"},
    };
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    for (const Case &c : cases) {
        if (!QString::fromUtf8(c.label).contains(only))
            continue;
        std::fflush(stdout);
        const pid_t pid = fork();
        if (pid == 0) {
            const rlimit cap{rlim_t(6) << 30, rlim_t(6) << 30};
            setrlimit(RLIMIT_AS, &cap);
            _exit(run_case(dir + u'/' + QLatin1String(c.file), QString::fromUtf8(c.arrangement),
                           c.label));
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            std::printf("%s: the child failed\n", c.label);
    }
    return 0;
}
