// Tab 4's data windows: the built-in systems chooser and the .xlsx import, driven through a
// stand-in tab-4 window; the import reads workbooks that XlsxWriter writes at test time.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QSvgRenderer>
#include <QTest>
#include <QTextEdit>
#include <QXmlStreamReader>

#include "UI/vle_import_ui.h"
#include "widgets/resources_manager.h"
#include "core/textnum.h"
#include "support/python.h"
#include "support/log_capture.h"
#include "support/seam_fixtures.h"
#include "support/widget_text.h"
#include "tab4_vle_fixture.h"

using tab4_test::VleHost;
using vm::tab4::VLEImportWindow;
using vm::tab4::VLESystemSelectWindow;

namespace {

// These are the texts the arrangement box shows. The tests select an entry by them, so they must
// match the form's items character for character.
const QString kVertical = QStringLiteral("垂直");
const QString kHorizontal = QStringLiteral("水平");

// A worksheet as JSON rows for the fixture writer, points (i/n, ...) for the long ones.
QString long_sheet(int points, bool vertical)
{
    // Every point is the same pair (0.5, 0.75), and the count excludes the labels. Vertical gives
    // points + 1 rows of two cells, horizontal two rows of points + 1 cells, so 1000 and 1001
    // points sit on either side of the import's limit.
    QJsonArray rows;
    if (vertical) {
        rows.append(QJsonArray{"x", "y"});
        for (int i = 0; i < points; ++i)
            rows.append(QJsonArray{0.5, 0.75});
    } else {
        QJsonArray x{"x"}, y{"y"};
        for (int i = 0; i < points; ++i) {
            x.append(0.5);
            y.append(0.75);
        }
        rows = QJsonArray{x, y};
    }
    return QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact));
}

QStringList repeated(const QString &text, int n)
{
    QStringList l;
    for (int i = 0; i < n; ++i)
        l << text;
    return l;
}

// One workbook with the outcome its import must have. An empty message means the import succeeds
// and x and y are compared; otherwise x and y are unused and the message is compared. The tag
// serves as the test row's name and, through file_name(), as the name of the workbook.
struct ImportCase {
    const char *tag;
    QString arrangement;
    // The content selects how the file is made: exactly "text" writes a plain text file, a leading
    // '<' means sheet XML, and everything else is parsed as JSON. A JSON case must therefore begin
    // with its bracket, without anything before it that changes this choice.
    QString sheet;             // JSON rows (null is a blank cell), or the sheet's rows as XML
    QStringList x, y;          // the table's rows after a good import
    QString message;           // the check's message when the import is refused
    QStringList strings = {};  // the shared strings of a sheet given as XML
};

// A row of `cells` cells that all refer to shared string `index`.
QString shared_row(int row, int cells, int index)
{
    // The cells carry no reference of their own, so their column follows from their order in the
    // row. The string is stored once and referred to by index, which keeps the file small while
    // the text it stands for is large.
    const QString cell = QStringLiteral("<c t=\"s\"><v>%1</v></c>").arg(index);
    return QStringLiteral("<row r=\"%1\">").arg(row) + cell.repeated(cells) +
           QStringLiteral("</row>");
}

// `count` attributes of distinct names.
QString attributes(int count)
{
    // The names are a0, a1 and so on, since repeated attribute names would make the element
    // malformed XML and the import would then fail for another reason than the attribute count.
    QString s;
    for (int i = 0; i < count; ++i)
        s += QStringLiteral(" a") + vm::int_text(i) + QStringLiteral("=\"\"");
    return s;
}

const QString kNoData = QStringLiteral("Excel文件中没有有效数据");
const QString kOneRow = QStringLiteral("数据行数不足，至少需要2行数据");
const QString kOnlyX = QStringLiteral("数据不足：需要x、y两组数据，请检查数据排列方式");
const QString kTooMany = QStringLiteral("数据点超过1000个，请检查工作簿");
// The number in this message is the worksheet row, counted from 1 with the header row included:
// uneven(2) in a vertical sheet points at the first data row.
QString uneven(int n) { return QStringLiteral("第%1行的列数与其他行不一致").arg(n); }

