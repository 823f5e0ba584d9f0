// Benchmark of the tab-1 fittings on the in-process drawing layer: the eight nozzles and the
// davit of one diagram, and the sweep of every flange row × face × direction with all 40
// davits, drawn and then saved as DXF. Usage: bench_tab1_fittings [repetitions] (default 200)
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "cad/cad.h"
#include "tab1_condition_diagram/tab1_davit_table.h"
#include "tab1_condition_diagram/tab1_flange_table.h"
#include "core/atomic_file.h"

using namespace vm::cad;
using vm::tab1::FlangedNozzle;

namespace {

// Each round gets a new document, so entity counts and times do not build up from earlier rounds.
// Callers start their timer after this returns, which leaves the document and its five layers out
// of the measurement.
std::shared_ptr<Document> sheet()
{
    auto doc = Application::attach_or_start()->Documents().Add();
    for (const char *name : {"设备轮廓线", "中心线", "标注", "文本", "虚线"})
        doc->Layers().Add(QString::fromUtf8(name));
    return doc;
}

double ms_since(const QElapsedTimer &t) { return t.nsecsElapsed() / 1e6; }

// Collects one time per round. median() and best() need at least one sample, which main ensures by
// its lower limits on the rounds.
struct Stats {
    std::vector<double> v;
    void add(double x) { v.push_back(x); }
    double median()
    {
        // Sorts the samples in place, so the order of the rounds is lost; adding more afterwards
        // is fine, as the next call sorts again.
        std::sort(v.begin(), v.end());
        // With an even count this is the upper of the two middle values: 200 samples give index
        // 100, the 101st smallest.
        return v[v.size() / 2];
    }
    double best() { return *std::min_element(v.begin(), v.end()); }
};

// The fittings of a 1200 mm column, in the drawing job's order.
void diagram(Block &ms)
{
    // Seven definitions make eight nozzles, because t is drawn at two heights, as T2 and T1. An x
    // of 600 or -600 is the wall of the 1200 column; N4 points up from the axis at x 0.
    const FlangedNozzle n1{100, 114.3, 6.3, "16", "SO", "RF"}, n2{80, 88.9, 5.6, "6", "PL", "FF"},
        n3{50, 60.3, 4, "10", "SO", "MF(M)"}, n4{150, 168.3, 7.1, "25", "SO", "OSG(OG)"},
        n5{200, 219.1, 8, "16", "SO", "TG(G)"}, t{10, 18, 2, "16", "SO", "TG(G)"},
        l1{25, 34, 4, "16", "SO", "TG(G)"};
    vm::tab1::draw_tube_fl(ms, n2, {600, -5200}, "right", "N2", 10);
    vm::tab1::draw_tube_fl(ms, n3, {600, -600}, "right", "N3", 10);
    vm::tab1::draw_tube_fl(ms, n5, {-600, -10850}, "left", "N5", 10);
    vm::tab1::draw_tube_fl(ms, n4, {0, 314.6}, "up", "N4", 12, 1.8);
    vm::tab1::draw_tube_fl(ms, t, {600, -300}, "right", "T2", 10);
    vm::tab1::draw_tube_fl(ms, t, {600, -11225}, "right", "T1", 10);
    vm::tab1::draw_tube_fl(ms, l1, {600, -10850}, "right", "L1", 10);
    vm::tab1::draw_tube_fl(ms, n1, {600, -12534}, "right", "N1", 10);
    vm::tab1::draw_david(ms, 600, vm::tab1::davit_row("常温吊柱W=500 S=900"),
                         vm::tab1::WallThicknesses{10, 12, 12, 10});
}

// Every row of the flange table with each face the form offers for its type, in each
// direction, on a grid; then the 40 davits. Returns the nozzle count.
int sweep(Block &ms)
{
    // Type PL gets these two faces and every other type the eight below, so with three directions
    // a PL row gives 6 nozzles and another row 24.
    const QStringList plate = {"FF", "RF"};
    const QStringList slip_on = {"FF",    "RF",    "MF(M)",   "MF(F)",
                                 "TG(T)", "TG(G)", "OSG(OS)", "OSG(OG)"};
    int n = 0;
    for (const auto &type : vm::tab1::falan_PN_db().types())
        for (const auto &p : type.pns)
            for (const auto &[dn, row] : p.rows)
                for (const QString &face : type.type == "PL" ? plate : slip_on)
                    for (const char *dir : {"right", "left", "up"}) {
                        // Both sizes are computed from dn to have plausible input for every row:
                        // dn 200 gives 218 and 4, while dn 50 gives 60.5 and the lower limit of 2,
                        // as 50 / 50 is only 1.
                        const double DO = dn * 1.05 + 8, Th = std::max(2.0, dn / 50);
                        const FlangedNozzle t{dn, DO, Th, p.pn, type.type, face};
                        // n is also the place on the grid, 60 to a row and 3000 apart: nozzle 61
                        // goes to (3000, -3000). The integer division picks the row.
                        vm::tab1::draw_tube_fl(ms, t, {(n % 60) * 3000.0, (n / 60) * -3000.0}, dir,
                                               "N1", 10);
                        ++n;
                    }
    for (const auto &entry : vm::tab1::david_sta_size())
        vm::tab1::draw_david(ms, 600, entry.second, std::nullopt);
    return n;
}

}  // namespace

int main(int argc, char **argv)
{
    vm::ignore_file_size_signal();  // a save past ulimit -f fails with its reason
    // Text that is not a number reads as 0 and is raised to 1, so the statistics are never empty.
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;

    Stats one;
    int entities = 0;
    for (int i = 0; i < reps; ++i) {
        auto doc = sheet();
        QElapsedTimer t;
        t.start();
        diagram(doc->ModelSpace());
        one.add(ms_since(t));
        // Counted after the time is taken; the value printed is that of the last round, before the
        // sweeps below reuse the variable.
        entities = doc->ModelSpace().Count();
        doc->Close();
    }
    std::printf(
        "one diagram (8 nozzles + davit, %d entities): median %.3f ms, best %.3f ms  (goal < 1 ms)\n",
        entities, one.median(), one.best());

    Stats draw, save;
    int nozzles = 0;
    qint64 bytes = 0;
    const QString path = QDir::temp().filePath(QStringLiteral("velmora_bench_tab1_fittings.dxf"));
    // A sweep draws far more than one diagram, so a twentieth of the rounds is enough: 200 give
    // 10, and anything under 80 gives 3.
    const int sweeps = std::max(3, reps / 20);
    for (int i = 0; i < sweeps; ++i) {
        auto doc = sheet();
        QElapsedTimer t;
        t.start();
        nozzles = sweep(doc->ModelSpace());
        draw.add(ms_since(t));
        entities = doc->ModelSpace().Count();
        // Restarted after the count, so that the save time holds SaveAs alone.
        t.restart();
        doc->SaveAs(path);
        save.add(ms_since(t));
        // Read while the file is still there; every sweep saves to the same path, and it is
        // removed after the last one.
        bytes = QFile(path).size();
        doc->Close();
    }
    QFile::remove(path);
    std::printf(
        "sweep (%d nozzles + 40 davits, %d entities): draw median %.1f ms, best %.1f ms  (goal < 50 ms)\n",
        nozzles, entities, draw.median(), draw.best());
    std::printf("sweep saved as DXF (%.1f MB): median %.1f ms, best %.1f ms  (goal < 500 ms)\n",
                bytes / 1048576.0, save.median(), save.best());
    // The goals are only printed for comparison; a run that misses them also ends with 0.
    return 0;
}
