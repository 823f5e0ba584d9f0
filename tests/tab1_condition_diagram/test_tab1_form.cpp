// Contract of the tab-1 input form: what the controller, the check and the drawing job
// look up on it, its start states, item lists and texts, and how it lays out.
#include <QtTest>
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStatusBar>
#include <QSvgWidget>
#include <QTabWidget>
#include <QTranslator>

#include <memory>

#include "tab1_condition_diagram/tab1_form.h"
#include "widgets/resources_manager.h"
#include "support/widget_text.h"

namespace {

// The opening and closing markup are compared as exact text, so a change of spacing or font size
// in the form's tool tips has to be repeated here.
const QString kTipOpen = QStringLiteral(
    "<html><head/><body><p><span style=\" font-family:'Source Han Sans SC','sans-serif'; "
    "font-size:8pt;\">");
const QString kTipClose = QStringLiteral("</span></p></body></html>");

// Lets the test tables hold just the inner text of a tool tip; the full string is put together at
// the comparison.
QString rich(const QString &inner) { return kTipOpen + inner + kTipClose; }

// Records every lookup the form makes; answers one chosen text with a marker.
class RecordingTranslator : public QTranslator {
public:
    // Filled in step, so the same index in both lists belongs to one lookup. Whoever removes an
    // entry from one has to remove it from the other.
    QStringList contexts, sources;
    // The source text to be answered with a marked version; while it is empty, nothing is
    // translated.
    QString hit;
    // A QTranslator without loaded data counts as empty by default. This one has no file behind it
    // and therefore has to say that it holds content.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        // translate() is const in QTranslator, so recording the call needs the constness cast
        // away.
        auto *self = const_cast<RecordingTranslator *>(this);
        self->contexts << QString::fromUtf8(context);
        self->sources << QString::fromUtf8(source);
        if (!hit.isEmpty() && hit == QString::fromUtf8(source))
            return QStringLiteral("«") + hit + QStringLiteral("»");
        // A null string tells Qt that there is no translation here, and the source text is used in
        // its place.
        return {};
    }
};

// What the program does before any form exists: its fonts and an icon theme offscreen.
void prepare_environment()
{
    for (const char *f : {"SourceHanSansSC-Regular.otf", "SourceHanSansSC-Bold.otf"}) {
        // A font file that is not in the run folder is passed over without an error; the font
        // tests compare the requested family names, not the loaded files.
        const QString path = QStringLiteral(VELMORA_RUN_DIR "/fonts/") + QLatin1String(f);
        if (QFile::exists(path))
            QFontDatabase::addApplicationFont(path);
    }
    vm::setup_icon_theme();
}

QStringList nozzle_names()
{
    // Seven names per nozzle, 35 in all. For k = 1 they run from "label_tubeN1" through
    // "comboBox_tubeN1_fllx" to "lineEdit_tubeN1_Th".
    QStringList n;
    for (int k = 1; k <= 5; ++k) {
        const QString r = QStringLiteral("tubeN%1").arg(k);
        n << "label_" + r << "comboBox_" + r + "_fllx"
          << "comboBox_" + r + "_PN"
          << "comboBox_" + r + "_mfmlx"
          << "comboBox_" + r + "_DN"
          << "lineEdit_" + r + "_DO"
          << "lineEdit_" + r + "_Th";
    }
    return n;
}

// Both ends are included when the step lands on the upper one: 400 to 5000 by 100 gives 47 items.
// A step that misses the upper end stops below it.
QStringList range_items(int from, int to, int step)
{
    QStringList l;
    for (int v = from; v <= to; v += step)
        l << QString::fromLatin1(QByteArray::number(v));
    return l;
}

}  // namespace

// Most tests read one form that initTestCase builds once, and Qt Test runs the slots in the order
// declared. A test that changes the shared window or a widget therefore has to put it back for
// those after it. The translation and window name tests build forms of their own.
class TestTab1Form : public QObject {
    Q_OBJECT
    QMainWindow *window = nullptr;
    std::unique_ptr<vm::tab1::Tab1Form> ui;

    // Finds a widget by object name and type below the central widget. It gives null when either
    // does not match, and callers use the result directly, so a wrong name ends in a crash and not
    // in a failed check.
    template <class T> T *w(const char *name) const
    {
        return ui->centralwidget->findChild<T *>(QLatin1String(name));
    }

private slots:
    void initTestCase();
    void cleanupTestCase();

    void objectNames_data();
    void objectNames();
    void combos_data();
    void combos();
    void comboInvariants();
    void widgetKinds();
    void startStates_data();
    void startStates();
    void spinBoxes_data();
    void spinBoxes();
    void texts_data();
    void texts();
    void toolTips_data();
    void toolTips();
    void toolTipWrapper();
    void pages();
    void fonts();
    void sizes();
    void layoutFollowsWindow();
    void translationContextAndOrder();
    void namedWindowKeepsName();
    void screenshots();
};

void TestTab1Form::initTestCase()
{
    // The icon theme has to be in place before setupUi, because the icons are looked at later by
    // their theme names.
    prepare_environment();
    window = new QMainWindow;
    ui = std::make_unique<vm::tab1::Tab1Form>();
    // Checked before setupUi, so it holds for a freshly constructed form. A failure in
    // initTestCase keeps Qt Test from running the other tests.
    QVERIFY(ui->job.progress_dialog.isNull());
    ui->setupUi(window);
}

// Deleting the window also deletes the central widget and what lies below it, through Qt's parent
// ownership. The pointers in the form dangle from then on, so no test may use them after this.
void TestTab1Form::cleanupTestCase() { delete window; }

