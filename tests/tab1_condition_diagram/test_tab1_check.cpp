// The tab-1 input check: numbered report lines for representative inputs, the warning,
// the outcome, the page icons and the board text.
#include <QtTest>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTabWidget>

#include "tab1_condition_diagram/tab1_handlers.h"
#include "tab1_condition_diagram/tab1_check.h"
#include "widgets/resources_manager.h"
#include "core/textnum.h"
#include "support/help_table.h"
#include "support/seam_fixtures.h"
#include "tab1_fixture.h"

using namespace vm::tab1;
using tab1_test::fill;
using tab1_test::good_input;
using vm::tab1::Tab1Form;

namespace {

// Every message of the check, by check number; "r" a range test, "z" the "≤ 0" test.
const QMap<QString, QString> &messages()
{
    static const QMap<QString, QString> m = {
        {"1", "【主要尺寸】精馏段塔板间距HT1中含有非数字(或空)"},
        {"1r", "【主要尺寸】HT1过小，注：软件中长度单位均为mm"},
        {"2", "【主要尺寸】提馏段塔板间距HT2中含有非数字(或空)"},
        {"2r", "【主要尺寸】HT2过小，注：软件中长度单位均为mm"},
        {"3", "【主要尺寸】塔顶空间HD中含有非数字(或空)"},
        {"3r", "【主要尺寸】塔顶空间HD过小，注：软件中长度单位均为mm"},
        {"4", "【主要尺寸】塔底空间HB中含有非数字(或空)"},
        {"4r", "【主要尺寸】塔底空间HB过小，注：软件中长度单位均为mm"},
        {"5", "【主要尺寸】裙座高度H2中含有非数字(或空)"},
        {"5r", "【主要尺寸】裙座高度H2过小，注：软件中长度单位均为mm"},
        {"5big", "【主要尺寸】裙座高度H2数值过大"},
        {"6", "【主要尺寸】检修孔分布中含有除','的非数字(或空)"},
        {"7", "【主要尺寸】设置检修孔处的板间距HR不能小于等于检修孔直径DR"},
        {"8", "【主要尺寸】塔直径D小于等于检修孔直径DR，不能绘制检修孔"},
        {"9", "【主要尺寸】主要检修孔类型为人孔时，设置人孔处的板间距HR不能小于600mm"},
        {"10", "【主要接管】接管N1外径中含有非数字(或空)"},
        {"10r", "【主要接管】接管N1的外径过大，请调小N1规格"},
        {"10neg", "【主要接管】接管N1外径绝对值过大"},
        {"11", "【主要接管】接管N1壁厚中含有非数字(或空)"},
        {"12", "【主要接管】接管N2外径中含有非数字(或空)"},
        {"13", "【主要接管】接管N2壁厚中含有非数字(或空)"},
        {"14", "【主要接管】接管N3外径中含有非数字(或空)"},
        {"15", "【主要接管】接管N3壁厚中含有非数字(或空)"},
        {"15big", "【主要接管】接管N3壁厚数值过大"},
        {"16", "【主要接管】接管N4外径中含有非数字(或空)"},
        {"16r", "【主要接管】接管N4外径大于等于塔直径，请调小N4规格"},
        {"17", "【主要接管】接管N4壁厚中含有非数字(或空)"},
        {"18", "【主要接管】接管N5外径中含有非数字(或空)"},
        {"19", "【主要接管】接管N5壁厚中含有非数字(或空)"},
        {"20", "【塔板尺寸】精馏段降液管宽度Wd1含有非数字(或空)"},
        {"20z", "【塔板尺寸】精馏段降液管宽度Wd1不能小于等于0"},
        {"20r", "【塔板尺寸】精馏段降液管宽度Wd1不能大于等于塔半径"},
        {"20lw", "【塔板尺寸】精馏段堰长lw1过大，无法由其算出降液管宽度Wd1"},
        {"21", "【塔板尺寸】提馏段降液管宽度Wd2含有非数字(或空)"},
        {"21z", "【塔板尺寸】提馏段降液管宽度Wd2不能小于等于0"},
        {"21r", "【塔板尺寸】提馏段降液管宽度Wd2不能大于等于塔半径"},
        {"21lw0", "【塔板尺寸】由提馏段堰长lw2无法算出降液管宽度Wd2"},
        {"22", "【塔板尺寸】精馏段堰长lw1含有非数字(或空)"},
        {"22z", "【塔板尺寸】精馏段堰长lw1不能小于等于0"},
        {"22r", "【塔板尺寸】精馏段堰长lw1不能大于等于塔径"},
        {"22wd", "【塔板尺寸】精馏段降液管宽度Wd1过大，无法由其算出堰长lw1"},
        {"23", "【塔板尺寸】提馏段堰长lw2含有非数字(或空)"},
        {"23z", "【塔板尺寸】提馏段堰长lw2不能小于等于0"},
        {"23r", "【塔板尺寸】提馏段堰长lw2不能大于等于塔径"},
        {"23wd0", "【塔板尺寸】由提馏段降液管宽度Wd2无法算出堰长lw2"},
        {"24", "【塔板尺寸】精馏段堰高hw1含有非数字(或空)"},
        {"24z", "【塔板尺寸】精馏段堰高hw1不能小于等于0"},
        {"24r", "【塔板尺寸】精馏段堰高hw1不能大于等于精馏段塔板间距"},
        {"24big", "【塔板尺寸】精馏段堰高hw1数值过大"},
        {"25", "【塔板尺寸】提馏段堰高hw2含有非数字(或空)"},
        {"25z", "【塔板尺寸】提馏段堰高hw2不能小于等于0"},
        {"25r", "【塔板尺寸】提馏段堰高hw2不能大于等于提馏段塔板间距"},
        {"26", "【塔板尺寸】精馏段降液管底隙高度h01含有非数字(或空)"},
        {"26z", "【塔板尺寸】精馏段降液管底隙高度h01不能小于等于0"},
        {"26r", "【塔板尺寸】精馏段降液管底隙高度h01不能大于等于精馏段塔板间距"},
        {"27", "【塔板尺寸】提馏段降液管底隙高度h02含有非数字(或空)"},
        {"27z", "【塔板尺寸】提馏段降液管底隙高度h02不能小于等于0"},
        {"27r", "【塔板尺寸】提馏段降液管底隙高度h02不能大于等于提馏段塔板间距"},
        {"28", "【壁厚设计】塔体壁厚含有非数字(或空)"},
        {"28z", "【壁厚设计】塔体壁厚不能小于等于0"},
        {"28r", "【壁厚设计】塔体壁厚不能大于等于塔的半径"},
        {"29", "【壁厚设计】上封头壁厚含有非数字(或空)"},
        {"29z", "【壁厚设计】上封头壁厚不能小于等于0"},
        {"29r", "【壁厚设计】上封头壁厚不能大于等于塔的半径"},
        {"30", "【壁厚设计】下封头壁厚含有非数字(或空)"},
        {"30z", "【壁厚设计】下封头壁厚不能小于等于0"},
        {"30r", "【壁厚设计】下封头壁厚不能大于等于塔的半径"},
        {"31", "【壁厚设计】裙座壁厚含有非数字(或空)"},
        {"31big", "【壁厚设计】裙座壁厚数值过大"},
        {"31z", "【壁厚设计】裙座壁厚不能小于等于0"},
        {"31r", "【壁厚设计】裙座壁厚不能大于等于塔的半径"},
        {"32", "【主要尺寸】检修孔分布的塔板序号数与主要检修孔数量NR不一致"},
        {"33",
         "【主要尺寸】进料板上设置了检修孔(即检修孔分布中含NF)，则进料处的板间距HF不能小于设置主要检修孔处的板间距HR"},
        {"34", "【主要尺寸】第1块板通常不设检修孔，孔的塔板分布序号不能包含：1，建议修改到：2"},
        {"35", "【主要尺寸】检修孔分布的塔板序号数中含有重复值"},
        {"36", "【主要尺寸】检修孔分布的塔板序号数中不能有大于实际板数NP的值"},
        {"whole", "【主要尺寸】检修孔分布的塔板序号必须为整数"},
        {"below1", "【主要尺寸】检修孔分布的塔板序号不能小于1"},
        {"37", "【主要尺寸】设置检修孔处的板间距HR不能小于塔板间距HT1/HT2"},
        {"38", "【主要尺寸】进料口板间距HF不能小于塔板间距HT1/HT2"},
        {"39", "【主要尺寸】进料板的位置NF不能大于实际塔板数NP"},
        {"40", "【主要尺寸】实际塔板数NP不能为0"},
        {"41", "【主要尺寸】进料板的位置NF不能为0"},
        {"nf1", "【主要尺寸】进料板的位置NF不能为1"},
        {"42", "【主要接管】接管N1的壁厚不能大于外半径"},
        {"43", "【主要接管】接管N2的壁厚不能大于外半径"},
        {"44", "【主要接管】接管N3的壁厚不能大于外半径"},
        {"45", "【主要接管】接管N4的壁厚不能大于外半径"},
        {"46", "【主要接管】接管N5的壁厚不能大于外半径"},
        {"skirtN1", "【主要尺寸】裙座高度H2不足以引出塔釜出料管N1"},
        {"skirtM", "【主要尺寸】裙座高度H2不足以布置裙座检修孔"},
        {"skirtMN1", "【主要尺寸】裙座高度H2不足以同时布置裙座检修孔和塔釜出料管"},
        // Sizes of 0 or less of the nozzle pipes.
        {"DO1z", "【主要接管】接管N1外径不能小于等于0"},
        {"Th1z", "【主要接管】接管N1壁厚不能小于等于0"},
        {"DO2z", "【主要接管】接管N2外径不能小于等于0"},
        {"Th2z", "【主要接管】接管N2壁厚不能小于等于0"},
        {"DO3z", "【主要接管】接管N3外径不能小于等于0"},
        {"Th3z", "【主要接管】接管N3壁厚不能小于等于0"},
        {"DO4z", "【主要接管】接管N4外径不能小于等于0"},
        {"Th4z", "【主要接管】接管N4壁厚不能小于等于0"},
        {"DO5z", "【主要接管】接管N5外径不能小于等于0"},
        {"Th5z", "【主要接管】接管N5壁厚不能小于等于0"},
        // Parts on one another where the drawing puts them: meeting, or apart but nearer than
        // the clearance of 10 mm, with the gap cut down to whole millimetres (one decimal below 1).
        {"total", "【主要尺寸】塔总高超出可计算的范围（各段高度之和溢出），请核对板间距和各段高度"},
        {"M1tangent", "【主要尺寸】人孔M1越过上切线，请加大塔顶空间HD或调小检修孔直径DR"},
        {"M1tangent9",
         "【主要尺寸】人孔M1与上切线距离过近（间距9mm，应不小于10mm），请加大塔顶空间HD或调小检"
         "修孔直径DR"},
        {"M1pan",
         "【主要尺寸】人孔M1与第1块塔板的凹形受液盘相交，请加大塔顶空间HD、调小检修孔直径DR或改用平"
         "形受液盘"},
        {"M1pan9",
         "【主要尺寸】人孔M1与第1块塔板的凹形受液盘距离过近（间距9mm，应不小于10mm），请加大塔顶空"
         "间HD、调小检修孔直径DR或改用平形受液盘"},
        {"M5tangent", "【主要尺寸】人孔M5越过下切线，请加大塔底空间HB或调小检修孔直径DR"},
        {"M5tangent9",
         "【主要尺寸】人孔M5与下切线距离过近（间距9mm，应不小于10mm），请加大塔底空间HB或调小检"
         "修孔直径DR"},
        {"deck",
         "【主要尺寸】手孔M2与第2块塔板相交（共2处），请加大设置检修孔处的板间距HR或调小检修孔直径DR"},
        {"deck9",
         "【主要尺寸】手孔M2与第1块塔板距离过近（间距9mm，应不小于10mm，共2处），请加大设置检修孔处"
         "的板间距HR或调小检修孔直径DR"},
        {"weir7",
         "【主要尺寸】人孔M2与第2块塔板距离过近（间距7mm，应不小于10mm，共2处），请加大设置检修孔处"
         "的板间距HR或调小检修孔直径DR"},
        {"pan",
         "【主要尺寸】人孔M2与第2块塔板的凹形受液盘相交（共2处），请加大设置检修孔处的板间距HR、调小检"
         "修孔直径DR或改用平形受液盘"},
        {"pan9",
         "【主要尺寸】人孔M2与第2块塔板的凹形受液盘距离过近（间距9mm，应不小于10mm，共2处），请加大"
         "设置检修孔处的板间距HR、调小检修孔直径DR或改用平形受液盘"},
        {"downcomer1",
         "【主要尺寸】人孔M2与第1块塔板的降液管相交（共2处），请调小降液管宽度Wd1或检修孔直径DR"},
        {"downcomer1near9",
         "【主要尺寸】人孔M2与第1块塔板的降液管距离过近（间距9mm，应不小于10mm，共2处），请调小降液"
         "管宽度Wd1或检修孔直径DR"},
        {"downcomer1near8",
         "【主要尺寸】人孔M2与第1块塔板的降液管距离过近（间距8mm，应不小于10mm），请调小降液管宽度"
         "Wd1或检修孔直径DR"},
        {"downcomer1near5",
         "【主要尺寸】人孔M3与第9块塔板的降液管距离过近（间距5mm，应不小于10mm），请调小降液管宽度"
         "Wd1或检修孔直径DR"},
        {"downcomer2near9",
         "【主要尺寸】人孔M4与第17块塔板的降液管距离过近（间距9mm，应不小于10mm），请调小降液管宽度"
         "Wd2或检修孔直径DR"},
        {"blockdowncomer",
         "【主要尺寸】人孔M2与第1块塔板的降液管相交（共3处），请调小检修孔直径DR或加大塔直径D"},
        {"N3T2", "【主要接管】接管N3与T2的法兰相互重叠，请加大塔顶空间HD或调小N3规格"},
        {"N3T2near0.1",
         "【主要接管】接管N3与T2的法兰距离过近（间距0.1mm，应不小于10mm），请加大塔顶空间HD或调小N3"
         "规格"},
        {"N3T2near0.5",
         "【主要接管】接管N3与T2的法兰距离过近（间距0.5mm，应不小于10mm），请加大塔顶空间HD或调小N3"
         "规格"},
        {"N3T2near1",
         "【主要接管】接管N3与T2的法兰距离过近（间距1mm，应不小于10mm），请加大塔顶空间HD或调小N3规"
         "格"},
        {"N3T2near9",
         "【主要接管】接管N3与T2的法兰距离过近（间距9mm，应不小于10mm），请加大塔顶空间HD或调小N3规"
         "格"},
        {"N3T2pipe", "【主要接管】接管N3与T2相互重叠，请加大塔顶空间HD或调小N3规格"},
        {"N3T2pipe1",
         "【主要接管】接管N3与T2距离过近（间距1mm，应不小于10mm），请加大塔顶空间HD或调小N3规格"},
        {"T1L1", "【主要接管】接管T1与L1的法兰相互重叠，请加大塔底空间HB"},
        {"T1L1near9",
         "【主要接管】接管T1与L1的法兰距离过近（间距9mm，应不小于10mm），请加大塔底空间HB"},
        {"N5tangent", "【主要接管】接管N5越过下切线，请加大塔底空间HB或调小N5规格"},
        {"N5tangent9",
         "【主要接管】接管N5与下切线距离过近（间距9mm，应不小于10mm），请加大塔底空间HB或调小N5规格"},
        {"N1bolt", "【主要接管】接管N1与地脚螺栓座相互重叠，请加大裙座高度H2或调小N1规格"},
        {"N1bolt9",
         "【主要接管】接管N1与地脚螺栓座距离过近（间距9mm，应不小于10mm），请加大裙座高度H2或调小N1"
         "规格"},
        {"N4head", "【主要接管】接管N4的法兰伸入上封头，请调小N4规格或上封头壁厚"},
        {"N4head9",
         "【主要接管】接管N4的法兰与上封头距离过近（间距9mm，应不小于10mm），请调小N4规格或上封头壁"
         "厚"},
    };
    return m;
}

const QString kPrompt =
    "    ⚠️提示：【主要接管】接管的公称直径均为默认值,请确认";

// "key=value" changes to the good input.
void apply(CheckInput &in, const QString &change)
{
    const qsizetype eq = change.indexOf('=');
    const QString key = change.left(eq), v = change.mid(eq + 1);
    const auto flag = [&v] { return v == "1"; };
    const auto number = [&v] { return int(vm::to_int(v)); };
    QMap<QString, QString *> texts = {{"HT1", &in.HT1},       {"HT2", &in.HT2},
                                      {"HD", &in.HD},         {"HB", &in.HB},
                                      {"H2", &in.H2},         {"h1", &in.h1},
                                      {"RK", &in.manholes},   {"D", &in.D},
                                      {"DR", &in.DR},         {"HR", &in.HR},
                                      {"HF", &in.HF},         {"Wd1", &in.Wd1},
                                      {"Wd2", &in.Wd2},       {"lw1", &in.lw1},
                                      {"lw2", &in.lw2},       {"hw1", &in.hw1},
                                      {"hw2", &in.hw2},       {"h01", &in.h01},
                                      {"h02", &in.h02},       {"cyl", &in.cylinder_th},
                                      {"th1", &in.head_th1},  {"th2", &in.head_th2},
                                      {"skirt", &in.skirt_th}};
    for (int n = 0; n < 5; ++n) {
        texts.insert(QString("DO%1").arg(n + 1), &in.DO[n]);
        texts.insert(QString("Th%1").arg(n + 1), &in.Th[n]);
        texts.insert(QString("DN%1").arg(n + 1), &in.DN[n]);
        texts.insert(QString("PN%1").arg(n + 1), &in.PN[n]);
        texts.insert(QString("type%1").arg(n + 1), &in.flange_type[n]);
        texts.insert(QString("face%1").arg(n + 1), &in.face[n]);
    }
    texts.insert("pan", &in.pan_type);
    texts.insert("H1", &in.H1);
    texts.insert("bolt", &in.anchor_bolt_spec);
    if (texts.contains(key))
        *texts[key] = v;
    else if (key == "NP")
        in.NP = number();
    else if (key == "NF")
        in.NF = number();
    else if (key == "NR")
        in.NR = number();
    else if (key == "manway")
        in.manway = flag();
    else if (key == "no_tbcc")
        in.no_tray_sizes = flag();
    else if (key == "no_th")
        in.no_wall_thickness = flag();
    else if (key == "jky")
        in.inlet_weir = flag();
    else if (key == "base")  // the field typed: the other one is derived from it
        (v == "wd" ? in.lw_derived : in.wd_derived) = true;
    else
        qFatal("unknown key %s", qPrintable(key));
}

QStringList expand(const QStringList &ids)
{
    QStringList l;
    for (const QString &id : ids) {
        if (!messages().contains(id))
            qFatal("unknown message %s", qPrintable(id));
        l << messages()[id];
    }
    return l;
}

}  // namespace

