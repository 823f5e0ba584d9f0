// The eight nozzles and the davit of a sample column drawn into the tab-1 template, saved,
// and read back by the independent reader.
#include <QtTest>
#include <cmath>

#include "cad/sample.h"
#include "tab1_condition_diagram/tab1_davit_table.h"
#include "tab1_condition_diagram/tab1_tube_table.h"
#include "tab1_condition_diagram/tab1_vessel_primitives.h"
#include "core/textnum.h"

using namespace vm::cad;
using vm::tab1::FlangedNozzle;

namespace {

// Turns the table row for dn into a nozzle, parsing the row's text columns into numbers. dn has to
// be a size that pipe_size knows, since the row is used without a further look. Note the order:
// type comes before pn in the parameters, but pn comes first in the struct.
FlangedNozzle pipe(double dn, const char *type, const char *pn, const char *face)
{
    const vm::tab1::PipeSize *row = vm::tab1::pipe_size(dn);
    return {dn,  vm::to_float(row->outside_diameter), vm::to_float(row->wall_thickness), pn, type,
            face};
}

// Counts per entity type and layer as the reader reports them.
QMap<QString, int> by_layer(const QJsonObject &read)
{
    // The reader nests layer counts under entity types; they are flattened here to keys such as
    // "LINE 中心线", so two readings can be subtracted key by key.
    QMap<QString, int> out;
    const QJsonObject types = read.value("by_layer").toObject();
    for (auto t = types.begin(); t != types.end(); ++t) {
        const QJsonObject layers = t.value().toObject();
        for (auto l = layers.begin(); l != layers.end(); ++l)
            out[t.key() + " " + l.key()] = l.value().toInt();
    }
    return out;
}

}  // namespace

class TestTab1FittingsSheet : public QObject {
    Q_OBJECT
private slots:
    void sampleColumn();
};