// Every object name that other code looks up is found exactly once under centralwidget,
// with its class.
void TestTab1Form::objectNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("cls");
    // Derives the expected class from the name's prefix, so "spinBox_NP" has to be a QSpinBox. A
    // name with none of these prefixes would get an empty class and fail in objectNames.
    auto add = [](const QStringList &names) {
        for (const QString &n : names) {
            QString cls;
            if (n.startsWith("label"))
                cls = "QLabel";
            else if (n.startsWith("comboBox"))
                cls = "QComboBox";
            else if (n.startsWith("lineEdit"))
                cls = "QLineEdit";
            else if (n.startsWith("pushButton"))
                cls = "QPushButton";
            else if (n.startsWith("checkBox"))
                cls = "QCheckBox";
            else if (n.startsWith("radioButton"))
                cls = "QRadioButton";
            else if (n.startsWith("spinBox"))
                cls = "QSpinBox";
            else if (n.startsWith("groupBox"))
                cls = "QGroupBox";
            QTest::newRow(qPrintable(n)) << n << cls;
        }
    };
    add(nozzle_names());
    add({"comboBox_24", "comboBox_25", "comboBox_26", "comboBox_27", "comboBox_28",
         "pushButton_how_tube", "label", "groupBox_12"});
    add({"comboBox_D",
         "lineEdit_HT_1",
         "lineEdit_HT_2",
         "spinBox_NP",
         "lineEdit_HD",
         "lineEdit_HB",
         "lineEdit_H2",
         "spinBox_NF",
         "comboBox_HF",
         "checkBox_sta_FT",
         "lineEdit_H1",
         "lineEdit_h1",
         "radioButton_manhole",
         "radioButton_handhole",
         "comboBox_DR",
         "checkBox_RKSK_NUMFBU",
         "spinBox_NR",
         "lineEdit_RK_FBU",
         "comboBox_HR",
         "pushButton_how_set_kfbb",
         "groupBox",
         "groupBox_2",
         "groupBox_3",
         "groupBox_5"});
    add({"groupBox_ylzzcc",     "groupBox_tblx",       "lineEdit_Wd1",
         "lineEdit_Wd2",        "lineEdit_lw1",        "lineEdit_lw2",
         "lineEdit_hw1",        "lineEdit_hw2",        "lineEdit_h01",
         "lineEdit_h02",        "checkBox_IF_Wdsame",  "checkBox_IF_lwsame",
         "checkBox_IF_no_tbcc", "comboBox_yiliushu",   "radioButton_base_wd",
         "radioButton_base_lw", "comboBox_jyglx",      "comboBox_syplx",
         "checkBox_IF_jky",     "pushButton_how_taban"});
    add({"groupBox_13", "checkBox_IF_noDZ", "checkBox_IF_autoDZ", "comboBox_DZ_useT",
         "comboBox_DZ_W", "comboBox_DZ_S", "comboBox_29", "comboBox_30", "label_DZ_useT",
         "label_DZ_W", "label_DZ_S", "label_2", "groupBox_14", "comboBox_anchor_bolt_spec"});
    add({"checkBox_IF_no_th", "groupBox_6", "lineEdit_cylinder_th", "lineEdit_head_th1",
         "lineEdit_head_th2", "lineEdit_skirt_th", "checkBox_IF_Thsame"});
    add({"groupBox_15", "comboBox_sheetsize", "groupBox_11", "label_H", "lineEdit_H", "comboBox_21",
         "pushButton_how_H", "pushButton_check", "pushButton_draw", "pushButton_opendrawpic",
         "pushButton_clean_input", "pushButton_exit", "groupBox_9"});
    // These two are named like labels but are SVG widgets, so the prefix rule would expect the
    // wrong class and they get rows of their own. The same goes for the rows below, whose prefixes
    // the rule does not know.
    QTest::newRow("label_tbsvg") << QString("label_tbsvg") << QString("QSvgWidget");
    QTest::newRow("label_jygsvg") << QString("label_jygsvg") << QString("QSvgWidget");
    QTest::newRow("board") << QString("plainTextEdit_messageboard") << QString("QPlainTextEdit");
    QTest::newRow("tabWidget") << QString("tabWidget") << QString("QTabWidget");
    QTest::newRow("scrollArea") << QString("scrollArea") << QString("QScrollArea");
    for (int i = 1; i <= 6; ++i)
        QTest::newRow(qPrintable(QString("tab_%1").arg(i)))
            << QString("tab_%1").arg(i) << QString("QWidget");
}

void TestTab1Form::objectNames()
{
    QFETCH(QString, name);
    QFETCH(QString, cls);
    // Searching for all matches and not just the first makes a duplicate name fail as well as a
    // missing one.
    const auto found = ui->centralwidget->findChildren<QWidget *>(name);
    QCOMPARE(found.size(), 1);
    // This check is here for its message, which names the class found. The next one is stricter: a
    // subclass passes inherits() but fails the comparison of class names.
    QVERIFY2(found[0]->inherits(cls.toLatin1()), found[0]->metaObject()->className());
    QCOMPARE(QString::fromLatin1(found[0]->metaObject()->className()), cls);
}