class TestTab1Check : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void report_data();
    void report();
    void reportBody();
    void formCheck_data();
    void formCheck();
    void helpListsEveryLine();
};

void TestTab1Check::initTestCase() { vm_test::fix_clock(); }

void TestTab1Check::report_data()
{
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("prompt");

    using L = QStringList;
    QTest::newRow("good") << L{} << L{} << false;

    // A: main sizes.
    QTest::newRow("HT1 empty") << L{"HT1="} << L{"1"} << false;
    QTest::newRow("HT1 90") << L{"HT1=90"} << L{"1r"} << false;
    QTest::newRow("HT1 90.5 passes") << L{"HT1=90.5"} << L{} << false;
    QTest::newRow("HT1 inf") << L{"HT1=inf"} << L{"1"} << false;
    QTest::newRow("HT1 nan") << L{"HT1=nan"} << L{"1"} << false;
    QTest::newRow("HT1 with unit") << L{"HT1=450mm"} << L{"1"} << false;
    QTest::newRow("HT1 full-width digits") << L{"HT1=４５０"} << L{} << false;
    QTest::newRow("HT2 90") << L{"HT2=90"} << L{"2r"} << false;
    QTest::newRow("HT2 letters") << L{"HT2=abc"} << L{"2"} << false;
    QTest::newRow("HD 100") << L{"HD=100"} << L{"3r"} << false;
    // Past its range test, the top space no longer holds the top manhole, N3 and T2.
    QTest::newRow("HD 100.1 passes its range test")
        << L{"HD=100.1"} << L{"M1tangent", "N3T2"} << false;
    QTest::newRow("HD blank") << L{"HD= "} << L{"3"} << false;
    QTest::newRow("HB 100") << L{"HB=100"} << L{"4r"} << false;
    QTest::newRow("HB empty") << L{"HB="} << L{"4"} << false;
    QTest::newRow("H2 100") << L{"H2=100"} << L{"5r"} << false;
    QTest::newRow("H2 overflowing literal") << L{"H2=1e400"} << L{"5big"} << false;
    QTest::newRow("list with blank skips block E") << L{"RK=2, 10,18", "NR=7"} << L{"6"} << false;
    QTest::newRow("empty list") << L{"RK="} << L{"6"} << false;
    QTest::newRow("NR 0 with empty list") << L{"RK=", "NR=0"} << L{"6"} << false;
    QTest::newRow("HR equals DR") << L{"HR=450", "HF=800"} << L{"7", "9"} << false;
    QTest::newRow("D equals DR") << L{"D=500", "DR=500"} << L{"8", "22r", "23r"} << false;
    QTest::newRow("manway HR 550") << L{"HR=550"} << L{"9"} << false;
    QTest::newRow("manway HR 600 passes") << L{"HR=600"} << L{} << false;
    QTest::newRow("handhole HR 550") << L{"HR=550", "manway=0", "DR=100"} << L{} << false;

    // B: nozzle pipes.
    QTest::newRow("DO1 half of D") << L{"DO1=600"} << L{"10r"} << false;
    QTest::newRow("DO1 just below") << L{"DO1=599.9"} << L{} << false;
    QTest::newRow("DO1 empty skips its wall test") << L{"DO1=", "Th1=100"} << L{"10"} << false;
    QTest::newRow("Th1 empty") << L{"Th1="} << L{"11"} << false;
    QTest::newRow("row 2 to 5 empty")
        << L{"DO2=", "Th2=", "DO3=", "Th3=", "DO4=", "Th4=", "DO5=", "Th5="}
        << L{"12", "13", "14", "15", "16", "17", "18", "19"} << false;
    QTest::newRow("DO4 equals D") << L{"DO4=1200", "Th4=10"} << L{"16r"} << false;
    QTest::newRow("DO4 just below D") << L{"DO4=1199.9", "Th4=10"} << L{} << false;

    // C: tray sizes.
    QTest::newRow("Wd1 radius") << L{"Wd1=600"} << L{"20r"} << false;
    QTest::newRow("Wd1 below radius, through the openings")
        << L{"Wd1=599.9"} << L{"downcomer1"} << false;
    QTest::newRow("Wd texts") << L{"Wd1=无实数解", "Wd2="} << L{"20", "21"} << false;
    QTest::newRow("Wd2 radius") << L{"Wd2=600"} << L{"21r"} << false;
    QTest::newRow("lw no root") << L{"lw1=无实数解", "lw2=nan"} << L{"22", "23"} << false;
    // A derived chord field without a value: the fault is the typed field's, named as such.
    QTest::newRow("Wd1 1e9, lw derived")
        << L{"base=wd", "Wd1=1000000000", "lw1=无实数解"} << L{"20r", "22wd"} << false;
    QTest::newRow("Wd2 below 0, lw derived")
        << L{"base=wd", "Wd2=-1300", "lw2=无实数解"} << L{"21z", "23wd0"} << false;
    QTest::newRow("lw1 past D, Wd derived")
        << L{"base=lw", "lw1=1300", "Wd1=无实数解"} << L{"20lw", "22r"} << false;
    QTest::newRow("lw2 below -D, Wd derived")
        << L{"base=lw", "lw2=-1300", "Wd2=无实数解"} << L{"21lw0", "23z"} << false;
    QTest::newRow("typed field no number, lw derived")
        << L{"base=wd", "Wd1=abc", "lw1="} << L{"20", "22"} << false;
    QTest::newRow("typed field no number, Wd derived")
        << L{"base=lw", "lw2=", "Wd2="} << L{"21", "23"} << false;
    QTest::newRow("lw typed, lw derivation off")
        << L{"Wd1=1000000000", "lw1=无实数解"} << L{"20r", "22"} << false;
    // Too large a literal for a double is told apart from one that is no number.
    QTest::newRow("overflowing literals")
        << L{"hw1=1e309", "DO1=-1e309", "Th3=1e999", "skirt=1e400"}
        << L{"10neg", "15big", "24big", "31big"} << false;
    QTest::newRow("lw equals D") << L{"lw1=1200", "lw2=1200"} << L{"22r", "23r"} << false;
    QTest::newRow("hw equals HT") << L{"hw1=450", "hw2=450"} << L{"24r", "25r"} << false;
    QTest::newRow("hw just below HT") << L{"hw1=449.9", "hw2=449.9"} << L{} << false;
    QTest::newRow("h0 equals HT") << L{"h01=450", "h02=500"} << L{"26r", "27r"} << false;
    QTest::newRow("tray heights empty")
        << L{"hw1=", "hw2=", "h01=", "h02="} << L{"24", "25", "26", "27"} << false;
    QTest::newRow("HT1 empty skips its comparisons")
        << L{"HT1=", "hw1=999", "h01=999"} << L{"1"} << false;
    // Each tray size after its number test: 0 or less is refused, besides its range test.
    QTest::newRow("Wd1 0") << L{"Wd1=0"} << L{"20z"} << false;
    QTest::newRow("Wd2 negative") << L{"Wd2=-150"} << L{"21z"} << false;
    QTest::newRow("lw 0 and -0") << L{"lw1=0", "lw2=-0.0"} << L{"22z", "23z"} << false;
    QTest::newRow("hw 0 and negative") << L{"hw1=0", "hw2=-1e-9"} << L{"24z", "25z"} << false;
    QTest::newRow("h0 0 and negative") << L{"h01=0", "h02=-40"} << L{"26z", "27z"} << false;
    QTest::newRow("every tray size 0, in the block's order")
        << L{"Wd1=0", "Wd2=0", "lw1=0", "lw2=0", "hw1=0", "hw2=0", "h01=0", "h02=0"}
        << L{"20z", "21z", "22z", "23z", "24z", "25z", "26z", "27z"} << false;
    QTest::newRow("tiny but positive passes")
        << L{"Wd1=1e-9", "lw2=0.001", "hw1=１", "h02=0_1"} << L{} << false;
    QTest::newRow("hw1 below 0 and not below a negative HT1")
        << L{"HT1=-50", "hw1=-1"} << L{"1r", "24z", "24r", "26r"} << false;
    QTest::newRow("no tray sizes")
        << L{"no_tbcc=1", "Wd1=x", "Wd2=", "lw1=9999", "hw1=", "h02=x", "h01=0", "Wd2=-1"} << L{}
        << false;

    // D: wall thicknesses.
    QTest::newRow("thickness 0") << L{"cyl=0"} << L{"28z"} << false;
    QTest::newRow("thickness negative") << L{"th1=-1"} << L{"29z"} << false;
    QTest::newRow("thickness radius") << L{"th2=600", "skirt=700"} << L{"30r", "31r"} << false;
    QTest::newRow("thickness texts")
        << L{"cyl=", "th1=a", "th2=inf", "skirt= "} << L{"28", "29", "30", "31"} << false;
    QTest::newRow("no thicknesses") << L{"no_th=1", "cyl=", "th1=0", "skirt=9999"} << L{} << false;

    // E: the manhole list.
    QTest::newRow("count differs from NR") << L{"NR=2"} << L{"32"} << false;
    QTest::newRow("feed manhole, HF below HR") << L{"HF=750"} << L{"33"} << false;
    QTest::newRow("HF below HR without feed manhole") << L{"HF=750", "RK=2,11,18"} << L{} << false;
    QTest::newRow("tray 1") << L{"RK=1,10,18"} << L{"34"} << false;
    QTest::newRow("tray 1 with NP 1")
        << L{"RK=1,10", "NR=2", "NP=1", "NF=1"} << L{"36", "nf1"} << false;
    QTest::newRow("textual duplicates") << L{"RK=2,10,10"} << L{"35"} << false;
    QTest::newRow("duplicates by value") << L{"RK=5,05", "NR=2"} << L{"35"} << false;
    QTest::newRow("beyond NP") << L{"NP=15"} << L{"36"} << false;
    QTest::newRow("25-digit item") << L{"RK=2,10,1000000000000000000000000"} << L{"36"} << false;
    QTest::newRow("two different 25-digit items")
        << L{"RK=2,1000000000000000000000000,2000000000000000000000000"} << L{"36"} << false;
    QTest::newRow("two equal 25-digit items")
        << L{"RK=2,1000000000000000000000000,1000000000000000000000000"} << L{"35", "36"} << false;
    QTest::newRow("full-width commas") << L{"RK=，2，10，18，"} << L{} << false;
    QTest::newRow("not whole") << L{"RK=3.5,10", "NR=2"} << L{"whole"} << false;
    QTest::newRow("empty item") << L{"RK=2,,10"} << L{"whole"} << false;
    QTest::newRow("two empty items") << L{"RK=2,,10,,18", "NR=5"} << L{"35", "whole"} << false;
    QTest::newRow("item 0") << L{"RK=0,10,18"} << L{"below1"} << false;
    QTest::newRow("negative item") << L{"RK=-3,10,18"} << L{"below1"} << false;
    QTest::newRow("item 0 inside the list") << L{"RK=2,0,18"} << L{"below1"} << false;
    // Without its commas the list reads as one number: a minus inside it is no number.
    QTest::newRow("negative item after the first") << L{"RK=2,-1,18"} << L{"6"} << false;
    // Trays 2 to 199: 488 digits joined, far past the double range, yet only digits and commas.
    QStringList trays;
    for (int n = 2; n <= 199; ++n)
        trays << vm::int_text(n);
    const QString every_tray = trays.join(',');
    QTest::newRow("a manhole on each of 199 trays but the first")
        << L{"NP=199", "NR=198", "RK=" + every_tray} << L{} << false;
    QTest::newRow("long list, a full-width item and full-width commas")
        << L{"NP=199", "NR=198", "RK=２，" + every_tray.mid(2).replace(',', "，")} << L{} << false;
    QTest::newRow("long list with a letter")
        << L{"NP=199", "NR=198", "RK=" + every_tray + "x"} << L{"6"} << false;
    QTest::newRow("long list with an inner blank")
        << L{"NP=199", "NR=198", "RK=" + QString(every_tray).replace(",99,", ", 99,")} << L{"6"}
        << false;
    QTest::newRow("long list goes on to the list rules")
        << L{"NP=199", "NR=199", "RK=" + every_tray + ",200"} << L{"36"} << false;

    // F: spacings and tray counts.
    QTest::newRow("HR and HF below HT1") << L{"HT1=850"} << L{"37", "38"} << false;
    QTest::newRow("HF below HT") << L{"HF=400", "RK=2,11,18"} << L{"38"} << false;
    QTest::newRow("NF beyond NP") << L{"NF=21"} << L{"39"} << false;
    QTest::newRow("NP 0") << L{"NP=0"} << L{"36", "39", "40"} << false;
    QTest::newRow("NF 0") << L{"NF=0"} << L{"41"} << false;
    QTest::newRow("NP and NF 0") << L{"NP=0", "NF=0"} << L{"36", "40", "41"} << false;
    QTest::newRow("NF 1") << L{"NF=1"} << L{"nf1"} << false;
    // The skirt holds the outlet sleeve (219 for DN 50, its axis 934.6 below the bottom
    // tangent line with a 10 mm head) above the base ring, and the skirt manhole (R 225,
    // centred 3·H2/4 down) between the bottom head and the base ring.
    QTest::newRow("skirt holds each, the manhole meets the outlet bend")
        << L{"H2=1100.5"} << L{"skirtMN1"} << false;
    QTest::newRow("skirt manhole touches the ring") << L{"H2=1100"} << L{"skirtM"} << false;
    QTest::newRow("outlet sleeve below the ring")
        << L{"H2=1094"} << L{"skirtN1", "skirtM"} << false;
    QTest::newRow("outlet sleeve just clear") << L{"H2=1095"} << L{"skirtM"} << false;
    QTest::newRow("no walls raise the outlet") << L{"H2=1090", "no_th=1"} << L{"skirtM"} << false;
    QTest::newRow("large outlet needs a taller skirt")
        << L{"H2=1250", "DN1=400", "DO1=406.4", "Th1=8"} << L{"skirtN1"} << false;
    QTest::newRow("skirt rules wait for their values") << L{"H2=1000", "h1="} << L{} << false;
    // Both at once: the manhole's rim clear of the outlet pipe's bend (its outer wall, radius
    // 330.15 about (300, -634.62), comes nearest) and of the drain's crown (75 above the ring).
    QTest::newRow("manhole just meets the bend") << L{"H2=1468"} << L{"skirtMN1"} << false;
    QTest::newRow("manhole just clear of the bend") << L{"H2=1470"} << L{} << false;
    QTest::newRow("slim column: the manhole meets the drain")
        << L{"D=800", "H2=1300"} << L{"skirtMN1"} << false;
    QTest::newRow("slim column: clear of the drain") << L{"D=800", "H2=1401"} << L{} << false;

    // G: pipe walls.
    QTest::newRow("walls beyond radius") << L{"Th1=31", "Th2=30.2", "Th3=40", "Th4=50", "Th5=60"}
                                         << L{"42", "43", "44", "45", "46"} << false;
    QTest::newRow("wall equals radius") << L{"DO1=60", "Th1=30"} << L{} << false;

    // H: the warning does not make the data wrong.
    QTest::newRow("default DN") << L{"DN1=10", "DN2=10", "DN3=10", "DN4=10", "DN5=10"} << L{}
                                << true;
    QTest::newRow("one DN changed") << L{"DN1=10", "DN2=10", "DN3=10", "DN4=10"} << L{} << false;

    // Nozzle pipes of no size: "≤ 0" after the number test, besides the wall's radius test.
    QTest::newRow("DO5 and Th5 negative") << L{"DO5=-60", "Th5=-40"} << L{"DO5z", "Th5z"} << false;
    QTest::newRow("DO2 and Th2 0") << L{"DO2=0", "Th2=0"} << L{"DO2z", "Th2z"} << false;
    QTest::newRow("every pipe 0, in the rows' order")
        << L{"DO1=0", "Th1=0", "DO2=0", "Th2=0", "DO3=0",
             "Th3=0", "DO4=0", "Th4=0", "DO5=0", "Th5=0"}
        << L{"DO1z", "Th1z", "DO2z", "Th2z", "DO3z", "Th3z", "DO4z", "Th4z", "DO5z", "Th5z"}
        << false;
    QTest::newRow("Th2 negative") << L{"Th2=-4"} << L{"Th2z"} << false;
    QTest::newRow("tiny but positive pipe passes") << L{"DO3=0.001", "Th3=0.0005"} << L{} << false;
    QTest::newRow("a negative wall beyond a negative radius")
        << L{"DO2=-60", "Th2=-20"} << L{"43", "DO2z", "Th2z"} << false;

    // Parts on one another where the drawing puts them, each at its limit (a gap of 10 mm,
    // passes), just inside it (the gap cut down, never rounded up to the limit) and where they
    // meet. DN 50 PL PN2.5 flanges are 140 across, T1 and T2 (DN 10) 75, L1 (DN 25) 100; the
    // manhole is 450 (handholes of 100 leave the spaces to the nozzles).
    // N3 at HD/2 and T2 at HD/4: their flanges HD/4 − 70 − 37.5 apart.
    QTest::newRow("N3 and T2 at their limit") << L{"manway=0", "DR=100", "HD=470"} << L{} << false;
    QTest::newRow("N3 and T2 flanges 9.975 apart")
        << L{"manway=0", "DR=100", "HD=469.9"} << L{"N3T2near9"} << false;
    QTest::newRow("N3 and T2 flanges 9 apart")
        << L{"manway=0", "DR=100", "HD=466"} << L{"N3T2near9"} << false;
    QTest::newRow("N3 and T2 flanges 1 apart")
        << L{"manway=0", "DR=100", "HD=434"} << L{"N3T2near1"} << false;
    QTest::newRow("N3 and T2 flanges 0.5 apart")
        << L{"manway=0", "DR=100", "HD=432"} << L{"N3T2near0.5"} << false;
    QTest::newRow("N3 and T2 flanges 0.04 apart read 0.1")
        << L{"manway=0", "DR=100", "HD=430.16"} << L{"N3T2near0.1"} << false;
    QTest::newRow("N3 and T2 flanges touching")
        << L{"manway=0", "DR=100", "HD=430"} << L{"N3T2"} << false;
    // A pipe wider than its own flange (400 on DN 50) comes nearest T2 with its stub, the
    // flanges apart: its top HD/2 − 200 from the axis, T2's stub HD/4 − 9.
    QTest::newRow("N3's pipe 1 from T2") << L{"DO3=400", "HD=840"} << L{"N3T2pipe1"} << false;
    QTest::newRow("N3's pipe on T2") << L{"DO3=400", "HD=836"} << L{"N3T2pipe"} << false;
    // T1 at HB/4 and L1 at HB/2: HB/4 − 37.5 − 50 apart.
    QTest::newRow("T1 and L1 at their limit") << L{"manway=0", "DR=100", "HB=390"} << L{} << false;
    QTest::newRow("T1 and L1 flanges too near")
        << L{"manway=0", "DR=100", "HB=389.9"} << L{"T1L1near9"} << false;
    QTest::newRow("T1 and L1 flanges touching")
        << L{"manway=0", "DR=100", "HB=350"} << L{"T1L1"} << false;
    // N5 (DN 400, 406.4) at HB/2 keeps its pipe HB/2 − 203.2 above the bottom tangent line.
    QTest::newRow("N5 at its limit")
        << L{"manway=0", "DR=100", "HB=426.4", "DN5=400", "DO5=406.4", "Th5=8"} << L{} << false;
    QTest::newRow("N5 too near the bottom tangent line")
        << L{"manway=0", "DR=100", "HB=426.3", "DN5=400", "DO5=406.4", "Th5=8"} << L{"N5tangent9"}
        << false;
    QTest::newRow("N5 on the bottom tangent line")
        << L{"manway=0", "DR=100", "HB=406.4", "DN5=400", "DO5=406.4", "Th5=8"} << L{"N5tangent"}
        << false;
    // N1's flange (70 round its axis 934.62 below the bottom tangent line, x 744 to 760)
    // and the right anchor bolt seat's pad (top 320 above the foot, x 640 to 740): the
    // corners 4 apart across, so 9.17 apart upright at the limit.
    QTest::newRow("N1 at its limit above the bolt seat")
        << L{"manway=0", "DR=100", "H2=1333.8"} << L{} << false;
    QTest::newRow("N1 too near the bolt seat")
        << L{"manway=0", "DR=100", "H2=1333.7"} << L{"N1bolt9"} << false;
    QTest::newRow("N1 on the bolt seat")
        << L{"manway=0", "DR=100", "H2=1300"} << L{"N1bolt"} << false;
    // N4 DN 2000 on a D 2100 column: its plate flange (PN16, C 138) stands 12 above its pipe's
    // foot, where the head's wall, 1.85 thick, rises 2.008 above the foot.
    QTest::newRow("N4 clear of the head's wall")
        << L{"D=2100", "h1=40", "DN4=2000", "DO4=2032", "Th4=10", "PN4=16", "th1=1.8"} << L{}
        << false;
    QTest::newRow("N4's flange too near the head's wall")
        << L{"D=2100", "h1=40", "DN4=2000", "DO4=2032", "Th4=10", "PN4=16", "th1=1.85"}
        << L{"N4head9"} << false;
    QTest::newRow("N4's flange in the head's wall")
        << L{"D=2100", "h1=40", "DN4=2000", "DO4=2032", "Th4=10", "PN4=16", "th1=15"} << L{"N4head"}
        << false;
    // The top manhole (radius 225) at HD/2: HD/2 − 225 ≥ 10 (N3 at DN 10 leaves room to T2).
    QTest::newRow("top manhole at its limit")
        << L{"DN3=10", "DO3=17.2", "Th3=2", "HD=470"} << L{} << false;
    QTest::newRow("top manhole too near the tangent line")
        << L{"DN3=10", "DO3=17.2", "Th3=2", "HD=469.9"} << L{"M1tangent9"} << false;
    QTest::newRow("top manhole on the tangent line")
        << L{"DN3=10", "DO3=17.2", "Th3=2", "HD=450"} << L{"M1tangent"} << false;
    // A recessed pan's deck stands 55 above the tray: HD/2 − 225 − 55 ≥ 10.
    QTest::newRow("top manhole at its limit over a recessed pan")
        << L{"DN3=10", "DO3=17.2", "Th3=2", "HD=580", "pan=凹形"} << L{} << false;
    QTest::newRow("top manhole too near tray 1's recessed pan")
        << L{"DN3=10", "DO3=17.2", "Th3=2", "HD=579.9", "pan=凹形"} << L{"M1pan9"} << false;
    QTest::newRow("top manhole on tray 1's recessed pan")
        << L{"DN3=10", "DO3=17.2", "Th3=2", "HD=560", "pan=凹形"} << L{"M1pan"} << false;
    QTest::newRow("bottom manhole at its limit") << L{"HB=470"} << L{} << false;
    QTest::newRow("bottom manhole too near the tangent line")
        << L{"HB=469.9"} << L{"M5tangent9"} << false;
    QTest::newRow("bottom manhole on the tangent line") << L{"HB=450"} << L{"M5tangent"} << false;
    // Between flat trays: HR/2 − 125 ≥ 10 for a handhole of 250.
    QTest::newRow("handholes at their limit")
        << L{"manway=0", "DR=250", "HT1=200", "HT2=200", "HR=270"} << L{} << false;
    QTest::newRow("handholes too near the trays")
        << L{"manway=0", "DR=250", "HT1=200", "HT2=200", "HR=269.9"} << L{"deck9"} << false;
    // A wide downcomer brings the inlet weir of the tray below (Ls 70 inside the apron of the
    // tray above) under the opening: HR ≥ DR + 20 is then not enough.
    QTest::newRow("manholes too near the inlet weirs below")
        << L{"Wd1=320", "Wd2=320", "HR=600", "hw1=200", "hw2=200"} << L{"weir7"} << false;
    QTest::newRow("handholes on the inlet weirs below")
        << L{"manway=0", "DR=250",  "HT1=200", "HT2=200", "HR=300",
             "Wd1=410",  "Wd2=410", "hw1=120", "hw2=120"}
        << L{"deck"} << false;
    // Above a recessed pan: HR/2 − 250 − 55 ≥ 10 for a manhole of 500.
    QTest::newRow("manholes at their limit over recessed pans")
        << L{"DR=500", "pan=凹形", "HR=630"} << L{} << false;
    QTest::newRow("manholes too near the recessed pans")
        << L{"DR=500", "pan=凹形", "HR=629.9"} << L{"pan9"} << false;
    QTest::newRow("manholes on the recessed pans")
        << L{"DR=500", "pan=凹形", "HR=610"} << L{"pan"} << false;
    // The apron of the tray above stands R − Wd from the axis: 600 − Wd − 225 ≥ 10.
    QTest::newRow("downcomers at their limit") << L{"Wd1=365", "Wd2=365"} << L{} << false;
    QTest::newRow("rectifying downcomers too near the openings")
        << L{"Wd1=365.1"} << L{"downcomer1near9"} << false;
    QTest::newRow("rectifying downcomers on the openings")
        << L{"Wd1=375"} << L{"downcomer1"} << false;
    QTest::newRow("stripping downcomer too near an opening")
        << L{"Wd2=365.1"} << L{"downcomer2near9"} << false;
    // A line counts places at one gap: an apron ending 40 above M2's centre (h0 440 of HR 800)
    // comes 8.45 near, the one beside M3 (HF 1000) 5.
    QTest::newRow("downcomers at two gaps, a line each")
        << L{"Wd1=370", "h01=440", "HF=1000"} << L{"downcomer1near8", "downcomer1near5"} << false;
    // The template's trays put their apron 0.35·D from the axis: 210 − r ≥ 10 at D 600.
    QTest::newRow("template trays at their limit")
        << L{"no_tbcc=1", "D=600", "DR=400", "manway=0"} << L{} << false;
    QTest::newRow("template trays' downcomers through the openings")
        << L{"no_tbcc=1", "D=600", "DR=450"} << L{"blockdowncomer"} << false;

    // Tray numbers of the opening list compared as numbers, as the drawing reads them.
    QTest::newRow("feed tray in full-width digits")
        << L{"HF=750", "RK=2,１０,18"} << L{"33"} << false;
    QTest::newRow("feed tray with a leading zero")
        << L{"HF=750", "RK=2,010,18"} << L{"33"} << false;
    QTest::newRow("feed tray with an underscore") << L{"HF=750", "RK=2,1_0,18"} << L{"33"} << false;
    QTest::newRow("feed tray in Arabic-Indic digits")
        << L{"HF=750", "RK=2,١٠,18"} << L{"33"} << false;
    QTest::newRow("feed tray opening, HF equal to HR") << L{"HF=800", "RK=2,١٠,18"} << L{} << false;
    QTest::newRow("tray 1 with a leading zero") << L{"RK=01,10,18"} << L{"34"} << false;
    QTest::newRow("tray 1 in full-width digits") << L{"RK=１,10,18"} << L{"34"} << false;

    // Up to the largest number: too large for any sheet (the sheet's rule says so), or a
    // sum past the largest number; never a false line from an overflowing sum.
    QTest::newRow("skirt of 1e308") << L{"H2=1e308"} << L{} << false;
    QTest::newRow("top space of 1e308") << L{"HD=1e308"} << L{} << false;
    QTest::newRow("feed pipe of 1e308") << L{"DO2=1e308"} << L{} << false;
    QTest::newRow("the largest skirt") << L{"H2=1.7976931348623157e308"} << L{} << false;
    QTest::newRow("spaces whose sum overflows") << L{"HD=1e308", "HB=1e308"} << L{"total"} << false;

    // Problems of every block at once, numbered in the order the tests run.
    QTest::newRow("many") << L{"HT1=", "DO1=", "Wd1=", "cyl=", "NR=2", "NF=0", "Th5=99"}
                          << L{"1", "10", "20", "28", "32", "41", "46"} << false;
}