// The first row of a vertical sheet, or the first column of a horizontal one, is dropped as labels
// whatever it holds: [[0,0],[0.5,0.7],[1,1]] loses (0, 0). The first empty cell in column A ends
// vertical data, so points after a gap are not imported. A short row inside the data is refused
// instead. The header counts in that check: a header of one cell over rows of two cells reports
// row 2.
const std::vector<ImportCase> &import_cases()
{
    // The long shared string is 1000 characters and the limit is 262144. After 262 cells the total
    // is 262000, and cell 263 exceeds the limit. Column JC is 10 * 26 + 3 = 263, which is why the
    // message names JC1. The vertical case with the same header row succeeds because two of its
    // cells are read.
    static const std::vector<ImportCase> cases{
        {"vertical points under headers",
         kVertical,
         R"([["x","y"],[0,0],[0.5,0.7],[1,1]])",
         {"0", "0.5", "1"},
         {"0", "0.7", "1"},
         {}},
        {"vertical columns past B ignored",
         kVertical,
         R"([["x","y","z"],[0.1,0.2,9],[0.3,0.4,9]])",
         {"0.1", "0.3"},
         {"0.2", "0.4"},
         {}},
        {"vertical blank row ends the data",
         kVertical,
         R"([["x","y"],[0.1,0.2],[],[0.5,0.6]])",
         {"0.1"},
         {"0.2"},
         {}},
        {"vertical empty A ends the data",
         kVertical,
         R"([["x","y"],[0.1,0.2],[null,0.3],[0.5,0.6]])",
         {"0.1"},
         {"0.2"},
         {}},
        {"vertical without headers loses its first point",
         kVertical,
         R"([[0,0],[0.5,0.7],[1,1]])",
         {"0.5", "1"},
         {"0.7", "1"},
         {}},
        {"vertical tiny numbers and texts",
         kVertical,
         R"([["x","y"],[5e-05,"abc"],[0.0001,0.5]])",
         {"5e-05", "0.0001"},
         {"abc", "0.5"},
         {}},
        {"horizontal labels dropped, row 3 ignored",
         kHorizontal,
         R"([["x",0,0.5,1],["y",0,0.7,1],["z",9,9,9]])",
         {"0", "0.5", "1"},
         {"0", "0.7", "1"},
         {}},
        {"horizontal numeric labels dropped too",
         kHorizontal,
         R"([[1,0.1,0.2],[2,0.3,0.4]])",
         {"0.1", "0.2"},
         {"0.3", "0.4"},
         {}},
        {"horizontal blank last x",
         kHorizontal,
         R"([["x",0.1,"  "],["y",0.2,0.3]])",
         {"0.1", "  "},
         {"0.2", "0.3"},
         {}},
        {"1000 points",
         kVertical,
         long_sheet(1000, true),
         repeated("0.5", 1000),
         repeated("0.75", 1000),
         {}},

        {"empty sheet, vertical", kVertical, R"([])", {}, {}, kNoData},
        {"empty sheet, horizontal", kHorizontal, R"([])", {}, {}, kNoData},
        {"data from row 2", kVertical, R"([[],["x","y"],[0.1,0.2]])", {}, {}, kNoData},
        {"data from column B", kHorizontal, R"([[null,"x",0.1],[null,"y",0.2]])", {}, {}, kNoData},
        {"headers only", kVertical, R"([["x","y"]])", {}, {}, kOneRow},
        {"horizontal single row", kHorizontal, R"([["x",0.1,0.2]])", {}, {}, kOneRow},
        {"horizontal A2 empty", kHorizontal, R"([["x",0.1],[null,0.2]])", {}, {}, kOneRow},
        {"vertical first point without y",
         kVertical,
         R"([["x","y"],[0.1],[0.3,0.4]])",
         {},
         {},
         uneven(2)},
        {"vertical later point without y",
         kVertical,
         R"([["x","y"],[0.1,0.2],[0.3]])",
         {},
         {},
         uneven(3)},
        {"vertical header of one cell", kVertical, R"([["x"],[0.1,0.2]])", {}, {}, uneven(2)},
        {"horizontal one y too many",
         kHorizontal,
         R"([["x",0.1],["y",0.2,0.3]])",
         {},
         {},
         uneven(2)},
        {"horizontal gap in x",
         kHorizontal,
         R"([["x",0.1,null,0.3],["y",0.2,0.4,0.5]])",
         {},
         {},
         uneven(2)},
        {"vertical column A only", kVertical, R"([["x"],[0.1],[0.2]])", {}, {}, kOnlyX},
        {"horizontal labels only", kHorizontal, R"([["x"],["y"]])", {}, {}, kOnlyX},
        {"1001 points down", kVertical, long_sheet(1001, true), {}, {}, kTooMany},
        {"1001 points across", kHorizontal, long_sheet(1001, false), {}, {}, kTooMany},
        {"no workbook",
         kVertical,
         QStringLiteral("text"),
         {},
         {},
         QStringLiteral("读取Excel文件失败: 不是.xlsx工作簿（文件内容不是zip压缩包）")},

        // Columns past those the arrangement reads are never looked at, sound or not.
        {"vertical damage past B not read",
         kVertical,
         R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1"><v>oops</v></c></row>)"
         R"(<row r="2"><c r="A2"><v>0.1</v></c><c r="B2"><v>0.2</v></c><c r="C2" t="s"><v>99</v></c></row>)",
         {"0.1"},
         {"0.2"},
         {},
         {"x", "y"}},
        // Two rows of one long shared string in every cell: the import stops at its text limit.
        {"horizontal long shared string everywhere",
         kHorizontal,
         shared_row(1, 16384, 0) + shared_row(2, 16384, 0),
         {},
         {},
         QStringLiteral(
             "读取Excel文件失败: 工作表的单元格文本合计超过 262144 个字符（读到单元格 JC1），拒绝读取"),
         {QString(1000, u'7')}},
        // Markup that costs the XML reader out of proportion is refused before it is parsed,
        // in columns the arrangement reads or not.
        {"vertical element of too many attributes past B",
         kVertical,
         R"(<row r="1"><c r="A1"><v>1</v></c><c r="C1")" + attributes(33) + "><v>1</v></c></row>",
         {},
         {},
         QStringLiteral(
             "读取Excel文件失败: 部件 xl/worksheets/sheet1.xml 中有元素的属性多于 32 个，拒绝读取")},
        // A header row of that string across the sheet: only its first two cells count.
        {"vertical long shared string across the header",
         kVertical,
         shared_row(1, 16384, 0) + R"(<row r="2"><c><v>0.1</v></c><c><v>0.2</v></c></row>)"
                                   R"(<row r="3"><c><v>0.3</v></c><c><v>0.4</v></c></row>)",
         {"0.1", "0.3"},
         {"0.2", "0.4"},
         {},
         {QString(1000, u'7')}},
    };
    // The list is built on the first call and then shared, so the workbooks written in
    // initTestCase() and the rows added in import_data() come from the same cases.
    return cases;
}

QString file_name(const char *tag)
{
    // "empty sheet, vertical" becomes "empty_sheet__vertical.xlsx". Two tags that differ only in
    // spaces, commas and underscores would share one file, and the later case would overwrite the
    // earlier one.
    return QString::fromLatin1(tag).replace(u' ', u'_').replace(u',', u'_') + ".xlsx";
}