// Item count, first, last and a sample per combo box; all at index 0, none editable.
void TestTab1Form::combos_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("items");  // full list where it matters, else spot checks
    // 29 sizes, shared by the five nozzles; index 13 is "250", which comboInvariants checks once
    // more.
    const QStringList dn = {"10",   "15",   "20",   "25",   "32",  "40",  "50",  "65",
                            "80",   "100",  "125",  "150",  "200", "250", "300", "350",
                            "400",  "450",  "500",  "600",  "700", "800", "900", "1000",
                            "1200", "1400", "1600", "1800", "2000"};
    // The value of an item follows from its index: 400 + 100 * index, so index 20 is 2400.
    QTest::newRow("D") << "comboBox_D" << range_items(400, 5000, 100);
    QTest::newRow("HF") << "comboBox_HF" << range_items(400, 2000, 50);
    QTest::newRow("HR") << "comboBox_HR" << range_items(300, 2000, 50);
    QTest::newRow("DR") << "comboBox_DR" << QStringList{"450", "500", "600"};
    // Four boxes per nozzle with 2, 5, 2 and 29 items, or 190 items over the five nozzles.
    for (int k = 1; k <= 5; ++k) {
        const QString r = QStringLiteral("comboBox_tubeN%1_").arg(k);
        QTest::newRow(qPrintable(r + "fllx")) << r + "fllx" << QStringList{"PL", "SO"};
        QTest::newRow(qPrintable(r + "PN"))
            << r + "PN" << QStringList{"2.5", "6", "10", "16", "25"};
        QTest::newRow(qPrintable(r + "mfmlx")) << r + "mfmlx" << QStringList{"FF", "RF"};
        QTest::newRow(qPrintable(r + "DN")) << r + "DN" << dn;
    }
    QTest::newRow("yiliushu") << "comboBox_yiliushu" << QStringList{"单"};
    QTest::newRow("jyglx") << "comboBox_jyglx" << QStringList{"弓形"};
    QTest::newRow("syplx") << "comboBox_syplx" << QStringList{"平形", "凹形"};
    QTest::newRow("DZ_useT") << "comboBox_DZ_useT" << QStringList{QString::fromUtf8(">-20\u2103")};
    QTest::newRow("DZ_W") << "comboBox_DZ_W" << QStringList{"500", "1000"};
    // The step changes from 100 to 200 after 1600. The second range starts at 1800, so that 1600
    // is not listed twice: nine items come from the first part and seventeen from the second.
    QTest::newRow("DZ_S") << "comboBox_DZ_S"
                          << range_items(800, 1600, 100) + range_items(1800, 5000, 200);
    QTest::newRow("anchor") << "comboBox_anchor_bolt_spec"
                            << QStringList{"M24X3",   "M27X3", "M30X3.5", "M36X4",
                                           "M42X4.5", "M48X5", "M56X5.5", "M64X6",
                                           "M72X6",   "M76X6", "M80X6",   "M90X6"};
    QTest::newRow("sheet") << "comboBox_sheetsize" << QStringList{"A1", "A2", "A3"};
    QTest::newRow("kg") << "comboBox_29" << QStringList{"kg"};
    // The thirty unit boxes with "mm" as their single item. Number 29 is missing from the list
    // because it shows "kg" and has its own row above.
    for (int n : {5,  6,  7,  8,  9,  10, 11, 12, 13, 15, 16, 17, 18, 21, 22,
                  23, 24, 25, 26, 27, 28, 30, 33, 34, 35, 36, 37, 38, 39, 40}) {
        const QString name = QStringLiteral("comboBox_%1").arg(n);
        QTest::newRow(qPrintable(name)) << name << QStringList{"mm"};
    }
}

void TestTab1Form::combos()
{
    QFETCH(QString, name);
    QFETCH(QStringList, items);
    auto *c = ui->centralwidget->findChild<QComboBox *>(name);
    QVERIFY(c);
    const QStringList got = vm_test::combo_items(c);
    // The whole list is compared with its order, so an inserted item fails here even if the first
    // one still fits.
    QCOMPARE(got, items);
    QCOMPARE(c->currentIndex(), 0);
    QCOMPARE(c->currentText(), items.first());
    QVERIFY(!c->isEditable());
}

void TestTab1Form::comboInvariants()
{
    // Totals over all boxes catch a combo box that has no row in combos_data. The rows there add
    // up to the same figures: 63 boxes and 387 items, of which 190 belong to the nozzles.
    const auto boxes = ui->centralwidget->findChildren<QComboBox *>();
    int items = 0;
    for (auto *c : boxes)
        items += c->count();
    QCOMPARE(boxes.size(), 63);
    QCOMPARE(items, 387);
    // Spot checks the design calls out.
    QCOMPARE(w<QComboBox>("comboBox_D")->itemText(20), QString("2400"));
    // 400 + 40 * 100 = 4400.
    QCOMPARE(w<QComboBox>("comboBox_D")->itemText(40), QString("4400"));
    // Indexes 8 and 9 lie on either side of the change of step, where a wrong range would show
    // first.
    QCOMPARE(w<QComboBox>("comboBox_DZ_S")->itemText(8), QString("1600"));
    QCOMPARE(w<QComboBox>("comboBox_DZ_S")->itemText(9), QString("1800"));
    QCOMPARE(w<QComboBox>("comboBox_tubeN3_DN")->itemText(13), QString("250"));
}

// The form's named widgets by class (Qt's own inner widgets, named "qt_...", left out).
void TestTab1Form::widgetKinds()
{
    // Counts by exact class name, so a widget swapped for a subclass moves to another key and
    // fails the comparison. Widgets without a name are left out.
    QMap<QString, int> kinds;
    for (QWidget *x : ui->centralwidget->findChildren<QWidget *>()) {
        const QString n = x->objectName();
        if (!n.isEmpty() && !n.startsWith(QLatin1String("qt_")) &&
            !x->parentWidget()->inherits("QTabBar"))  // its scroll buttons
            ++kinds[QString::fromLatin1(x->metaObject()->className())];
    }
    const QMap<QString, int> expected = {
        {"QComboBox", 63}, {"QLabel", 57},     {"QLineEdit", 31},   {"QGroupBox", 13},
        {"QCheckBox", 10}, {"QPushButton", 9}, {"QRadioButton", 4}, {"QSpinBox", 3},
        {"QSvgWidget", 2}, {"QTabWidget", 1},  {"QScrollArea", 1},  {"QPlainTextEdit", 1},
        {"QWidget", 15}};  // six pages, eight layout widgets, the scrolled content
    QCOMPARE(kinds, expected);
}

