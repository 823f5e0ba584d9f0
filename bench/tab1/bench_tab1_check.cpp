// The tab-1 input check alone (run_checks over the form's texts) and its clearance rule
// (vessel_clearances: nozzles, openings, trays drawn into sketches) on the worked column
// (D 1200, 20 trays, openings at 2, 10, 18), a 120-tray and a 200-tray column with the
// form's automatic openings, and a 200-tray column with an opening over every second tray.
// Usage: bench_tab1_check
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

#include "core/textnum.h"
#include "tab1_condition_diagram/tab1_check.h"
#include "tab1_condition_diagram/tab1_clearances.h"
#include "tab1_condition_diagram/tab1_derived.h"

namespace {

using namespace vm::tab1;

// Only the tray count and the openings vary between columns; the other texts are fixed here and
// repeated as numbers in params(). A size changed in one has to be changed in the other, or the
// two timings in main describe different columns.
CheckInput column(int NP, const QString &openings)
{
    CheckInput in;
    in.HT1 = in.HT2 = QStringLiteral("450");
    in.HD = QStringLiteral("1200");
    in.HB = QStringLiteral("1500");
    in.H2 = QStringLiteral("3000");
    in.h1 = QStringLiteral("25");
    in.H1 = QStringLiteral("325");
    in.D = QStringLiteral("1200");
    in.DR = QStringLiteral("450");
    in.HR = in.HF = QStringLiteral("800");
    in.NP = NP;
    in.NF = 10;
    in.manholes = openings;
    // Counted from the same text as the list, so number and list cannot disagree: "2,10,18" gives
    // 3.
    in.NR = int(manhole_items(openings).size());
    for (int n = 0; n < 5; ++n) {
        in.DO[n] = QStringLiteral("60.3");
        in.Th[n] = QStringLiteral("4.0");
        in.DN[n] = QStringLiteral("50");
    }
    in.Wd1 = in.Wd2 = QStringLiteral("150");
    in.lw1 = in.lw2 = QStringLiteral("793.725");
    in.hw1 = in.hw2 = QStringLiteral("50");
    in.h01 = in.h02 = QStringLiteral("40");
    in.cylinder_th = in.head_th1 = in.head_th2 = in.skirt_th = QStringLiteral("10");
    return in;
}

// The same column as the drawing's parameters, for the clearance rule alone.
Tab1Params params(const CheckInput &in)
{
    Tab1Params p;
    p.D = 1200;
    p.HT1 = p.HT2 = 450;
    p.HD = 1200;
    p.HW = 1500;
    p.Ha = 3000;
    p.h1 = 25;
    p.H1 = 325;
    p.NP = in.NP;
    p.N_FEED = in.NF;
    p.SR = in.NR;
    p.N_RENKONG = manhole_items(in.manholes);
    p.HR = p.HF = 800;
    // Half of the 450 that column() puts into DR.
    p.R_RENKONG = 225;
    const FlangedNozzle t{
        50, 60.3, 4.0, QStringLiteral("2.5"), QStringLiteral("PL"), QStringLiteral("FF")};
    p.main_tube_flange = {t, t, t, t, t};
    p.anchor_bolt_spec = QStringLiteral("M48X5");
    TraySizes trays;
    trays.syplx = QStringLiteral("平形");
    trays.IF_jky = true;
    trays.Wd1 = trays.Wd2 = 150;
    trays.hw1 = trays.hw2 = 50;
    trays.h01 = trays.h02 = 40;
    p.tbcc = trays;
    p.bhsj = WallThicknesses{10, 10, 10, 10};
    return p;
}

// Runs f 50 times and keeps the shortest time in milliseconds, since other load on the machine can
// only lengthen a run. f has to be repeatable, and whatever it stores outside is left from the
// last run.
template <class F> double best_ms(F f)
{
    double best = 1e30;
    for (int i = 0; i < 50; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList every_second;
    // Trays 2, 4 and so on to 200 make the 100 openings of the dense column.
    for (int t = 2; t <= 200; t += 2)
        every_second << vm::int_text(t);
    const struct {
        const char *name;
        CheckInput in;
    } columns[] = {
        {"worked (NP 20, 3 openings)", column(20, QStringLiteral("2,10,18"))},
        {"tall (NP 120, 15 openings)", column(120, tray_list_text(cal_manhole_trays(120, 10)))},
        {"taller (NP 200, 25 openings)", column(200, tray_list_text(cal_manhole_trays(200, 10)))},
        {"dense (NP 200, 100 openings)", column(200, every_second.join(u','))},
    };
    for (const auto &c : columns) {
        bool ok = true;
        // The input was built with the table above, so the time covers run_checks alone. Each run
        // overwrites ok; a refused column is still timed and printed.
        const double check = best_ms([&] { ok = run_checks(c.in).ok(); });
        // Converted before the timer starts, to keep this work out of the rule's time.
        const Tab1Params p = params(c.in);
        size_t clashes = 0;
        // The rule is timed by a separate call, not measured inside run_checks. Printing it as a
        // part of the check holds only while params() describes the same column as c.in.
        const double rule = best_ms([&] { clashes = vessel_clearances(p).clashes.size(); });
        std::printf("%-30s  check %6.2f ms (%s), of it the clearance rule %6.2f ms (%zu clashes)\n",
                    c.name, check, ok ? "passes" : "refused", rule, clashes);
    }
    return 0;
}