void TestTab1FittingsSheet::sampleColumn()
{
    const QString template_path = QStringLiteral(VELMORA_RUN_DIR "/kovex/c - COPY.dxf");
    QString why;
    // The template has entities of its own, so it is counted before drawing and its counts are
    // taken off the result later.
    const QJsonObject before = sample::ezdxf_read(template_path, &why);
    QVERIFY2(!before.isEmpty(), qPrintable(why));

    auto app = Application::attach_or_start();
    auto doc = app->Documents().Open(template_path);
    doc->ActiveDimStyle(doc->DimStyles().Item("qz1-50"));
    Block &ms = doc->ModelSpace();

    // Column: D 1200, top space 1200, feed spacing 800 between trays 9 and 10, bottom
    // space 1500, shell 11600 long, heads with a 25 flange; shell 10, heads 12, skirt 10.
    const double R = 600, h1 = 25, HD = 1200, HW = 1500, HF = 800, H_Cylinder = 11600;
    const vm::tab1::WallThicknesses walls{10, 12, 12, 10};
    // y is 0 at the top of the shell and falls downwards. Tray 1 lies at -1200 and tray 9 eight
    // spacings of 450 lower, at -4800.
    const double y_tray9 = -HD - 8 * 450;

    // The shell and heads the nozzles and the davit sit on, so the render can be judged.
    for (double x : {R, R + walls.cylinder_th}) {
        vm::tab1::add_line(ms, {-x, 0}, {-x, -H_Cylinder});
        vm::tab1::add_line(ms, {x, 0}, {x, -H_Cylinder});
    }
    vm::tab1::add_line(ms, {-R, 0}, {R, 0});
    vm::tab1::add_line(ms, {-R, -H_Cylinder}, {R, -H_Cylinder});
    // t = 0 gives the inner surface with half-axes 600 and 300, t = 12 the outer one with 612 and
    // 312. The thickness is added to both half-axes, so the outer ratio is 312/612 and not one
    // half.
    for (double t : {0.0, walls.head_th1}) {
        Ellipse *top = ms.AddEllipse({0, h1}, {R + t, 0}, (R / 2 + t) / (R + t));
        top->StartAngle(0);
        top->EndAngle(kPi);
        top->Layer("设备轮廓线");
        Ellipse *bottom = ms.AddEllipse({0, -H_Cylinder - h1}, {R + t, 0}, (R / 2 + t) / (R + t));
        bottom->StartAngle(kPi);
        bottom->EndAngle(2 * kPi);
        bottom->Layer("设备轮廓线");
    }
    // Taken after the ten shell and head entities, so the count further down covers nozzles and
    // davit alone.
    const int context = ms.Count();

    const FlangedNozzle N1 = pipe(100, "SO", "16", "RF"), N2 = pipe(80, "PL", "6", "FF"),
                        N3 = pipe(50, "SO", "10", "MF(M)"), N4 = pipe(150, "SO", "25", "OSG(OG)"),
                        N5 = pipe(200, "SO", "16", "TG(G)");
    // Copies of N5 keep its slip-on type, rating and face; just the three pipe sizes are replaced.
    FlangedNozzle T = N5, L1 = N5;
    T.DN = 10, T.DO = 18, T.Th = 2;
    L1.DN = 25, L1.DO = 34, L1.Th = 4;
    // Height of the top head's outer surface at distance x from the axis, from the ellipse with
    // half-axes 612 and 312.
    const auto top_outer = [&](double x) {
        const double a = R + walls.head_th1, b = R / 2 + walls.head_th1;
        return h1 + (b / a) * std::sqrt(a * a - x * x);
    };
    // Inner surface of the top head where the outer wall of N4 meets it; the inner ellipse is half
    // as high as it is wide, hence the 0.5.
    const double yi = h1 + 0.5 * std::sqrt(R * R - (N4.DO / 2) * (N4.DO / 2));
    // The outer surface is higher at the pipe's inner wall than at its outer wall, so this
    // difference is positive.
    const double n4_offset = top_outer(N4.DO / 2 - N4.Th) - top_outer(N4.DO / 2);
    const double y_n1 =
        -H_Cylinder - h1 - 0.5 * std::sqrt(R * R - (N1.DO / 2) * (N1.DO / 2)) - R - walls.head_th2;

    const double t = walls.cylinder_th;
    // N2 sits in the middle of the feed spacing: -4800 - 400 = -5200.
    vm::tab1::draw_tube_fl(ms, N2, {R, y_tray9 - HF / 2}, "right", "N2", t);
    vm::tab1::draw_tube_fl(ms, N3, {R, -HD / 2}, "right", "N3", t);
    vm::tab1::draw_tube_fl(ms, N5, {-R, -H_Cylinder + HW / 2}, "left", "N5", t);
    vm::tab1::draw_tube_fl(ms, N4, {0, yi}, "up", "N4", walls.head_th1, n4_offset);
    vm::tab1::draw_tube_fl(ms, T, {R, -HD / 4}, "right", "T2", t);
    vm::tab1::draw_tube_fl(ms, T, {R, -H_Cylinder + 0.25 * HW}, "right", "T1", t);
    vm::tab1::draw_tube_fl(ms, L1, {R, -H_Cylinder + 0.5 * HW}, "right", "L1", t);
    vm::tab1::draw_tube_fl(ms, N1, {R, y_n1}, "right", "N1", walls.skirt_th);
    vm::tab1::draw_david(ms, R, vm::tab1::davit_row("常温吊柱W=500 S=900"), walls);
    // Plate flange 8 lines; seven slip-on flanges 15 lines and 2 arcs each; 8 marks; davit 111.
    QCOMPARE(ms.Count() - context, 8 + 7 * 17 + 8 + 111);

    const QString path = QDir::current().absoluteFilePath("fittings_sheet.dxf");
    doc->SaveAs(path);
    QVERIFY(
        save_png(*doc, QDir::current().absoluteFilePath("fittings_sheet.png"), QSize(1600, 2400)));
    doc->Close();

    const QJsonObject after = sample::ezdxf_read(path, &why);
    QVERIFY2(!after.isEmpty(), qPrintable(why));
    QCOMPARE(after.value("errors").toArray().size(), 0);
    QMap<QString, int> added = by_layer(after);
    const QMap<QString, int> had = by_layer(before);
    // A template entity lost on saving would leave a negative count, which survives the removal of
    // zeros and fails the comparison.
    for (auto it = had.begin(); it != had.end(); ++it)
        added[it.key()] -= it.value();
    added.removeIf([](const auto &kv) { return kv.value() == 0; });
    // The first 6 lines and the 4 ellipses are the shell and heads. The davit's 111 entities are
    // 92 + 2 + 4 lines, 9 + 1 arcs and 3 dimensions.
    const QMap<QString, int> expected = {{"LINE 设备轮廓线", 6 + 8 + 7 * 15 + 92},
                                         {"LINE 中心线", 2},
                                         {"LINE 虚线", 4},
                                         {"ARC 设备轮廓线", 7 * 2 + 9},
                                         {"ARC 中心线", 1},
                                         {"MTEXT 文本", 8},
                                         {"DIMENSION 标注", 3},
                                         {"ELLIPSE 设备轮廓线", 4}};
    QCOMPARE(added, expected);
    QStringList marks;
    for (const QJsonValue &v : after.value("texts").toArray())
        if (QStringList{"N1", "N2", "N3", "N4", "N5", "T1", "T2", "L1"}.contains(v.toString()))
            marks << v.toString();
    // The marks are expected in the order of the draw calls above, not sorted by name.
    QCOMPARE(marks, (QStringList{"N2", "N3", "N5", "N4", "T2", "T1", "L1", "N1"}));
}

QTEST_MAIN(TestTab1FittingsSheet)
#include "test_tab1_fittings_sheet.moc"