// Enabled, checked and read-only states at the end of setupUi.
void TestTab1Form::startStates_data()
{
    QTest::addColumn<QString>("name");
    // Kept as bytes because QObject::property() takes a plain character string.
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<bool>("expected");
    // The rows describe one consistent state. With radioButton_base_wd checked, the Wd fields are
    // enabled and the lw fields with their check box are not. With checkBox_IF_Thsame checked,
    // just the cylinder thickness can be typed and the head and skirt fields are disabled.
    const QList<std::tuple<const char *, const char *, bool>> rows = {
        {"checkBox_sta_FT", "checked", true},
        {"checkBox_RKSK_NUMFBU", "checked", false},
        {"radioButton_manhole", "checked", true},
        {"radioButton_handhole", "checked", false},
        {"lineEdit_H1", "frame", false},
        {"lineEdit_H1", "readOnly", false},
        {"radioButton_base_wd", "checked", true},
        {"radioButton_base_lw", "checked", false},
        {"lineEdit_lw1", "enabled", false},
        {"lineEdit_lw2", "enabled", false},
        {"checkBox_IF_lwsame", "enabled", false},
        {"checkBox_IF_lwsame", "checked", false},
        {"lineEdit_Wd1", "enabled", true},
        {"lineEdit_Wd2", "enabled", true},
        {"checkBox_IF_Wdsame", "enabled", true},
        {"checkBox_IF_Wdsame", "checked", false},
        {"lineEdit_hw1", "enabled", true},
        {"lineEdit_h02", "enabled", true},
        {"checkBox_IF_jky", "checked", true},
        {"checkBox_IF_no_tbcc", "checked", false},
        {"groupBox_ylzzcc", "enabled", true},
        {"groupBox_tblx", "enabled", true},
        {"checkBox_IF_noDZ", "checked", false},
        {"checkBox_IF_autoDZ", "checked", true},
        {"comboBox_DZ_W", "enabled", true},
        {"comboBox_DZ_S", "enabled", true},
        {"checkBox_IF_no_th", "checked", false},
        {"checkBox_IF_Thsame", "checked", true},
        {"checkBox_IF_Thsame", "enabled", true},
        {"groupBox_6", "enabled", true},
        {"lineEdit_cylinder_th", "enabled", true},
        {"lineEdit_head_th1", "enabled", false},
        {"lineEdit_head_th2", "enabled", false},
        {"lineEdit_skirt_th", "enabled", false},
        {"lineEdit_H", "readOnly", true},
        {"lineEdit_H", "enabled", true},
        {"plainTextEdit_messageboard", "readOnly", true},
        {"lineEdit_tubeN1_DO", "readOnly", false},
        {"lineEdit_tubeN5_Th", "enabled", true},
        {"pushButton_check", "enabled", true},
        {"pushButton_exit", "enabled", true},
        {"comboBox_sheetsize", "enabled", true},
    };
    // Rows are named like "lineEdit_H1.frame", since the same widget appears with more than one
    // property.
    for (const auto &[n, p, v] : rows)
        QTest::newRow(qPrintable(QStringLiteral("%1.%2").arg(n, p))) << n << QByteArray(p) << v;
}

void TestTab1Form::startStates()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, property);
    QFETCH(bool, expected);
    QWidget *x = ui->centralwidget->findChild<QWidget *>(name);
    QVERIFY(x);
    const QVariant v = x->property(property);
    // A misspelled property gives an invalid variant, which would turn into false and quietly pass
    // the rows that expect false.
    QVERIFY(v.isValid());
    QCOMPARE(v.toBool(), expected);
}

void TestTab1Form::spinBoxes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("value");
    // The rows hold just the start values; range and step are the same for the three boxes and are
    // checked in the test itself.
    QTest::newRow("NP") << "spinBox_NP" << 20;
    QTest::newRow("NF") << "spinBox_NF" << 10;
    QTest::newRow("NR") << "spinBox_NR" << 3;
}

void TestTab1Form::spinBoxes()
{
    QFETCH(QString, name);
    QFETCH(int, value);
    auto *s = ui->centralwidget->findChild<QSpinBox *>(name);
    QVERIFY(s);
    QCOMPARE(s->minimum(), 0);
    QCOMPARE(s->maximum(), 200);
    QCOMPARE(s->singleStep(), 1);
    QCOMPARE(s->value(), value);
    s->setValue(250);  // clamped
    QCOMPARE(s->value(), 200);
    // The form is shared, so the start value is put back for the tests that follow.
    s->setValue(value);
}

// A sample of exact captions, titles and placeholders per page; characters that look alike
// (full-width "？", "，", "：", "Ⅰ", "℃") are spelled out as code points.
void TestTab1Form::texts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    // An empty name stands for the window itself, whose title is not found below the central
    // widget.
    QTest::newRow("window") << QString() << QString("MainWindow");
    // page 0
    QTest::newRow("groupBox") << "groupBox"
                              << "主要尺寸";
    QTest::newRow("label_HT") << "label_HT"
                              << "精馏段板间距HT1";
    QTest::newRow("label_NP") << "label_NP"
                              << "实际塔板数NP";
    QTest::newRow("groupBox_2") << "groupBox_2"
                                << "进料板(仅支持1个进料口)";
    QTest::newRow("checkBox_sta_FT") << "checkBox_sta_FT"
                                     << "标准椭圆封头";
    // Rows starting with "ph" are line edits, where the expected text is the placeholder and not
    // an entered value.
    QTest::newRow("ph H1") << "lineEdit_H1"
                           << "125";
    QTest::newRow("ph h1") << "lineEdit_h1"
                           << "25";
    QTest::newRow("ph HT1") << "lineEdit_HT_1"
                            << "";
    QTest::newRow("label_HR") << "label_HR"
                              << "设孔处板间距HR";
    QTest::newRow("auto holes") << "checkBox_RKSK_NUMFBU"
                                << "自动计算孔数并分配位置";
    QTest::newRow("how kfbb") << "pushButton_how_set_kfbb" << QString(QChar(0xFF1F));
    QTest::newRow("ph RK_FBU") << "lineEdit_RK_FBU"
                               << QString("如") + QChar(0xFF1A) + "3,10,17(与NR一致)";
    QTest::newRow("manhole") << "radioButton_manhole"
                             << "人孔";
    // page 1
    QTest::newRow("groupBox_12") << "groupBox_12"
                                 << "主要接管法兰";
    // The two leading spaces are part of the caption, and the comparison is exact.
    QTest::newRow("label_9") << "label_9"
                             << "  接管名称";
    // Empty captions are listed too, so that a text appearing where none belongs is noticed.
    QTest::newRow("label_17") << "label_17"
                              << "";
    QTest::newRow("N1") << "label_tubeN1"
                        << "塔釜出料接管N1";
    QTest::newRow("N4") << "label_tubeN4"
                        << "塔顶蒸汽出口N4";
    QTest::newRow("N5") << "label_tubeN5"
                        << "塔釜蒸汽接管N5";
    QTest::newRow("note") << "label"
                          << QString("法兰数据摘自GB/T9124.1-2019 系列") + QChar(0x2160) +
                                 QChar(0xFF0C) + "接管规格摘自HG/T20553-2011";
    // page 2
    QTest::newRow("ylzzcc") << "groupBox_ylzzcc"
                            << "";
    QTest::newRow("label_h0") << "label_h0"
                              << "降液管底隙高h0";
    QTest::newRow("label_Wd2") << "label_Wd2"
                               << "提馏段";
    QTest::newRow("lwsame") << "checkBox_IF_lwsame"
                            << "两段一致";
    QTest::newRow("no_tbcc") << "checkBox_IF_no_tbcc"
                             << "不指定塔板尺寸";
    QTest::newRow("tblx") << "groupBox_tblx"
                          << "类型";
    QTest::newRow("base_lw") << "radioButton_base_lw"
                             << "lw";
    QTest::newRow("taban") << "pushButton_how_taban" << QString(QChar(0xFF1F));
    // page 3
    QTest::newRow("groupBox_13") << "groupBox_13"
                                 << "吊柱";
    QTest::newRow("label_DZ_S") << "label_DZ_S"
                                << "悬臂长S";
    QTest::newRow("label_2") << "label_2"
                             << "吊柱数据摘自HG/T21639-2005";
    QTest::newRow("anchor label") << "label_anchor_bolt"
                                  << "地脚螺栓规格";
    // page 4
    QTest::newRow("no_th") << "checkBox_IF_no_th"
                           << "不体现壁厚";
    QTest::newRow("label_HD_2") << "label_HD_2"
                                << "裙座壁厚";
    QTest::newRow("Thsame") << "checkBox_IF_Thsame"
                            << "与塔体壁厚一致";
    QTest::newRow("ph skirt") << "lineEdit_skirt_th"
                              << "";
    // page 5, panel, board
    QTest::newRow("label_15") << "label_15"
                              << "图幅";
    QTest::newRow("groupBox_11") << "groupBox_11"
                                 << "操作面板";
    QTest::newRow("label_H") << "label_H"
                             << "塔总高H";
    QTest::newRow("how H") << "pushButton_how_H" << QString(QChar(0xFF1F));
    QTest::newRow("check") << "pushButton_check"
                           << "检查数据";
    QTest::newRow("draw") << "pushButton_draw"
                          << "绘制cad";
    QTest::newRow("open") << "pushButton_opendrawpic"
                          << "查看结果";
    QTest::newRow("clean") << "pushButton_clean_input"
                           << "清空输入";
    QTest::newRow("exit") << "pushButton_exit"
                          << "退出";
    QTest::newRow("groupBox_9") << "groupBox_9"
                                << "消息面板";
    QTest::newRow("board") << "plainTextEdit_messageboard"
                           << "运行中的问题将在此显示";
}