void TestTab1Check::report()
{
    QFETCH(QStringList, changes);
    QFETCH(QStringList, expected);
    QFETCH(bool, prompt);
    CheckInput in = good_input();
    for (const QString &c : changes)
        apply(in, c);
    const CheckResult r = run_checks(in);
    if (r.problems.messages() != expand(expected))
        qInfo("found:\n%s", qPrintable(r.problems.messages().join('\n')));
    QCOMPARE(r.problems.messages(), expand(expected));
    QCOMPARE(r.ok(), expected.isEmpty());
    QCOMPARE(r.prompt, prompt ? kPrompt : QString());
}

void TestTab1Check::reportBody()
{
    CheckResult ok;
    QCOMPARE(ok.body(), QString("       ✅数据合理\n"));
    CheckInput in = good_input();
    apply(in, "HT1=");
    apply(in, "NF=0");
    QCOMPARE(run_checks(in).body(),
             QString("    ❌1.【主要尺寸】精馏段塔板间距HT1中含有非数字(或空)\n"
                     "    ❌2.【主要尺寸】进料板的位置NF不能为0\n"));
}

namespace {
QImage icon_image(const QIcon &icon) { return icon.pixmap(QSize(30, 20)).toImage(); }
}  // namespace

void TestTab1Check::formCheck_data()
{
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("prompt");
    QTest::addColumn<QStringList>("icons");  // r, e, c per page
    using L = QStringList;
    QTest::newRow("good") << L{} << "       ✅数据合理\n"
                          << false << L{"r", "r", "r", "r", "r", "r"};
    QTest::newRow("default DN only")
        << L{"DN1=10", "DN2=10", "DN3=10", "DN4=10", "DN5=10"} << "       ✅数据合理\n"
        << true << L{"r", "c", "r", "r", "r", "r"};
    QTest::newRow("nozzle problem and default DN")
        << L{"DN1=10", "DN2=10", "DN3=10", "DN4=10", "DN5=10", "DO3="}
        << "    ❌1.【主要接管】接管N3外径中含有非数字(或空)\n"
        << true << L{"r", "e", "r", "r", "r", "r"};
    QTest::newRow("pages 0, 2 and 4")
        << L{"HD=50", "hw2=", "cyl=0"}
        << "    ❌1.【主要尺寸】塔顶空间HD过小，注：软件中长度单位均为mm\n"
           "    ❌2.【塔板尺寸】提馏段堰高hw2含有非数字(或空)\n"
           "    ❌3.【壁厚设计】塔体壁厚不能小于等于0\n"
           "    ❌4.【壁厚设计】上封头壁厚不能小于等于0\n"
           "    ❌5.【壁厚设计】下封头壁厚不能小于等于0\n"
           "    ❌6.【壁厚设计】裙座壁厚不能小于等于0\n"
        << false << L{"e", "r", "e", "r", "e", "r"};
    // Typed into the form, a downcomer width past the diameter gives no weir length.
    QTest::newRow("downcomer width 1e9")
        << L{"Wd1=1000000000"}
        << "    ❌1.【塔板尺寸】精馏段降液管宽度Wd1不能大于等于塔半径\n"
           "    ❌2.【塔板尺寸】精馏段降液管宽度Wd1过大，无法由其算出堰长lw1\n"
        << false << L{"r", "r", "e", "r", "r", "r"};
    // Typed into the form, a downcomer width of 0 gives a weir length of 0.0 as well.
    QTest::newRow("downcomer width 0") << L{"Wd1=0"}
                                       << "    ❌1.【塔板尺寸】精馏段降液管宽度Wd1不能小于等于0\n"
                                          "    ❌2.【塔板尺寸】精馏段堰长lw1不能小于等于0\n"
                                       << false << L{"r", "r", "e", "r", "r", "r"};
}