// Bounding box of the pixels that pass the test.
QRect pixels(const QImage &img, const std::function<bool(QRgb)> &pass)
{
    // A default QRect is null, and uniting it with a rectangle gives that rectangle, so the first
    // matching pixel starts the box. If no pixel passes, the result stays null, which the tests
    // use as "nothing was drawn".
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (pass(img.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}
// The thresholds leave room for edges blended with the background. The two tests exclude each
// other: a red pixel needs a red channel above 200, a dark one below 110, and white passes
// neither.
bool red(QRgb p) { return qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60; }
bool dark(QRgb p) { return qRed(p) < 110 && qGreen(p) < 110 && qBlue(p) < 110; }

// A square filled with red to its edges. The red area in the painted image is then exactly the
// rectangle the delegate gave the picture, even when that rectangle is not square.
const char kRedPicture[] =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" viewBox="0 0 10 10">)"
    R"(<rect x="0" y="0" width="10" height="10" fill="#ff0000"/></svg>)";

}  // namespace

// The tests reach the two windows as a user would, by clicking the buttons of a VleHost, and then
// read the host's table. initTestCase() writes the workbooks that the import tests choose through
// a captured file dialog. Message boxes and log lines are captured too, so a click runs to its end
// without waiting for anyone. Each test makes its own host or window, and what they share is the
// workbook directory.
class TestTab4VleWindows : public QObject {
    Q_OBJECT

    QString dir;

    // The host keeps the window it opened, so a second call on the same host gives back the same
    // object with its state. The cast yields null if the click did not produce a chooser, which
    // chooser_window() checks.
    VLESystemSelectWindow *open_chooser(VleHost &host)
    {
        host.choose->click();
        return qobject_cast<VLESystemSelectWindow *>(host.chooser);
    }
    VLEImportWindow *open_importer(VleHost &host)
    {
        host.upload->click();
        return qobject_cast<VLEImportWindow *>(host.importer);
    }

private slots:
    // QTest calls this once before the other tests and runs none of them if it fails, so a missing
    // workbook is reported here and not as a string of failed imports.
    void initTestCase()
    {
        // The path is made absolute because the working directory is changed at the end of this
        // function. A relative path would then point elsewhere when the tests hand it to the
        // dialog.
        dir = QDir::current().absoluteFilePath(QStringLiteral("vle"));
        QDir().mkpath(dir);
        QJsonObject grids, sheets;
        for (const ImportCase &c : import_cases()) {
            // This case needs a file that has the .xlsx name but is not a zip archive, so it is
            // written directly and skips the Python fixtures.
            if (c.sheet == u"text") {
                QFile f(dir + u'/' + file_name(c.tag));
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write("x;y\n0.1;0.2\n");
            } else if (c.sheet.startsWith(u'<')) {
                // Sheet XML is passed as text, since it holds things a normal writer would not
                // produce, such as a reference to shared string 99 in a workbook with two strings.
                // Its shared strings travel beside it.
                sheets.insert(file_name(c.tag),
                              QJsonObject{{"rows", c.sheet},
                                          {"strings", QJsonArray::fromStringList(c.strings)}});
            } else {
                grids.insert(file_name(c.tag), QJsonDocument::fromJson(c.sheet.toUtf8()).array());
            }
        }
        // The script runs once for each kind of input, not once per workbook. Each run reads a
        // JSON object that maps file names to contents and gets the output directory as its last
        // argument.
        for (const auto &[command, entries] :
             {std::pair{QStringLiteral("grids"), grids}, {QStringLiteral("sheets"), sheets}}) {
            QFile entries_file(dir + u'/' + command + QStringLiteral(".json"));
            QVERIFY(entries_file.open(QIODevice::WriteOnly));
            entries_file.write(QJsonDocument(entries).toJson(QJsonDocument::Compact));
            // Closing flushes the buffered data, so the Python process started next sees the
            // complete file.
            entries_file.close();
            const auto made = vm_test::run_python(QStringLiteral("tests/office/xlsx_fixtures.py"),
                                                  {command, entries_file.fileName(), dir});
            QVERIFY2(made.ok, qPrintable(made.error));
        }
        // The form fonts are looked up beside the program.
        QDir::setCurrent(QStringLiteral(VELMORA_RUN_DIR));
    }

    // ---------------------------------------------------------------- chooser

    void chooser_window()
    {
        VleHost host;
        auto *w = open_chooser(host);
        QVERIFY(w);
        QCOMPARE(w->parent(), &host);
        QCOMPARE(w->windowTitle(), QStringLiteral("选择内置的VLE数据"));
        // Equal minimum and maximum sizes mean the window cannot be resized.
        QCOMPARE(w->minimumSize(), QSize(450, 230));
        QCOMPARE(w->maximumSize(), QSize(450, 230));
        QCOMPARE(w->windowModality(), Qt::ApplicationModal);
        QCOMPARE(QApplication::activeModalWidget(), w);
        QCOMPARE(w->label->text(), QStringLiteral("请选择二元物系："));
        QCOMPARE(vm_test::combo_items(w->combobox_system),
                 QStringList({"乙醇水", "甲醇水", "苯甲苯", "苯氯苯"}));
        QCOMPARE(QStringList(w->vle_data.keys()).size(), 4);
        // Nothing has been selected yet, so this is the first item of the box; confirming straight
        // away would use it.
        QCOMPARE(w->get_selected_system(), QStringLiteral("乙醇水"));
        QVERIFY(w->lineedit_source->isReadOnly());
        QCOMPARE(w->lineedit_source->placeholderText(), QStringLiteral("数据来源"));
        QCOMPARE(w->pushbutton_confirm->text(), QStringLiteral("确认"));
        QCOMPARE(w->pushbutton_cancel->text(), QStringLiteral("取消"));
        w->close();
    }

    void builtin_systems_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("points");
        QTest::addColumn<QString>("source");
        QTest::newRow("ethanol") << "乙醇水" << 17 << "化学工程手册";
        QTest::newRow("methanol") << "甲醇水" << 17 << "化学工程手册。";
        QTest::newRow("benzene toluene")
            << "苯甲苯" << 19
            << "Huaxue Gongcheng, 1991, 19, 56-60 Vapor-liquid equilibrium of binary and ternary "
               "systems comprising benzene, toluene and p-xylene";
        QTest::newRow("benzene chlorobenzene")
            << "苯氯苯" << 14
            << "J. Chem. Eng. Data, 2001, 46, 256-260 Vapor-Liquid Equilibria of Binary and Ternary "
               "Mixtures of Benzene, Cyclohexane, and Chlorebenzene at 40 kPa and 101.3 kPa";
    }
    void builtin_systems()
    {
        QFETCH(QString, name);
        QFETCH(int, points);
        QFETCH(QString, source);
        // The window works without a parent here, because choosing a system and showing its source
        // do not touch the main table.
        VLESystemSelectWindow w;
        w.combobox_system->setCurrentText(name);
        // Changing the box's text is enough to update the source field and its tooltip; no
        // separate call is needed. The tooltip repeats the whole source, which matters for
        // citations longer than the field.
        QCOMPARE(w.lineedit_source->toPlainText(), source);
        QCOMPARE(w.lineedit_source->toolTip(), source);
        const auto &data = w.vle_data.value(name).first;
        QCOMPARE(int(data.size()), points);
        QCOMPARE(data.front(), std::make_pair(0.0, 0.0));
        QCOMPARE(data.back(), std::make_pair(1.0, 1.0));
        for (size_t i = 1; i < data.size(); ++i) {
            // Both columns must rise strictly. Equal neighbours would give a segment of zero width
            // or height, on which an interpolation has no defined result.
            QVERIFY(data[i].first > data[i - 1].first && data[i].second > data[i - 1].second);
            // Between the end points the vapour must be richer than the liquid, y > x. The last
            // point is left out because x and y are both 1 there, and the point at x = 0.8943 is
            // exempt by its value.
            if (i + 1 < data.size() && data[i].first != 0.8943)
                QVERIFY2(data[i].second > data[i].first, qPrintable(vm::float_text(data[i].first)));
        }
    }

    void confirm_fills_table_data()
    {
        // x1 and y1 are the texts expected in the second column, the first point after (0, 0).
        // They are strings because the table's cells are compared as shown, for example "0.17" and
        // not "0.170".
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("points");
        QTest::addColumn<QString>("x1");
        QTest::addColumn<QString>("y1");
        QTest::newRow("ethanol") << "乙醇水" << 17 << "0.019"
                                 << "0.17";
        QTest::newRow("methanol") << "甲醇水" << 17 << "0.02"
                                  << "0.134";
        QTest::newRow("benzene toluene") << "苯甲苯" << 19 << "0.0333"
                                         << "0.0714";
        QTest::newRow("benzene chlorobenzene") << "苯氯苯" << 14 << "0.09"
                                               << "0.259";
    }
    void confirm_fills_table()
    {
        QFETCH(QString, name);
        QFETCH(int, points);
        QFETCH(QString, x1);
        QFETCH(QString, y1);
        VleHost host;
        host.table->setItem(1, 13, new QTableWidgetItem(QStringLiteral("typed")));  // grows to 15
        // Column 14 exists only because the item set in column 13 made the table grow. The
        // 14-point system ends up with exactly these 15 columns, so this text would survive in the
        // spare last column if old cells were not cleared.
        host.table->setItem(0, 14, new QTableWidgetItem(QStringLiteral("typed")));
        auto *w = open_chooser(host);
        w->combobox_system->setCurrentText(name);
        w->pushbutton_confirm->click();
        QVERIFY(!w->isVisible());
        QCOMPARE(host.table->rowCount(), 2);
        // The table gets one empty column after the last point, so 17 points give 18 columns.
        QCOMPARE(host.table->columnCount(), points + 1);
        const QStringList x = host.row_texts(0), y = host.row_texts(1);
        // The two texts are joined, so "0.0" and "0.0" read as "0.00.0". The check covers both
        // rows at once and shows that whole numbers keep one decimal.
        QCOMPARE(x.first() + y.first(), QStringLiteral("0.00.0"));
        QCOMPARE(x[points - 1] + y[points - 1], QStringLiteral("1.01.0"));
        QCOMPARE(x[1], x1);
        QCOMPARE(y[1], y1);
        QCOMPARE(x.last() + y.last(), QString());
        // Headers count from 1, so the spare column at index points is headed points + 1.
        QCOMPARE(host.header_text(points), vm::int_text(points + 1));
        QCOMPARE(host.table->verticalHeaderItem(0)->text(), QStringLiteral("x(Liq.)"));
        QCOMPARE(host.table->verticalHeaderItem(1)->text(), QStringLiteral("y(Vap.)"));
        QVERIFY(host.all_resize_to_contents());
    }

    // Confirming again, or another system, replaces the table: fewer columns go.
    void confirm_again_replaces()
    {
        VleHost host;
        auto *w = open_chooser(host);
        w->combobox_system->setCurrentText(QStringLiteral("苯甲苯"));
        w->pushbutton_confirm->click();
        // 19 points and the spare column. The next system has 17 points, so the table has to
        // shrink to 18 columns; otherwise old points would stay behind the new ones.
        QCOMPARE(host.table->columnCount(), 20);
        host.upload->setFocus();
        w = open_chooser(host);
        QCOMPARE(w->get_selected_system(), QStringLiteral("苯甲苯"));
        w->combobox_system->setCurrentText(QStringLiteral("乙醇水"));
        w->pushbutton_confirm->click();
        const QStringList first = host.row_texts(0);
        QCOMPARE(host.table->columnCount(), 18);
        // The window still holds the last choice, so confirming without a new selection writes the
        // same system again and must give the same table.
        open_chooser(host)->pushbutton_confirm->click();
        QCOMPARE(host.row_texts(0), first);
        QCOMPARE(host.table->columnCount(), 18);
    }

    void cancel_keeps_choice_and_table()
    {
        VleHost host;
        auto *w = open_chooser(host);
        w->combobox_system->setCurrentText(QStringLiteral("甲醇水"));
        const QString source = w->lineedit_source->toPlainText();
        w->pushbutton_cancel->click();
        QVERIFY(!w->isVisible());
        // A fresh host has 14 columns, and cancelling leaves them without text.
        QCOMPARE(host.row_texts(0), QStringList(repeated(QString(), 14)));
        QCOMPARE(open_chooser(host), w);  // the same window, not a second one
        QVERIFY(w->isVisible());
        // Closing hides the window and does not destroy it, so a choice made before a cancel is
        // still there at the next opening although it was not written to the table.
        QCOMPARE(w->get_selected_system(), QStringLiteral("甲醇水"));
        QCOMPARE(w->lineedit_source->toPlainText(), source);
        QCOMPARE(host.findChildren<VLESystemSelectWindow *>().size(), 1);
        w->close();  // the title bar's close does the same
        QVERIFY(!w->isVisible());
        // Null means that no item was created in the cell, which is stricter than an empty text.
        QCOMPARE(host.table->item(0, 0), nullptr);
    }

    void chooser_edges()
    {
        vm_test::LogCapture log(QStringLiteral("moudule_fig"),
                                QStringLiteral("%(levelname)s:%(message)s"));
        // Without a tab-4 parent nothing is written and nothing logged; it still closes.
        VLESystemSelectWindow orphan;
        // The window is shown first, because an unshown one would pass the visibility check below
        // without having been closed.
        orphan.show();
        orphan.pushbutton_confirm->click();
        QVERIFY(!orphan.isVisible());

        VleHost host;
        host.table->setItem(0, 3, new QTableWidgetItem(QStringLiteral("0.5")));
        auto *w = open_chooser(host);
        // With no points the column count stays at 14, whereas a filled list sets it to the number
        // of points + 1. The item typed above must be gone, not just blanked.
        w->set_vle_data_to_main_table({});  // an empty list clears the cells only
        QCOMPARE(host.table->columnCount(), 14);
        QCOMPARE(host.table->item(0, 3), nullptr);
        QCOMPARE(log.handler->lines(), QStringList());

        // A name the chooser does not hold: a warning, the window stays, the table too.
        w->combobox_system->setEditable(true);
        w->combobox_system->setEditText(QStringLiteral("丙酮水"));
        QCOMPARE(w->lineedit_source->toPlainText(), QString());
        QCOMPARE(w->lineedit_source->toolTip(), QString());
        w->pushbutton_confirm->click();
        QVERIFY(w->isVisible());
        QCOMPARE(log.handler->lines(),
                 QStringList{QStringLiteral("WARNING:未找到系统 丙酮水 的数据")});
        QCOMPARE(host.table->item(0, 0), nullptr);
        w->close();
    }

    // ---------------------------------------------------------------- import form

    void import_form()
    {
        VleHost host;
        auto *w = open_importer(host);
        QVERIFY(w);
        auto &ui = *w->ui;
        QCOMPARE(w->objectName(), QStringLiteral("VLEImportWindow"));
        QCOMPARE(w->windowTitle(), QStringLiteral("通过Excel导入VLE"));
        QCOMPARE(w->minimumSize(), QSize(400, 200));
        QCOMPARE(w->maximumSize(), QSize(400, 200));
        QCOMPARE(w->windowModality(), Qt::ApplicationModal);
        QCOMPARE(QApplication::activeModalWidget(), w);
        QCOMPARE(w->centralWidget(), ui.centralwidget);
        QCOMPARE(ui.label_data_arrangement->text(), QStringLiteral("数据排列方式："));
        QCOMPARE(ui.pushbutton_upld_xlsx->text(), QStringLiteral("上传Excel文件"));
        QCOMPARE(ui.pushbutton_cancel->text(), QStringLiteral("取消"));
        // Each part of the form must be findable under its object name and be the very object the
        // ui struct points to. A renamed or duplicated name would make findChild() return null or
        // another object.
        for (QObject *o : std::initializer_list<QObject *>{
                 ui.centralwidget, ui.verticalLayout, ui.horizontalLayout,
                 ui.label_data_arrangement, ui.combobox_data_arrangement, ui.pushbutton_upld_xlsx,
                 ui.pushbutton_cancel})
            QCOMPARE(w->findChild<QObject *>(o->objectName()), o);
        QCOMPARE(ui.combobox_data_arrangement->objectName(),
                 QStringLiteral("combobox_data_arrangement"));

        QComboBox *box = ui.combobox_data_arrangement;
        QCOMPARE(vm_test::combo_items(box), QStringList({kVertical, kHorizontal}));
        QCOMPARE(box->currentIndex(), 0);
        QVERIFY(!box->isEditable());
        // The SVG text of an entry is stored in its UserRole data, which is where the delegate
        // gets the picture when it paints the drop-down.
        for (int i = 0; i < 2; ++i)
            QCOMPARE(box->itemData(i, Qt::UserRole).toString(),
                     vm::vle_import_ui::vle_svg_data().value(box->itemText(i)));
        QVERIFY(qobject_cast<vm::vle_import_ui::SvgDelegate *>(box->itemDelegate()));
        QCOMPARE(static_cast<vm::vle_import_ui::SvgDelegate *>(box->itemDelegate())->size, 90);

        // The form asks for the bold face through the same function, so the comparison holds
        // whichever family name the font file yields on this machine.
        const QString bold = vm::vle_import_ui::load_fonts(QStringLiteral("b"));
        for (QWidget *x : std::initializer_list<QWidget *>{
                 ui.label_data_arrangement, box, ui.pushbutton_upld_xlsx, ui.pushbutton_cancel}) {
            QCOMPARE(x->font().family(), bold);
            QCOMPARE(x->font().pointSize(), 9);
            QVERIFY(x->font().bold());
        }
        QCOMPARE(box->minimumSize(), QSize(200, 30));
        QCOMPARE(ui.pushbutton_upld_xlsx->minimumSize(), QSize(120, 40));
        QCOMPARE(ui.pushbutton_cancel->minimumSize(), QSize(120, 40));
        QCOMPARE(ui.label_data_arrangement->minimumSize(), QSize(0, 0));

        // Laid out: the arrangement row at the top left, the buttons centred below it.
        QApplication::processEvents();
        // The positions are valid only after the pending events have been handled, since the
        // layout assigns its geometry then.
        QCOMPARE(ui.label_data_arrangement->geometry().topLeft(), QPoint(20, 20));
        QVERIFY(box->geometry().left() > ui.label_data_arrangement->geometry().right());
        QVERIFY(box->geometry().right() <
                ui.centralwidget->width() - 20 - 40);  // free width to its right
        QVERIFY(ui.pushbutton_upld_xlsx->geometry().top() > box->geometry().bottom());
        QVERIFY(ui.pushbutton_upld_xlsx->geometry().right() <
                ui.pushbutton_cancel->geometry().left());
        const int left = ui.pushbutton_upld_xlsx->geometry().left();
        // QRect::right() is left + width - 1, so the extra 1 gives the true free width on the
        // right. An odd remainder cannot be split evenly, hence the tolerance of one pixel.
        const int right = ui.centralwidget->width() - ui.pushbutton_cancel->geometry().right() - 1;
        QVERIFY2(std::abs(left - right) <= 1,
                 qPrintable(QStringLiteral("%1 %2").arg(left).arg(right)));

        // Calling it twice shows that the texts are set and not appended, and that no entries or
        // titles change on a repeated translation.
        ui.retranslateUi(w);
        ui.retranslateUi(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("通过Excel导入VLE"));
        QCOMPARE(ui.pushbutton_cancel->text(), QStringLiteral("取消"));
        w->close();

        // setupUi() gives a window its own name only if it has none; one named beforehand keeps
        // its name.
        QMainWindow named;
        named.setObjectName(QStringLiteral("mine"));
        vm::vle_import_ui::Ui_VLEImportWindow form;
        form.setupUi(&named);
        QCOMPARE(named.objectName(), QStringLiteral("mine"));
    }

    void load_fonts_data()
    {
        // An empty face stands for "no font". The mode must be exactly one letter, r or b in
        // either case; " b" and "bold" give an empty family, since neither blanks are trimmed nor
        // first letters used.
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("face");
        QTest::newRow("r") << "r"
                           << "r";
        QTest::newRow("R") << "R"
                           << "r";
        QTest::newRow("b") << "b"
                           << "b";
        QTest::newRow("B") << "B"
                           << "b";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("other letter") << "x"
                                      << "";
        QTest::newRow("padded") << " b"
                                << "";
        QTest::newRow("word") << "bold"
                              << "";
    }
    void load_fonts()
    {
        QFETCH(QString, mode);
        QFETCH(QString, face);
        const QString got = vm::vle_import_ui::load_fonts(mode);
        QCOMPARE(got, face.isEmpty() ? QString() : vm::FontManager::get_font_family(face));
        // A non-empty family can be demanded only where the font file is present. The file is
        // looked up from the working directory set in initTestCase(), so without that step this
        // check would be skipped.
        if (!face.isEmpty() && QFile::exists(face == u"r" ? vm::FontManager::regular_file
                                                          : vm::FontManager::bold_file))
            QVERIFY(!got.isEmpty());
    }

    // ---------------------------------------------------------------- the import

    void import_data()
    {
        QTest::addColumn<QString>("arrangement");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("x");
        QTest::addColumn<QStringList>("y");
        QTest::addColumn<QString>("message");
        // Each case becomes a row under its tag. The order of the values must follow the columns
        // above, because QTest assigns them by position.
        for (const ImportCase &c : import_cases())
            QTest::newRow(c.tag) << c.arrangement << file_name(c.tag) << c.x << c.y << c.message;
    }
    void import()
    {
        QFETCH(QString, arrangement);
        QFETCH(QString, file);
        QFETCH(QStringList, x);
        QFETCH(QStringList, y);
        QFETCH(QString, message);
        VleHost host;
        // This cell shows what happened to the table: a good import must replace it, and a refused
        // one must leave the row exactly as it was recorded in before.
        host.table->setItem(0, 0, new QTableWidgetItem(QStringLiteral("typed")));
        const QStringList before = host.row_texts(0);
        auto *w = open_importer(host);
        w->ui->combobox_data_arrangement->setCurrentText(arrangement);
        // The dialog, message box and log captures must exist before the click, because the whole
        // import runs inside it. Created later, they would miss what it does and a real dialog
        // could open.
        vm_test::OpenDialog dialog;
        dialog.answer = dir + u'/' + file;
        vm_test::MessageBoxCapture boxes;
        vm_test::LogCapture log(QStringLiteral("moudule_fig"),
                                QStringLiteral("%(levelname)s:%(message)s"));
        w->ui->pushbutton_upld_xlsx->click();

        if (message.isEmpty()) {
            QCOMPARE(log.handler->lines(), QStringList());
            QCOMPARE(boxes.boxes.size(), 0);
            QVERIFY(!w->isVisible());
            // A successful import closes the window, and closing sets the arrangement back to
            // vertical. The horizontal cases therefore find another choice here than the one they
            // made.
            QCOMPARE(w->ui->combobox_data_arrangement->currentText(), kVertical);
            const int n = int(x.size());
            // The table is fitted to the data in both directions: a case with one point shrinks it
            // to two columns, the one with 1000 points widens it to 1001.
            QCOMPARE(host.table->columnCount(), n + 1);
            QCOMPARE(host.row_texts(0), x + QStringList{QString()});
            QCOMPARE(host.row_texts(1), y + QStringList{QString()});
            QCOMPARE(host.header_text(n), vm::int_text(n + 1));
            QCOMPARE(host.table->verticalHeaderItem(1)->text(), QStringLiteral("y(Vap.)"));
            QVERIFY(host.all_resize_to_contents());
        } else {
            const QString shown = QStringLiteral("处理Excel文件时出错: ") + message;
            // A refusal is logged twice, first with the bare message and then with the prefix that
            // the message box shows. A change to either text has to keep the two in step.
            QCOMPARE(log.handler->lines(), QStringList({"ERROR:" + message, "ERROR:" + shown}));
            QCOMPARE(boxes.boxes.size(), 1);
            QCOMPARE(boxes.boxes[0].parent, w);
            QCOMPARE(boxes.boxes[0].icon, QMessageBox::Warning);
            QCOMPARE(boxes.boxes[0].title, QStringLiteral("导入失败"));
            QCOMPARE(boxes.boxes[0].text, shown);
            // After a refusal the window stays open with its arrangement, so another file can be
            // chosen at once. This is the opposite of the reset that follows a success.
            QVERIFY(w->isVisible());
            QCOMPARE(w->ui->combobox_data_arrangement->currentText(), arrangement);
            QCOMPARE(host.row_texts(0), before);
            w->close();
        }
    }

    void import_cancelled()
    {
        VleHost host;
        host.table->setItem(0, 0, new QTableWidgetItem(QStringLiteral("typed")));
        auto *w = open_importer(host);
        w->ui->combobox_data_arrangement->setCurrentText(kHorizontal);
        // The horizontal arrangement chosen above makes a reset visible: a cancelled file choice
        // must leave it alone, unlike closing the window.
        vm_test::OpenDialog dialog;  // answers "" like a cancel
        vm_test::MessageBoxCapture boxes;
        vm_test::LogCapture log(QStringLiteral("moudule_fig"));
        w->ui->pushbutton_upld_xlsx->click();
        QCOMPARE(dialog.asked.size(), 1);
        QCOMPARE(dialog.asked[0].parent, w);
        QCOMPARE(dialog.asked[0].caption, QStringLiteral("选择Excel文件"));
        QCOMPARE(dialog.asked[0].path, vm::dialogs::start_path(QString()));  // no name proposed
        QCOMPARE(dialog.asked[0].filter, QStringLiteral("Excel文件 (*.xlsx)"));
        QVERIFY(w->isVisible());
        QCOMPARE(w->ui->combobox_data_arrangement->currentText(), kHorizontal);
        // A cancel is not an error, so it leaves neither a log line nor a message box, and the
        // typed cell survives.
        QCOMPARE(log.handler->lines(), QStringList());
        QCOMPARE(boxes.boxes.size(), 0);
        QCOMPARE(host.table->item(0, 0)->text(), QStringLiteral("typed"));
        w->close();
    }

    // A window whose parent holds no table: both lines, the box, and the window closes.
    void transfer_without_table()
    {
        VLEImportWindow w;
        // The workbook is one that imports well elsewhere, so the failure comes from the transfer
        // and not from reading. The window is shown first, which gives the visibility check at the
        // end its meaning.
        w.show();
        vm_test::OpenDialog dialog;
        dialog.answer = dir + u'/' + file_name("vertical points under headers");
        vm_test::MessageBoxCapture boxes;
        vm_test::LogCapture log(QStringLiteral("moudule_fig"),
                                QStringLiteral("%(levelname)s:%(message)s"));
        w.ui->pushbutton_upld_xlsx->click();
        const QString line =
            QStringLiteral("设置数据到tableWidget时出错: 未找到主窗口的tableWidget");
        QCOMPARE(log.handler->lines(),
                 QStringList({"ERROR:未找到主窗口的tableWidget", "ERROR:" + line}));
        // One box for two log lines: the first line is the cause, the second the same cause with
        // the prefix that the user sees.
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes[0].title, QStringLiteral("导入失败"));
        QCOMPARE(boxes.boxes[0].text, line);
        QVERIFY(!w.isVisible());
    }

    void closing_resets_arrangement()
    {
        VleHost host;
        auto *w = open_importer(host);
        // The window translates the shown text into a fixed English word, so the reading code does
        // not depend on the label in the box.
        QCOMPARE(w->get_data_arrangement(), QStringLiteral("vertical"));
        // The cancel button and close() must have the same effect. Both are run through the same
        // steps on one window, so the second pass also starts from a window that was already
        // closed and opened again.
        const auto close_by = {std::function<void()>([w] { w->ui->pushbutton_cancel->click(); }),
                               std::function<void()>([w] { w->close(); })};
        for (const auto &close : close_by) {
            w->ui->combobox_data_arrangement->setCurrentText(kHorizontal);
            QCOMPARE(w->get_data_arrangement(), QStringLiteral("horizontal"));
            close();
            QVERIFY(!w->isVisible());
            QCOMPARE(open_importer(host), w);
            QCOMPARE(w->ui->combobox_data_arrangement->currentText(), kVertical);
        }
        // Three openings must have left a single window among the host's children.
        QCOMPARE(host.findChildren<VLEImportWindow *>().size(), 1);
        w->close();
    }

    // ---------------------------------------------------------------- delegate and pictures

    void delegate_paint_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("picture");
        QTest::addColumn<QRect>("picture_rect");
        QTest::addColumn<int>("text_left");
        // The picture starts 5 pixels inside the entry, at (10 + 5, 20 + 5) = (15, 25), and the
        // vertical one fills 120 - 2 * 5 = 110 in height. The text starts at 10 + 90 = 100 for
        // vertical and at 10 + 130 = 140 for horizontal. A text_left of -1 means that no text may
        // be drawn.
        QTest::addColumn<QSize>("size");
        // The entry's rectangle starts at (10, 20).
        QTest::newRow("vertical") << kVertical << true << QRect(15, 25, 60, 110) << 100
                                  << QSize(180, 120);
        QTest::newRow("horizontal")
            << kHorizontal << true << QRect(15, 25, 130, 65) << 140 << QSize(220, 120);
        // An unknown text is laid out like the vertical entry. The rows without a picture keep the
        // size and text position of their arrangement, so the layout depends on the text and not
        // on whether there is a picture.
        QTest::newRow("other text")
            << QStringLiteral("其他") << true << QRect(15, 25, 60, 110) << 100 << QSize(180, 120);
        QTest::newRow("no text") << QString() << true << QRect(15, 25, 60, 110) << -1
                                 << QSize(180, 120);
        QTest::newRow("no picture") << kVertical << false << QRect() << 100 << QSize(180, 120);
        QTest::newRow("horizontal, no picture")
            << kHorizontal << false << QRect() << 140 << QSize(220, 120);
    }
    void delegate_paint()
    {
        QFETCH(QString, text);
        QFETCH(bool, picture);
        QFETCH(QRect, picture_rect);
        QFETCH(int, text_left);
        QFETCH(QSize, size);
        QStandardItemModel model;
        auto *item = new QStandardItem;
        // For the "no text" row the display role stays unset, so the delegate meets a missing
        // value and not an empty string.
        if (!text.isEmpty())
            item->setData(text, Qt::DisplayRole);
        if (picture)
            item->setData(QString::fromLatin1(kRedPicture), Qt::UserRole);
        model.appendRow(item);
        const QModelIndex index = model.index(0, 0);

        vm::vle_import_ui::SvgDelegate delegate(90, nullptr, &vm::vle_import_ui::arrangement_entry);
        QStyleOptionViewItem option;
        // The delegate paints into a rectangle of the size it asked for, as a view would give it.
        // A wrong size hint is reported by the next check before any pixel is compared.
        option.rect = QRect(QPoint(10, 20), delegate.sizeHint(option, index));
        QCOMPARE(option.rect.size(), size);
        QImage img(300, 160, QImage::Format_RGB32);
        img.fill(Qt::white);
        {
            // The braces end the painter's life before the image is read, so all drawing is
            // finished by then.
            QPainter p(&img);
            p.setPen(Qt::black);
            delegate.paint(&p, option, index);
        }
        QCOMPARE(pixels(img, red), picture_rect);
        const QRect ink = pixels(img, dark);
        if (text_left < 0) {
            QVERIFY(ink.isNull());
            return;
        }
        // Glyphs seldom begin right at their origin, so the first dark pixel may lie up to 4
        // pixels further right, but not further left.
        QVERIFY2(ink.left() >= text_left && ink.left() <= text_left + 4,
                 qPrintable(QString::number(ink.left())));
        // The text must be centred vertically on the entry: a rectangle from 20 to 139 has its
        // centre at 79, and the ink may be off by 4 because glyph shapes are not symmetric.
        QVERIFY2(std::abs(ink.center().y() - option.rect.center().y()) <= 4,
                 qPrintable(QString::number(ink.center().y())));
    }

    void pictures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::newRow("vertical") << kVertical << QSize(140, 500);
        QTest::newRow("horizontal") << kHorizontal << QSize(500, 140);
    }
    void pictures()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        const QString svg = vm::vle_import_ui::vle_svg_data().value(name);
        // The picture must start without an XML declaration; the remaining checks need it to be an
        // SVG that Qt can load.
        QVERIFY(!svg.startsWith(QStringLiteral("<?xml")));
        QSvgRenderer renderer(svg.toUtf8());
        QVERIFY(renderer.isValid());
        QCOMPARE(renderer.defaultSize(), size);
        // The view box equals the default size and starts at zero, so one unit in the drawing is
        // one pixel at natural size.
        QCOMPARE(renderer.viewBoxF(), QRectF(QPointF(0, 0), QSizeF(size)));
        QVERIFY(renderer.elementExists(QStringLiteral("data-rows")));
        // 18 drawing elements: background, two header cells, two letters, twelve point
        // cells in the group, the frame.
        QXmlStreamReader xml(svg);
        QStringList order;
        int in_group = 0;
        while (!xml.atEnd()) {
            const auto t = xml.readNext();
            // Both the start and the end tag of a group come through here: the start sets the
            // flag, the end clears it. A plain flag is enough as long as groups are not nested.
            if (xml.name() == u"g")
                in_group = t == QXmlStreamReader::StartElement;
            else if (t == QXmlStreamReader::StartElement &&
                     (xml.name() == u"rect" || xml.name() == u"text"))
                order << (in_group ? QStringLiteral("cell") : xml.name().toString());
        }
        // The reader also reports its end after a parse error, so without this check a broken
        // picture could pass for a short one. The order matters because later SVG elements are
        // painted over earlier ones: the background must come first and the frame last.
        QVERIFY(!xml.hasError());
        QCOMPARE(order, QStringList({"rect", "rect", "rect", "text", "text"}) +
                            repeated("cell", 12) + QStringList{QStringLiteral("rect")});
    }
};

// The macro supplies main(). The include after it is needed because the class with Q_OBJECT is
// defined in a source file, so its generated code has to be compiled here.
QTEST_MAIN(TestTab4VleWindows)
#include "test_tab4_vle_windows.moc"