void TestTab1Form::texts()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    // The window's title is read directly; the lookup below covers descendants of the central
    // widget and would not find the window.
    if (name.isEmpty()) {
        QCOMPARE(window->windowTitle(), text);
        return;
    }
    QWidget *x = ui->centralwidget->findChild<QWidget *>(name);
    QVERIFY(x);
    // The table mixes labels, buttons, group boxes, line edits and the message board, so one
    // helper has to yield the text for the different kinds.
    const QString got = vm_test::shown_text(x);
    QCOMPARE(got, text);
}

// Inner texts of the rich tool tips, and tool tips that must stay empty.
void TestTab1Form::toolTips_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("inner");  // empty: no tool tip at all
    // The full-width comma, written as a code point because it is easily taken for the ASCII one.
    const QChar c(0xFF0C);
    QTest::newRow("NP") << "spinBox_NP"
                        << QString("实际塔板数") + c + "不包括冷凝器" + QChar(0x3001) + "再沸器";
    QTest::newRow("HD") << "lineEdit_HD"
                        << "第一块板到上封头下切线的距离";
    QTest::newRow("HB") << "lineEdit_HB"
                        << "最后一块板到下封头上切线距离";
    QTest::newRow("H2") << "lineEdit_H2" << QString("裙座高") + c + "从基础环底部到下封头的上切线";
    QTest::newRow("NF") << "spinBox_NF" << QString("进料板的位置") + c + "目前仅支持一个进料口";
    QTest::newRow("HF") << "comboBox_HF" << QString("进料口的塔板间距") + c + "通常不小于HT/HR";
    QTest::newRow("NR") << "spinBox_NR"
                        << "塔板区域(即从第一块板到最后一块板的整个区域)的主要检修孔的数量";
    QTest::newRow("RK_FBU")
        << "lineEdit_RK_FBU"
        << QString("塔板区域(即从第一块板到最后一块板的整个区域)主要检修孔的分布位置") + c +
               "例如" + QChar(0xFF1A) + "输入" + QChar(0x201C) + "3,10,17" + QChar(0x201D) +
               "即代表第3" + QChar(0x3001) + "10" + QChar(0x3001) + "17块板上设有主要检修孔" + c +
               "与NR一致" + QChar(0x3002);
    QTest::newRow("HR") << "comboBox_HR"
                        << QString("设主要检修孔处塔板的板间距HR") + c + "设人孔时不小于600mm";
    QTest::newRow("no_tbcc") << "checkBox_IF_no_tbcc"
                             << QString("若勾选") + c + "将以软件的默认塔板尺寸绘制";
    QTest::newRow("base_wd") << "radioButton_base_wd"
                             << QString("指定其中之一") + c + "另一个自动由圆的几何关系计算得出";
    QTest::newRow("base_lw") << "radioButton_base_lw"
                             << QString("指定其中之一") + c + "另一个自动由圆的几何关系计算得出";
    QTest::newRow("jky") << "checkBox_IF_jky"
                         << QString("平形受液盘通常设进口堰") + c + "其堰高默认与hw相等";
    QTest::newRow("no_th") << "checkBox_IF_no_th"
                           << QString("若勾选") + c + "工艺条件图中将不体现以下项的壁厚";
    QTest::newRow("Thsame") << "checkBox_IF_Thsame"
                            << "建议勾选";
    QTest::newRow("H") << "lineEdit_H"
                       << QString("塔总高") + c + "根据输入自动计算以供校对" + c +
                              "计算方法见帮助文档";
    QTest::newRow("check") << "pushButton_check"
                           << "仅验证数值逻辑";
    // A sample of widgets that must have no tool tip; their rows carry an empty inner text, which
    // toolTips takes as "none at all" and not as an empty wrapper.
    for (const char *n : {"groupBox",
                          "comboBox_D",
                          "lineEdit_HT_1",
                          "comboBox_DR",
                          "label_tubeN2",
                          "comboBox_tubeN2_DN",
                          "lineEdit_tubeN2_DO",
                          "comboBox_tubeN2_PN",
                          "pushButton_how_tube",
                          "label",
                          "groupBox_ylzzcc",
                          "comboBox_syplx",
                          "comboBox_anchor_bolt_spec",
                          "label_2",
                          "lineEdit_skirt_th",
                          "comboBox_sheetsize",
                          "pushButton_draw",
                          "pushButton_exit",
                          "plainTextEdit_messageboard",
                          "comboBox_21"})
        QTest::newRow(n) << n << QString();
}