// check_data reads the real form: report on the board, outcome, page icons.
void TestTab1Check::formCheck()
{
    QFETCH(QStringList, changes);
    QFETCH(QString, body);
    QFETCH(bool, prompt);
    QFETCH(QStringList, icons);

    QMainWindow window;
    Tab1Form *ui = Tab1Form::setup_on(&window);
    init_main_ui(*ui);
    bind_control(*ui);
    CheckInput in = good_input();
    for (const QString &c : changes)
        apply(in, c);
    fill(*ui, in);
    ui->plainTextEdit_messageboard->setPlainText("earlier lines");

    check_data(*ui);

    QCOMPARE(ui->plainTextEdit_messageboard->toPlainText(),
             "Mon Jan  5 09:03:02 2026\nℹ️数据检查完成,结果如下：\n" + body +
                 (prompt ? kPrompt : QString()));
    QCOMPARE(ui->is_data_right, body.contains("✅"));
    const QMap<QString, QString> paths = {{"r", ":/icon/icons/1_setup_right.svg"},
                                          {"e", ":/icon/icons/2_setup_err.svg"},
                                          {"c", ":/icon/icons/3_setup_changed.svg"}};
    for (int i = 0; i < 6; ++i) {
        const QString path = paths[icons[i]];
        QCOMPARE(ui->tabWidget->widget(i)->property(kStatusIconProperty).toString(), path);
        QCOMPARE(icon_image(ui->tabWidget->tabIcon(i)), icon_image(vm::PicManager::get_icon(path)));
    }
    // The check corrects nothing.
    QCOMPARE(ui->lineEdit_HD->text(), in.HD);
}

// Help page 3.4 lists every line of the check: each message, without its page tag, is a line of
// one of the page's message cells, a part in italics standing for any text.
void TestTab1Check::helpListsEveryLine()
{
    QStringList lines;
    for (const QString &message : messages())
        lines << message.mid(message.indexOf(QStringLiteral("】")) + 1);
    vm_test::expect_listed(QStringLiteral("3板式塔工艺条件图/3.4数据检查信息.html"), lines);
}

QTEST_MAIN(TestTab1Check)
#include "test_tab1_check.moc"
