// The .xlsx reader against workbooks written by XlsxWriter and by hand (zipfile), every
// well-formed one also read by openpyxl: values and types must agree with it (parts in
// UTF-16 among them). Damaged and hostile files, and parts in other encodings, must fail
// with their reason.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include "office/xlsx_reader.h"
#include "support/python.h"

using vm::office::XlsxError;
using vm::office::XlsxLimits;
using vm::office::XlsxReader;
using vm::office::XlsxRow;
using vm::office::XlsxValue;

namespace {

const QString kScripts = QStringLiteral("tests/office/");

// The one-letter codes must match those that read_xlsx.py gives for openpyxl's cells, because
// agrees_with_openpyxl compares them as text. A new value type needs a code here and in that
// script; without one it falls through to "-", as Empty does.
QString type_code(XlsxValue::Type t)
{
    switch (t) {
    case XlsxValue::Type::Integer:
        return QStringLiteral("i");
    case XlsxValue::Type::Number:
        return QStringLiteral("f");
    case XlsxValue::Type::Text:
        return QStringLiteral("s");
    case XlsxValue::Type::Boolean:
        return QStringLiteral("b");
    case XlsxValue::Type::Error:
        return QStringLiteral("e");
    case XlsxValue::Type::DateTime:
        return QStringLiteral("d");
    case XlsxValue::Type::Empty:
        break;
    }
    return QStringLiteral("-");
}

// Every row of the first sheet, as [row, column, type, text] entries.
QStringList read_cells(XlsxReader &reader, int *rows = nullptr)
{
    QStringList out;
    XlsxRow row;
    // Rows must come numbered 0, 1, 2 and so on without a gap, even where the sheet leaves one
    // out. Afterwards this is also the row count.
    int expected = 0;
    while (reader.next_row(row)) {
        // The message takes the place of the whole list, so the caller's comparison fails and
        // shows it. The row count is not set in that case.
        if (row.index != expected++)
            return {QStringLiteral("row %1 out of order").arg(row.index)};
        // Type and text go in through one arg() call, which substitutes both in a single pass; a
        // cell text that itself holds something like "%4" is therefore left as it is.
        for (const auto &c : row.cells)
            out << QStringLiteral("%1,%2,%3,%4")
                       .arg(row.index)
                       .arg(c.column)
                       .arg(type_code(c.value.type), c.value.text);
    }
    if (rows)
        *rows = expected;
    return out;
}

// Reads forward to the wanted row (counted from 0) and stops there, so faults in later rows go
// unnoticed. The result is always a string: "<empty>" for a row that came without a value in that
// column, "<no row>" when the sheet ended earlier, "<refused: …>" with the reader's reason. A
// failed comparison then shows which of these happened.
QString text_at(const QString &path, int row, int column)
{
    try {
        XlsxReader reader(path);
        XlsxRow r;
        while (reader.next_row(r))
            if (r.index == row)
                return r.at(column) ? r.at(column)->text : QStringLiteral("<empty>");
        return QStringLiteral("<no row>");
    } catch (const XlsxError &e) {
        return QStringLiteral("<refused: %1>").arg(e.reason());
    }
}

}  // namespace

// The tests read workbooks that a Python script writes once, in initTestCase; Qt Test runs that
// before any other slot, the _data methods included. The readable ones are compared with
// openpyxl's results, others must be refused with a stated reason, and the rest of the tests cover
// limits, sharing of strings and reading row by row. Each test opens its own XlsxReader, so only
// the files and openpyxl's results are shared, and neither is changed after the setup.
class TestXlsxReader : public QObject {
    Q_OBJECT

    QString dir;
    // The keys are paths that can be opened as they stand, and agrees_with_openpyxl_data makes one
    // test row of each. A cell is an array of row, column, type letter and text.
    QJsonObject openpyxl;  // file -> {title, cells}