void TestTab1Form::toolTips()
{
    QFETCH(QString, name);
    QFETCH(QString, inner);
    QWidget *x = ui->centralwidget->findChild<QWidget *>(name);
    QVERIFY(x);
    // Just a non-empty inner text is wrapped. Wrapping the empty one would demand markup around
    // nothing on widgets that should show no tip.
    QCOMPARE(x->toolTip(), inner.isEmpty() ? QString() : rich(inner));
}

// Every non-empty tool tip carries the wrapper; there are 19 of them (one per wrapped
// setting); the radios of the opening type share one; the What's This formula is exact.
void TestTab1Form::toolTipWrapper()
{
    // Seventeen of the tips are compared by text in toolTips; the two radio buttons for the
    // opening type bring the number to 19. A new tip in the form has to change this count.
    int wrapped = 0;
    for (QWidget *x : ui->centralwidget->findChildren<QWidget *>()) {
        const QString t = x->toolTip();
        if (t.isEmpty())
            continue;
        ++wrapped;
        QVERIFY2(t.startsWith(kTipOpen) && t.endsWith(kTipClose), qPrintable(x->objectName()));
        // Strictly longer than the two wrapper parts together, so a wrapper with nothing inside
        // fails.
        QVERIFY(t.size() > kTipOpen.size() + kTipClose.size());
    }
    QCOMPARE(wrapped, 19);
    QCOMPARE(w<QRadioButton>("radioButton_manhole")->toolTip(),
             w<QRadioButton>("radioButton_handhole")->toolTip());

    // The formula is split over two spans with different fonts, which is why "NP-" and "1" stand
    // apart. Spaces and bracket characters count in the comparison.
    const QString formula =
        QStringLiteral("<html><head/><body><p><span style=\" color:#000000;\">H=") + QChar(0xFF08) +
        QStringLiteral("NP-</span><span style=\" font-family:'JetBrains Mono','monospace'; "
                       "color:#000000;\">1 - SR)  HT + HF +  (NR-1) HR + HD + HW+H1+H2</span>"
                       "</p></body></html>");
    QCOMPARE(w<QLineEdit>("lineEdit_H")->whatsThis(), formula);
    // Counts the widgets with a What's This text; as lineEdit_H has just been shown to have one, a
    // total of 1 means that no other widget does.
    int whats = 0;
    for (QWidget *x : ui->centralwidget->findChildren<QWidget *>())
        whats += !x->whatsThis().isEmpty();
    QCOMPARE(whats, 1);
}

void TestTab1Form::pages()
{
    // Order matters on this widget: page i, title i and icon i are checked together, and
    // screenshots numbers its pictures by the same index.
    QTabWidget *t = ui->tabWidget;
    QCOMPARE(t->count(), 6);
    QCOMPARE(t->currentIndex(), 0);
    const QStringList titles = {"主要尺寸", "主要接管", "塔板尺寸", "附件", "壁厚设计", "绘图设置"};
    const QList<QWidget *> pages = {ui->tab_1, ui->tab_2, ui->tab_3,
                                    ui->tab_4, ui->tab_5, ui->tab_6};
    for (int i = 0; i < 6; ++i) {
        // Compares pointers, so the page has to be the very widget that the form's member refers
        // to and not one that looks the same.
        QCOMPARE(t->widget(i), pages[i]);
        QCOMPARE(t->tabText(i), titles[i]);
        // Asks for a drawn pixmap because an icon made from a missing file can exist and still
        // paint nothing.
        QVERIFY(!t->tabIcon(i).pixmap(QSize(30, 20)).isNull());
    }
    QCOMPARE(t->iconSize(), QSize(30, 20));
    QCOMPARE(t->elideMode(), Qt::ElideNone);
    QVERIFY(t->usesScrollButtons());
    QVERIFY(!t->tabsClosable() && !t->isMovable() && !t->tabBarAutoHide());
    // QMainWindow::statusBar() creates a bar when there is none, so the pointer alone proves
    // little; the object name shows that the form set it up.
    QVERIFY(window->statusBar() && window->statusBar()->objectName() == "statusbar");
    QCOMPARE(window->centralWidget(), ui->centralwidget);
    QCOMPARE(window->dockOptions(), QMainWindow::AllowTabbedDocks | QMainWindow::AnimatedDocks);

    // The five action buttons carry the freedesktop theme icons.
    const QList<std::pair<const char *, const char *>> icons = {
        {"pushButton_check", "system-search"},
        {"pushButton_draw", "media-playback-start"},
        {"pushButton_opendrawpic", "document-open"},
        {"pushButton_clean_input", "edit-delete"},
        {"pushButton_exit", "system-log-out"}};
    for (const auto &[b, name] : icons) {
        // An icon from a theme is null if the theme lacks it, so this also depends on the theme
        // set up in prepare_environment. The name comparison then tells the five apart.
        const QIcon ic = w<QPushButton>(b)->icon();
        QVERIFY2(!ic.isNull(), b);
        QCOMPARE(ic.name(), QString::fromLatin1(name));
    }
}

void TestTab1Form::fonts()
{
    const QStringList family = {QStringLiteral("Source Han Sans SC")};
    // One label stands for the widgets that carry the bold 9 point font; the two source notes
    // below use 8 point without bold.
    const QFont widget = w<QLabel>("label_D")->font();
    QCOMPARE(widget.families(), family);
    QCOMPARE(widget.pointSize(), 9);
    QVERIFY(widget.bold());
    // Inherited inside a group box that carries the widget font.
    QCOMPARE(w<QComboBox>("comboBox_5")->font().pointSize(), 9);
    QVERIFY(w<QComboBox>("comboBox_5")->font().bold());
    for (const char *note : {"label", "label_2"}) {
        const QFont f = w<QLabel>(note)->font();
        QCOMPARE(f.families(), family);
        QCOMPARE(f.pointSize(), 8);
        QVERIFY(!f.bold());
    }
    QVERIFY(ui->tabWidget->font().bold());
    QCOMPARE(ui->tabWidget->font().families(), family);
    // The resolve mask records which font attributes were set explicitly. The size bit must be
    // clear, so that the tab widget takes its size from the font it inherits and not from a fixed
    // number.
    QVERIFY(!(ui->tabWidget->font().resolveMask() & QFont::SizeResolved));
    QCOMPARE(window->font().families(), family);
    // The window sets the family but leaves the weight open; bold text comes from fonts set
    // further down.
    QVERIFY(!(window->font().resolveMask() & QFont::WeightResolved));
    // Widgets of tab 3 outside a group box show the tab font.
    QVERIFY(w<QLabel>("label_lw")->font().bold());
    // Compared with the tab widget's own size and not with a number, since that size is inherited
    // and can differ between systems.
    QCOMPARE(w<QLabel>("label_lw")->font().pointSize(), ui->tabWidget->font().pointSize());
}