    // Only joins the path and does not check it: the "missing file" row of refuses_data relies on
    // getting a name that leads nowhere.
    QString fixture(const QString &name) const { return dir + u'/' + name; }

private slots:
    void initTestCase()
    {
        // Absolute, so that the path means the same file to the Python scripts and to the reader,
        // whatever folder a script runs in.
        dir = QDir::current().absoluteFilePath(QStringLiteral("xlsx"));
        const auto made = vm_test::run_python(kScripts + QStringLiteral("xlsx_fixtures.py"),
                                              {QStringLiteral("reader"), dir});
        QVERIFY2(made.ok, qPrintable(made.error));

        QFile manifest(fixture(QStringLiteral("manifest.json")));
        QVERIFY(manifest.open(QIODevice::ReadOnly));
        // Only the files named in the manifest go to openpyxl; the damaged ones are named by hand
        // in refuses_data.
        QStringList files;
        for (const auto &v : QJsonDocument::fromJson(manifest.readAll()).array())
            files << fixture(v.toString());
        const auto read = vm_test::run_python(kScripts + QStringLiteral("read_xlsx.py"), files);
        QVERIFY2(read.ok, qPrintable(read.error));
        openpyxl = QJsonDocument::fromJson(read.out).object();
        // Every listed file must have its entry. Output that is not a JSON object parses to an
        // empty one and is caught here too; otherwise the comparison would quietly run with fewer
        // rows.
        QCOMPARE(openpyxl.size(), files.size());
    }

    void agrees_with_openpyxl_data()
    {
        QTest::addColumn<QString>("path");
        for (auto it = openpyxl.begin(); it != openpyxl.end(); ++it)
            QTest::newRow(qPrintable(QFileInfo(it.key()).fileName())) << it.key();
    }
    // Both sides are turned into "row,column,type,text" lines and compared as whole lists, so a
    // missing cell, an extra cell, a different order or a different type fails just as a wrong
    // value does.
    void agrees_with_openpyxl()
    {
        QFETCH(QString, path);
        const QJsonObject theirs = openpyxl.value(path).toObject();
        QStringList expected;
        for (const auto &v : theirs.value(QStringLiteral("cells")).toArray()) {
            const QJsonArray c = v.toArray();
            QString type = c[2].toString();
            // A time of day is a date-time cell of ours.
            if (type == u"t")
                type = QStringLiteral("d");
            expected << QStringLiteral("%1,%2,%3,%4")
                            .arg(c[0].toInt())
                            .arg(c[1].toInt())
                            .arg(type, c[3].toString());
        }
        QStringList ours;
        try {
            XlsxReader reader(path);
            ours = read_cells(reader);
            QCOMPARE(reader.sheet_name(), theirs.value(QStringLiteral("title")).toString());
        } catch (const XlsxError &e) {
            // The reason is reported here, since an exception leaving a test method would end it
            // without saying why the file was refused.
            QFAIL(qPrintable(e.reason()));
        }
        // One deliberate difference: a time-only format shows the time of day also for
        // serials of a day or more, where openpyxl gives a full date.
        for (int i = 0; i < ours.size() && i < expected.size(); ++i) {
            // Matches only when the clock follows the type letter directly, as in
            // "0,5,d,06:00:00"; a full date has its day in between. If openpyxl's text for that
            // cell ends in the same eight characters, HH:MM:SS, its line is replaced by ours.
            static const QRegularExpression clock(QStringLiteral(",d,\\d\\d:\\d\\d:\\d\\d$"));
            if (clock.match(ours[i]).hasMatch() && expected[i].endsWith(ours[i].right(8)))
                expected[i] = ours[i];
        }
        QCOMPARE(ours, expected);
    }