void TestTab1Form::sizes()
{
    // Limits are read here and not current heights, so the result does not depend on how large the
    // window is. layoutFollowsWindow checks the heights that come out of them.
    QCOMPARE(ui->tabWidget->minimumHeight(), 350);
    QCOMPARE(ui->tabWidget->maximumHeight(), 470);
    // Minimum and maximum are equal, which fixes the height of the panel at 79.
    QCOMPARE(ui->groupBox_11->minimumHeight(), 79);
    QCOMPARE(ui->groupBox_11->maximumHeight(), 79);
    QCOMPARE(ui->groupBox_9->minimumHeight(), 200);
    QCOMPARE(ui->groupBox_9->maximumSize(), QSize(1000, 200));
    QCOMPARE(ui->tab_3->minimumHeight(), 320);
    QCOMPARE(ui->tab_3->maximumHeight(), 410);
    // The scrolled content keeps at least this height; when the scroll area is lower, the content
    // is scrolled and not squeezed.
    QCOMPARE(ui->scrollAreaWidgetContents->minimumHeight(), 500);
    QCOMPARE(ui->scrollArea->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QVERIFY(ui->scrollArea->widgetResizable());
    QCOMPARE(ui->label_DZ_S->minimumWidth(), 90);
    QCOMPARE(ui->label_DZ_S->maximumWidth(), 80);
    QCOMPARE(ui->label_DZ_S->sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
    QCOMPARE(ui->comboBox_28->minimumWidth(), 0);
    QCOMPARE(ui->comboBox_27->minimumWidth(), 60);
    QCOMPARE(ui->comboBox_28->maximumWidth(), 60);
    QCOMPARE(ui->plainTextEdit_messageboard->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    // From here on groups are placed by coordinates: x, y, width and height relative to the
    // parent. This test comes before those that resize the window, so the geometry read is the one
    // from setupUi.
    QCOMPARE(ui->groupBox->geometry(), QRect(12, 12, 273, 269));
    QCOMPARE(ui->groupBox_12->geometry(), QRect(10, 10, 671, 261));
    QCOMPARE(ui->pushButton_how_tube->geometry(), QRect(635, 15, 30, 26));
    QCOMPARE(ui->label_tbsvg->geometry(), QRect(190, 10, 212, 197));
    QCOMPARE(ui->groupBox_14->geometry(), QRect(290, 10, 221, 71));
    QCOMPARE(ui->layoutWidget4->geometry(), QRect(10, 20, 241, 229));
    QCOMPARE(ui->groupBox_15->geometry(), QRect(10, 10, 151, 84));
    // Zero margins let the layout fill its holder to the edge; a margin would push the rows
    // inwards within the fixed rectangle.
    QCOMPARE(ui->verticalLayout_15->contentsMargins(), QMargins(0, 0, 0, 0));
    QCOMPARE(ui->verticalLayout_37->contentsMargins(), QMargins(0, 0, 0, 0));
}

// Whatever the window's height, the tab widget stays within 350..470, the panel 79 and
// the board's group 200 high; the fixed-position groups do not move.
void TestTab1Form::layoutFollowsWindow()
{
    // Layouts take their final sizes once the window is shown, so the heights below mean nothing
    // before it is exposed.
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // The sizes go above and below the normal 850 x 840. The last asks for 500 in height, less
    // than the 350 + 79 + 200 = 629 that the three parts need at least, and so tries the lower
    // limit.
    for (const QSize s : {QSize(850, 840), QSize(850, 800), QSize(1200, 1100), QSize(700, 500)}) {
        window->resize(s);
        QCoreApplication::processEvents();
        // Applies a layout change that is still pending, so that the heights are read after the
        // resize and not before it.
        ui->centralwidget->layout()->activate();
        const int th = ui->tabWidget->height();
        QVERIFY2(th >= 350 && th <= 470, qPrintable(QString::number(th)));
        QCOMPARE(ui->groupBox_11->height(), 79);
        QCOMPARE(ui->groupBox_9->height(), 200);
        QVERIFY(ui->groupBox_9->width() <= 1000);
        // A group placed by coordinates has to keep both its position and its size at each window
        // size.
        QCOMPARE(ui->groupBox_3->geometry(), QRect(563, 12, 251, 231));
        for (const char *b : {"pushButton_check", "pushButton_draw", "pushButton_opendrawpic",
                              "pushButton_clean_input"})
            QCOMPARE(w<QPushButton>(b)->size(), QSize(100, 40));
        QCOMPARE(ui->pushButton_exit->height(), 40);
        // The exit button has a fixed height but just an upper limit in width, unlike the four
        // buttons above with their fixed 100 x 40.
        QVERIFY(ui->pushButton_exit->width() <= 100);
    }
    // Back to the start size, as later tests use the same window.
    window->resize(850, 840);
}

// Every non-empty text is looked up under "MainWindow", in the routine's order; empty ones
// bypass the lookup. A translation shows through.
void TestTab1Form::translationContextAndOrder()
{
    RecordingTranslator tr;
    // A caption of the form, chosen to show that a translated text really reaches the widget.
    tr.hit = QStringLiteral("检查数据");
    // Installed before setupUi and removed straight after, so that the record holds the lookups of
    // one pass. The window and form are new, because the shared form got its texts before this
    // translator existed.
    QCoreApplication::installTranslator(&tr);
    QMainWindow win;
    vm::tab1::Tab1Form form;
    form.setupUi(&win);
    QCoreApplication::removeTranslator(&tr);

    // Qt's own widgets look up texts of their own contexts too; keep the form's.
    for (int i = tr.contexts.size() - 1; i >= 0; --i) {
        if (tr.contexts[i] != QLatin1String("MainWindow")) {
            // Contexts other than the form's have to start with Q, as Qt's class names do. A form
            // text looked up under some other context fails here and is not silently dropped.
            QVERIFY2(tr.contexts[i].startsWith(QLatin1Char('Q')), qPrintable(tr.contexts[i]));
            // Both lists lose the same index, which keeps context and source paired.
            tr.contexts.removeAt(i);
            tr.sources.removeAt(i);
        }
    }
    // The sum of the parts below: 1 for the window title, 507 for the six pages and 14 for what
    // follows them.
    QCOMPARE(tr.sources.size(), 522);  // 648 settings less the 126 empty ones
    QVERIFY(!tr.sources.contains(QString()));
    QCOMPARE(tr.sources.first(), QString("MainWindow"));
    // Each page ends with its title; the counts are those of the text tables.
    const QList<std::pair<int, QString>> ends = {{1 + 173, "主要尺寸"},
                                                 {1 + 173 + 216, "主要接管"},
                                                 {1 + 173 + 216 + 44, "塔板尺寸"},
                                                 {1 + 173 + 216 + 44 + 54, "附件"},
                                                 {1 + 173 + 216 + 44 + 54 + 14, "壁厚设计"},
                                                 {1 + 173 + 216 + 44 + 54 + 14 + 6, "绘图设置"}};
    for (const auto &[n, title] : ends)
        QCOMPARE(tr.sources.at(n - 1), title);
    QCOMPARE(tr.sources.last(), QString("运行中的问题将在此显示"));
    // 522 - 508 = 14 lookups come after the last page's title, ending with the message board's
    // text.
    QCOMPARE(tr.sources.size() - ends.last().first, 12 + 2);
    // Within a combo box: items first, then its tool tip, then its current text.
    const int hr = tr.sources.indexOf(
        rich(QString("设主要检修孔处塔板的板间距HR") + QChar(0xFF0C) + "设人孔时不小于600mm"));
    // Must be above zero and not just found, because the entry before it is read next.
    QVERIFY(hr > 0);
    // The last item, 2000, comes just before the tip, and the current text, 300, just after it.
    // 300 is also the first item, in line with the box starting at index 0.
    QCOMPARE(tr.sources.at(hr - 1), QString("2000"));
    QCOMPARE(tr.sources.at(hr + 1), QString("300"));

    // The marked text stays on the button although the translator is already removed, since
    // setupUi had set it by then.
    QCOMPARE(form.pushButton_check->text(), QString("«检查数据»"));
    QVERIFY(form.pushButton_draw->toolTip().isEmpty());
}

void TestTab1Form::namedWindowKeepsName()
{
    QMainWindow named, unnamed;
    // setupUi may name a window just when it has no name yet. A host that finds its window by
    // object name, or styles it that way, keeps working after the form is put in.
    named.setObjectName(QStringLiteral("host"));
    vm::tab1::Tab1Form a, b;
    a.setupUi(&named);
    b.setupUi(&unnamed);
    QCOMPARE(named.objectName(), QString("host"));
    QCOMPARE(unnamed.objectName(), QString("MainWindow"));
    // The start size comes from setupUi as well; the tests that resize the shared window go back
    // to this size.
    QCOMPARE(unnamed.size(), QSize(850, 840));
}

// One picture per page at the host's size, written to the scratch folder for a look;
// on each page no widget pokes out of its parent.
void TestTab1Form::screenshots()
{
    // Ten pixels higher than the form's own start size.
    window->resize(850, 850);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // The pictures go to the folder named in the environment, or to the current one when the
    // variable is not set.
    const QString dir = qEnvironmentVariable("VELMORA_SHOT_DIR", QDir::currentPath());
    for (int i = 0; i < ui->tabWidget->count(); ++i) {
        // The pages are shown one at a time, and widgets on the others count as not visible. Each
        // page has to be brought to the front before its picture is taken and its widgets are
        // checked.
        ui->tabWidget->setCurrentIndex(i);
        QCoreApplication::processEvents();
        const QImage shot = window->grab().toImage();
        QVERIFY(!shot.isNull());
        // The number in the file name is the page index, so the pictures run from tab1_page0.png
        // to tab1_page5.png.
        QVERIFY(shot.save(QStringLiteral("%1/tab1_page%2.png").arg(dir).arg(i)));
        QWidget *page = ui->tabWidget->widget(i);
        for (QWidget *x : page->findChildren<QWidget *>()) {
            // Hidden widgets may never have been laid out, so their geometry says nothing about
            // what the user sees.
            if (!x->isVisible() || x->parentWidget() == nullptr)
                continue;
            // Scrolled content may rightly be larger than the area showing it, and its position
            // changes with scrolling.
            if (x->parentWidget()->inherits("QScrollArea") ||
                x->parentWidget()->objectName().startsWith(QLatin1String("qt_scrollarea")))
                continue;  // scrolled content and scroll-bar containers
            // rect() starts at 0,0 in the parent's own coordinates, and geometry() of the child
            // uses the same ones, so the two compare without any mapping. Touching the edge is
            // still inside; one pixel beyond it fails, and the message gives the position and
            // size.
            const QRect inParent = x->parentWidget()->rect();
            QVERIFY2(inParent.contains(x->geometry()),
                     qPrintable(QStringLiteral("%1 %2,%3 %4x%5 outside %6")
                                    .arg(x->objectName())
                                    .arg(x->x())
                                    .arg(x->y())
                                    .arg(x->width())
                                    .arg(x->height())
                                    .arg(x->parentWidget()->objectName())));
        }
    }
    // Leaves the shared form on its first page, as it was after setupUi.
    ui->tabWidget->setCurrentIndex(0);
}

// Creates the application object before the test object and its windows, which QWidget requires,
// and then runs the private slots declared in the class.
QTEST_MAIN(TestTab1Form)
#include "test_tab1_form.moc"