    // What openpyxl cannot tell us: gaps as empty rows, and the values we define ourselves.
    void values_data()
    {
        // Rows and columns count from 0: A30 is row 29, column 0.
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::newRow("rich runs joined") << "xw_values.xlsx" << 0 << 2 << "乙醇水";
        // "<empty>" rather than "<no row>" is the point: the row missing from the file was still
        // handed out, without a value.
        QTest::newRow("row left out") << "xw_values.xlsx" << 5 << 0 << "<empty>";
        QTest::newRow("formatted blank") << "xw_values.xlsx" << 6 << 0 << "<empty>";
        QTest::newRow("phonetic run left out") << "zf_strings.xlsx" << 0 << 0 << "甲醇";
        QTest::newRow("empty shared string") << "zf_strings.xlsx" << 0 << 2 << "<empty>";
        QTest::newRow("formula without value") << "zf_strings.xlsx" << 1 << 2 << "<empty>";
        QTest::newRow("cells without r follow") << "zf_strings.xlsx" << 1 << 4 << "3";
        QTest::newRow("row without r follows") << "zf_strings.xlsx" << 2 << 3 << "0.001";
        QTest::newRow("missing row") << "zf_strings.xlsx" << 3 << 0 << "<empty>";
        // Serial 0 has no whole days, so only the time of day is shown, although the format is a
        // date.
        QTest::newRow("1904 serial 0 with a date format") << "zf_1904.xlsx" << 0 << 0 << "00:00:00";
        QTest::newRow("1904 date") << "zf_1904.xlsx" << 0 << 1 << "2024-03-01 00:00:00";
        QTest::newRow("time-only format past a day") << "zf_1904.xlsx" << 0 << 5 << "06:00:00";
        // The decimal point keeps a float apart from an integer of the same value, which reads as
        // "1".
        QTest::newRow("integral float") << "zf_1904.xlsx" << 0 << 6 << "1.0";
        // 23 digits fit neither a 64-bit integer (at most 19) nor a double without loss, so the
        // digits must be carried as text.
        QTest::newRow("integer past 64 bits")
            << "zf_1904.xlsx" << 0 << 7 << "-12345678901234567890123";
        QTest::newRow("column written twice") << "zf_repeated.xlsx" << 0 << 0 << "3";
        // The accepted side of the cell limit; "more cells than columns" in refuses_data is the
        // refused one.
        QTest::newRow("as many cells as columns") << "zf_repeated.xlsx" << 1 << 0 << "2";
        QTest::newRow("UTF-16 sheet, A30") << "zf_utf16.xlsx" << 29 << 0 << "30";
        QTest::newRow("UTF-16 sheet, B30") << "zf_utf16.xlsx" << 29 << 1 << "30.5";
    }
    void values()
    {
        QFETCH(QString, file);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, text);
        // A refusal does not escape as an exception here: text_at returns it as "<refused: …>",
        // and the comparison shows it.
        QCOMPARE(text_at(fixture(file), row, column), text);
    }

    // A reason may be just a part of the message, because refuses() looks for it inside the full
    // text. Rows that give a whole sentence pin down the numbers and part names as well.
    void refuses_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing file") << "no_such.xlsx"
                                      << "文件不存在";
        QTest::newRow("empty file") << "empty.xlsx"
                                    << "文件是空的";
        QTest::newRow("text file") << "not_zip.xlsx"
                                   << "不是zip压缩包";
        QTest::newRow(".xls renamed") << "old_xls.xlsx"
                                      << "旧版.xls工作簿";
        QTest::newRow("password protected") << "encrypted.xlsx"
                                            << "文件已加密";
        QTest::newRow(".xlsb renamed") << "binary_xlsb.xlsx"
                                       << ".xlsb工作簿";
        QTest::newRow("no workbook") << "word_docx.xlsx"
                                     << "缺少部件 xl/workbook.xml";
        QTest::newRow("sheet part missing") << "missing_sheet.xlsx"
                                            << "缺少工作表部件 xl/worksheets/sheet1.xml";
        QTest::newRow("chartsheet only") << "only_chart.xlsx"
                                         << "工作簿中没有工作表";
        QTest::newRow("DTD") << "dtd.xlsx"
                             << "含有DTD声明";
        QTest::newRow("bad XML") << "bad_xml.xlsx"
                                 << "不是格式正确的XML";
        // 1e999 is well-formed but lies beyond the largest double, about 1.8e308.
        QTest::newRow("number overflows") << "bad_number.xlsx"
                                          << "单元格 A1 的数值无效: 1e999";
        QTest::newRow("string index") << "bad_string_index.xlsx"
                                      << "不存在的共享字符串 5";
        QTest::newRow("rows backwards") << "rows_backwards.xlsx"
                                        << "行顺序错乱";
        // XFD is column 24×676 + 6×26 + 4 = 16384, the last one; AAAA would be column 18279.
        QTest::newRow("column past XFD") << "bad_reference.xlsx"
                                         << "单元格引用无效: AAAA1";
        QTest::newRow("deep nesting") << "deep.xlsx"
                                      << "嵌套过深";
        QTest::newRow("text without markup") << "long_text.xlsx"
                                             << "无标记文本";
        QTest::newRow("zip entry encrypted") << "zip_encrypted.xlsx"
                                             << "文件已加密";
        QTest::newRow("deflate damaged") << "corrupt_deflate.xlsx"
                                         << "xl/worksheets/sheet1.xml";
        QTest::newRow("inflates past what one read parses")
            << "bomb.xlsx"
            << "工作簿各部件解压后合计超过 24 MiB（读到部件 xl/sharedStrings.xml），拒绝读取";
        // BP is column 2×26 + 16 = 68. With the same string in each cell, 67 of them stay within
        // 64×1024×1024 characters and the 68th goes past. The total counts what the cells show,
        // not what is stored, since the string itself is in the file once.
        QTest::newRow("one long shared string in every cell")
            << "shared_amplified.xlsx"
            << "单元格文本合计超过 67108864 个字符（读到单元格 BP1），拒绝读取";
        QTest::newRow("more cells than columns")
            << "repeated_reference.xlsx"
            << "工作表第1行的单元格多于 16384 个（单元格引用重复），工作簿已损坏";
        QTest::newRow("part names differing in case")
            << "names_differ_in_case.xlsx"
            << "部件 xl/worksheets/sheet1.xml 与 XL/WORKSHEETS/SHEET1.XML 同名（部件名不区分大小写），工作簿已损坏";
        QTest::newRow("one part name twice")
            << "name_twice.xlsx"
            << "压缩包中有两个部件都名为 xl/worksheets/sheet1.xml，工作簿已损坏";
        // Neither part is needed for the cells, yet the clash is refused: the names are checked
        // for the archive as a whole.
        QTest::newRow("equal names of parts not read")
            << "unread_names_equal.xlsx"
            << "部件 docProps/app.xml 与 DOCPROPS/App.xml 同名";
        // The same file reads without a fault in keeps_only_the_columns_asked, where column C is
        // not kept.
        QTest::newRow("damage past column B") << "damage_past_b.xlsx"
                                              << "单元格 C1 的数值无效: oops";
        // One past the limit; parse_limits reads the file with exactly 32. The namespace row below
        // has its counterpart there too.
        QTest::newRow("an element of 33 attributes")
            << "attributes_33.xlsx"
            << "部件 xl/styles.xml 中有元素的属性多于 32 个，拒绝读取";
        QTest::newRow("33 namespace declarations in scope")
            << "namespaces_33.xlsx"
            << "部件 xl/styles.xml 中同时有效的命名空间声明多于 32 个，拒绝读取";
        // Only UTF-8 and UTF-16 are read: the XML reader would decode any other encoding
        // behind the limits' back.
        QTest::newRow("UTF-7 sheet, its markup in base64")
            << "utf7.xlsx"
            << "部件 xl/worksheets/sheet1.xml 的编码 UTF-7 不受支持（只读取UTF-8和UTF-16），拒绝读取";
        QTest::newRow("shared strings in a code page")
            << "latin1.xlsx"
            << "部件 xl/sharedStrings.xml 的编码 ISO-8859-1 不受支持（只读取UTF-8和UTF-16），拒绝读取";
        QTest::newRow("UTF-32 sheet")
            << "utf32.xlsx"
            << "部件 xl/worksheets/sheet1.xml 的编码 UTF-32 不受支持（只读取UTF-8和UTF-16），拒绝读取";
        QTest::newRow("a second encoding declared")
            << "encoding_twice.xlsx"
            << "部件 xl/workbook.xml 的编码 UTF-7 不受支持（只读取UTF-8和UTF-16），拒绝读取";
        // The blanks alone are longer than 64 KiB (65 536 bytes), so looking for the encoding in a
        // first block of that size would miss it.
        QTest::newRow("the encoding after 70 000 blanks")
            << "long_declaration.xlsx"
            << "部件 xl/worksheets/sheet1.xml 的编码 UTF-7 不受支持（只读取UTF-8和UTF-16），拒绝读取";
        QTest::newRow("UTF-16, a second byte order mark before the declaration")
            << "utf16_two_marks.xlsx"
            << "部件 xl/worksheets/sheet1.xml 的编码 UTF-7 不受支持（只读取UTF-8和UTF-16），拒绝读取";
        // UTF-16 is a supported encoding, so it is the contradiction with the bytes that is
        // refused here, not the encoding. The next row is the same the other way round.
        QTest::newRow("declares UTF-16, written in UTF-8")
            << "declared_utf16.xlsx"
            << "部件 xl/sharedStrings.xml 声明的编码 UTF-16 与其内容不符，工作簿已损坏";
        QTest::newRow("declares UTF-8, written in UTF-16")
            << "utf16_declared_utf8.xlsx"
            << "部件 xl/sharedStrings.xml 声明的编码 UTF-8 与其内容不符，工作簿已损坏";
        // UTF-16 that cannot be read as written (openpyxl refuses it too).
        QTest::newRow("UTF-16, a high surrogate alone")
            << "utf16_lone_high.xlsx"
            << "部件 xl/worksheets/sheet1.xml 的UTF-16文本含有不成对的代理项 U+D800（第 542 "
               "字节，第1行），工作簿已损坏";
        QTest::newRow("UTF-16, a low surrogate alone")
            << "utf16_lone_low.xlsx"
            << "部件 xl/worksheets/sheet1.xml 的UTF-16文本含有不成对的代理项 U+DC00（第 540 "
               "字节，第1行），工作簿已损坏";
        QTest::newRow("UTF-16, a byte left over at the end")
            << "utf16_odd_byte.xlsx"
            << "部件 xl/worksheets/sheet1.xml "
               "的UTF-16文本以半个字符结尾（多出一个字节），工作簿已损坏";
        // A byte come in the middle puts all that follows out of step: the markup read out
        // of step tells between which bytes it came.
        QTest::newRow("UTF-16, a byte come in the middle")
            << "utf16_stray_byte.xlsx"
            << "部件 xl/worksheets/sheet1.xml 的UTF-16文本在第 540 至 549 "
               "字节之间（第1行）多出或缺少一个字节，其后的文本都错位一个字节，工作簿已损坏";
        QTest::newRow("UTF-16, a byte order mark of the other order in the middle")
            << "utf16_fffe.xlsx"
            << "部件 xl/worksheets/sheet1.xml 的UTF-16文本在第 542 字节（第1行）含有非字符 "
               "U+FFFE（字节顺序相反的字节顺序标记），工作簿已损坏";
        QTest::newRow("UTF-8, a byte order mark of the other order in the middle")
            << "utf8_fffe.xlsx"
            << "部件 xl/worksheets/sheet1.xml 在第 271 字节含有非字符 U+FFFE（字节顺序相反的字节顺序标记），工作簿已损坏";
        // A mark takes 3 bytes in UTF-8, so 400 000 of them make 1 200 000 bytes, past 1 MiB (1
        // 048 576). Counted as the 800 000 bytes they take in UTF-16 they would pass. The 40 000
        // marks in utf16_marks_read_alike make 120 000 bytes and are read.
        QTest::newRow("UTF-16, byte order marks past the text-run limit")
            << "utf16_marks_400000.xlsx"
            << "部件 xl/worksheets/sheet1.xml 含有超过 1 MiB 的无标记文本，拒绝读取";
    }
    // Some faults show when the workbook is opened and others only when their row is reached, so
    // both the constructor and a read of the whole sheet stand inside the try.
    void refuses()
    {
        QFETCH(QString, file);
        QFETCH(QString, reason);
        try {
            XlsxReader reader(fixture(file));
            read_cells(reader);
            QFAIL("no failure");
        } catch (const XlsxError &e) {
            QVERIFY2(e.reason().contains(reason), qPrintable(e.reason()));
        }
    }

    // Rows come as they are read: a caller that stops early never meets a later fault,
    // and a reader that met one refuses to go on.
    void stops_at_the_damage()
    {
        XlsxReader reader(fixture(QStringLiteral("damaged_tail.xlsx")));
        XlsxRow row;
        QVERIFY(reader.next_row(row));
        QCOMPARE(row.at(0)->text, QStringLiteral("1"));
        QVERIFY(reader.next_row(row));
        QCOMPARE(row.at(0)->text, QStringLiteral("2"));
        QVERIFY_THROWS_EXCEPTION(XlsxError, reader.next_row(row));
        // Asked again, the reader must throw again. Returning false would look like the normal end
        // of the sheet, and a caller could take the two rows for all there is.
        QVERIFY_THROWS_EXCEPTION(XlsxError, reader.next_row(row));
    }

    // Byte order marks after the first of a UTF-16 part are passed over, however many.
    void utf16_marks_read_alike_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("none") << "utf16_marks_0.xlsx";
        QTest::newRow("10") << "utf16_marks_10.xlsx";
        QTest::newRow("40 000") << "utf16_marks_40000.xlsx";
    }
    void utf16_marks_read_alike()
    {
        QFETCH(QString, file);
        XlsxReader reader(fixture(file));
        // One expected list serves all the files, so the number of marks can change neither the
        // values nor their positions.
        QCOMPARE(read_cells(reader), QStringList({"0,0,i,1", "0,1,s,甲"}));
    }

    // A part's limit counts its text in UTF-8, in whichever encoding it is written: this
    // sheet is 181 KiB in UTF-16 and 91 KiB in UTF-8.
    void utf16_part_counted_in_utf8_data()
    {
        QTest::addColumn<qint64>("part_bytes");
        QTest::addColumn<QString>("reason");  // empty: read
        // 100 KiB lies between the two sizes: the sheet passes only if it is counted in UTF-8. The
        // 90 KiB of the next row is just below its 91 KiB.
        QTest::newRow("within the limit in UTF-8") << qint64(100 << 10) << "";
        QTest::newRow("past it in UTF-8")
            << qint64(90 << 10) << "部件 xl/worksheets/sheet1.xml 解压后超过 90 KiB，拒绝读取";
    }
    void utf16_part_counted_in_utf8()
    {
        QFETCH(qint64, part_bytes);
        QFETCH(QString, reason);
        XlsxLimits limits;
        limits.part_bytes = part_bytes;
        try {
            XlsxReader reader(fixture(QStringLiteral("utf16_ascii_long.xlsx")), limits);
            int rows = 0;
            read_cells(reader, &rows);
            // Makes sure the sheet was read to its end and not merely opened without a fault.
            QCOMPARE(rows, 2000);
            QVERIFY2(reason.isEmpty(), "no failure");
        } catch (const XlsxError &e) {
            // When the row expects success its reason is empty, so any refusal fails here and
            // shows its text.
            QCOMPARE(e.reason(), reason);
        }
    }

    // The same workbook is read under the default limits in values(); only part_bytes is lowered,
    // so the refusal, with its "1 KiB", must come from the caller's number.
    void limits_are_the_callers()
    {
        XlsxLimits tight;
        tight.part_bytes = 1024;
        try {
            XlsxReader reader(fixture(QStringLiteral("xw_values.xlsx")), tight);
            read_cells(reader);
            QFAIL("no failure");
        } catch (const XlsxError &e) {
            QVERIFY2(e.reason().contains(QStringLiteral("解压后超过 1 KiB")),
                     qPrintable(e.reason()));
        }
    }

    // A long shared string is handed out as the table's own string, however often and
    // wherever it is referenced; nothing is copied per cell.
    void shares_long_strings()
    {
        XlsxReader reader(fixture(QStringLiteral("zf_shared_long.xlsx")));
        // Two row objects, because next_row fills the one it is given and the first row's strings
        // are still needed for the comparison.
        XlsxRow first, second;
        QVERIFY(reader.next_row(first));
        QVERIFY(reader.next_row(second));
        QCOMPARE(first.at(1)->text, QString(100, u'L'));
        // isSharedWith asks whether both strings use the same buffer; equal text in two copies
        // would not pass.
        QVERIFY(first.at(1)->text.isSharedWith(first.at(2)->text));
        QVERIFY(first.at(1)->text.isSharedWith(second.at(1)->text));
        QCOMPARE(first.at(3)->text.size(), 5000);
        QVERIFY(first.at(3)->text.isSharedWith(second.at(0)->text));
    }

    // Columns a caller does not keep are passed over, damaged or not; the rows still come
    // whole, without gaps.
    void keeps_only_the_columns_asked()
    {
        XlsxReader reader(fixture(QStringLiteral("damage_past_b.xlsx")));
        // Set before the first row is read. It keeps columns 0 and 1, so the bad number in C1,
        // which refuses_data expects to fail, is never turned into a value.
        reader.keep_columns(2);
        QCOMPARE(read_cells(reader), QStringList({"0,0,i,1", "0,1,i,2", "1,0,i,3", "1,1,s,y"}));
    }

    // What the values of one read hold together is bounded: by the caller's limit, never
    // above what one part may inflate to.
    void text_total_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<qint64>("text_total");
        QTest::addColumn<QString>("reason");
        // The two strings of 100 characters in B1 and C1 fit; the 5000 characters of D1 take the
        // total past the limit, so that cell is named.
        QTest::newRow("the caller's limit") << "zf_shared_long.xlsx" << qint64(5000)
                                            << "单元格文本合计超过 5000 个字符（读到单元格 D1）";
        // The strings checked in shares_long_strings come to 3×100 + 2×5000 = 10300 characters,
        // which leaves room for one more. A repeated string counts each time it is shown, though
        // its buffer is shared.
        QTest::newRow("all of the caller's limit") << "zf_shared_long.xlsx" << qint64(10301) << "";
        // Asks for 2^40 characters and is still stopped at 67108864: the caller can lower this
        // bound but not raise it past that. The cast comes before the shift because 1 << 40 does
        // not fit an int.
        QTest::newRow("never above the part limit")
            << "shared_amplified.xlsx" << (qint64(1) << 40)
            << "单元格文本合计超过 67108864 个字符（读到单元格 BP1）";
    }
    void text_total()
    {
        QFETCH(QString, file);
        QFETCH(qint64, text_total);
        QFETCH(QString, reason);
        XlsxLimits limits;
        limits.text_total = text_total;
        try {
            XlsxReader reader(fixture(file), limits);
            read_cells(reader);
            QVERIFY2(reason.isEmpty(), "no failure");
        } catch (const XlsxError &e) {
            // Every string contains the empty one, so without the first condition a refusal would
            // pass in a row that expects success.
            QVERIFY2(!reason.isEmpty() && e.reason().contains(reason), qPrintable(e.reason()));
        }
    }

    // What one read parses is bounded, all parts together: the bytes of the parts read
    // through and of the sheet as far as it is read, and the markup in them. Markup that
    // costs the XML reader out of proportion is bounded on its own; what only looks like
    // it is not counted. (0: the reader's own limit.)
    void parse_limits_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<qint64>("read_bytes");
        QTest::addColumn<qint64>("read_marks");
        QTest::addColumn<QString>("reason");
        // %1 is the limit as it appears in the message, %2 the part being read when the total went
        // past it.
        const QString marks =
            QStringLiteral("工作簿各部件的XML标记合计超过 %1 个（读到部件 xl/%2），拒绝读取");
        const QString bytes =
            QStringLiteral("工作簿各部件解压后合计超过 %1（读到部件 xl/%2），拒绝读取");
        QTest::newRow("markup within the budget")
            << "strings_and_row.xlsx" << qint64(0) << qint64(2000) << "";
        QTest::newRow("markup of the shared strings")
            << "many_strings.xlsx" << qint64(0) << qint64(500)
            << marks.arg("500", "sharedStrings.xml");
        // With 2000 marks the same file is read, with 1500 it is refused in the sheet: the shared
        // strings fit alone, and their marks are carried over to the next part.
        QTest::newRow("markup of the parts together")
            << "strings_and_row.xlsx" << qint64(0) << qint64(1500)
            << marks.arg("1500", "worksheets/sheet1.xml");
        // The marks are counted even where the elements give no value, so a row without cells
        // cannot run on unbounded.
        QTest::newRow("elements in a row that are no cells")
            << "row_of_elements.xlsx" << qint64(0) << qint64(500)
            << marks.arg("500", "worksheets/sheet1.xml");
        QTest::newRow("entity references") << "references.xlsx" << qint64(0) << qint64(500)
                                           << marks.arg("500", "sharedStrings.xml");
        QTest::newRow("bytes of a part read through")
            << "many_strings.xlsx" << qint64(2048) << qint64(0)
            << bytes.arg("2 KiB", "sharedStrings.xml");
        QTest::newRow("bytes of the sheet as read")
            << "row_of_elements.xlsx" << qint64(4096) << qint64(0)
            << bytes.arg("4 KiB", "worksheets/sheet1.xml");
        QTest::newRow("32 attributes") << "attributes_32.xlsx" << qint64(0) << qint64(0) << "";
        QTest::newRow("32 namespace declarations in scope")
            << "namespaces_32.xlsx" << qint64(0) << qint64(0) << "";
        // The limit is on declarations in force at the same time, so the count must go down again
        // when an element closes.
        QTest::newRow("declarations leave the scope with their element")
            << "namespaces_in_turn.xlsx" << qint64(0) << qint64(0) << "";
        QTest::newRow("values, comments, CDATA and instructions hold no attributes")
            << "attribute_lookalikes.xlsx" << qint64(0) << qint64(0) << "";
        // A UTF-16 part counts as the same part in UTF-8 (4760 bytes all parts together).
        QTest::newRow("UTF-16 bytes counted as their UTF-8")
            << "many_strings_utf16.xlsx" << qint64(5120) << qint64(0) << "";
        QTest::newRow("UTF-16 markup of the shared strings")
            << "many_strings_utf16.xlsx" << qint64(0) << qint64(500)
            << marks.arg("500", "sharedStrings.xml");
        QTest::newRow("UTF-16 namespace declarations in scope")
            << "namespaces_33_utf16.xlsx" << qint64(0) << qint64(0)
            << "部件 xl/styles.xml 中同时有效的命名空间声明多于 32 个，拒绝读取";
    }
    void parse_limits()
    {
        QFETCH(QString, file);
        QFETCH(qint64, read_bytes);
        QFETCH(qint64, read_marks);
        QFETCH(QString, reason);
        XlsxLimits limits;
        // Zero leaves the default in place, which lets one row test a single limit at a time; a
        // limit of zero itself cannot be tested this way.
        if (read_bytes)
            limits.read_bytes = read_bytes;
        if (read_marks)
            limits.read_marks = read_marks;
        try {
            XlsxReader reader(fixture(file), limits);
            read_cells(reader);
            QVERIFY2(reason.isEmpty(), "no failure");
        } catch (const XlsxError &e) {
            // The whole message is compared, so the part named in it has to be the one where the
            // total was passed.
            QCOMPARE(e.reason(), reason);
        }
    }

    // The sheet is charged for what is read of it: a caller that stops early is not
    // refused for the rows it never asked for.
    void charges_the_sheet_as_read()
    {
        XlsxLimits limits;
        limits.read_bytes = 64 << 10;
        XlsxReader reader(fixture(QStringLiteral("long_sheet.xlsx")), limits);
        XlsxRow row;
        // These 100 rows must come through although the whole sheet is over the 64 KiB; charging
        // it in full on opening would fail here.
        for (int i = 0; i < 100; ++i)
            QVERIFY(reader.next_row(row));
        QCOMPARE(row.at(0)->text, QStringLiteral("100"));
        try {
            // Only the exception should end this loop. If the sheet ended normally, next_row would
            // return false and QFAIL would follow.
            while (reader.next_row(row)) {}
            QFAIL("no failure");
        } catch (const XlsxError &e) {
            QVERIFY2(e.reason().contains(
                         QStringLiteral("合计超过 64 KiB（读到部件 xl/worksheets/sheet1.xml）")),
                     qPrintable(e.reason()));
        }
    }

    void reads_from_memory()
    {
        QFile f(fixture(QStringLiteral("zf_strings.xlsx")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The byte array is a temporary, gone once the reader is built, while the rows are read
        // later; the reader therefore has to hold on to the data itself.
        XlsxReader from_memory(f.readAll());
        XlsxReader from_file(fixture(QStringLiteral("zf_strings.xlsx")));
        // Both readers are open at the same time and must give the same cells, so where the bytes
        // come from makes no difference to the result.
        QCOMPARE(read_cells(from_memory), read_cells(from_file));
    }
};

QTEST_GUILESS_MAIN(TestXlsxReader)
#include "test_xlsx_reader.moc"
