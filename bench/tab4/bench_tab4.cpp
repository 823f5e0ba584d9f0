// Benchmark of tab 4 on two runs: the worked example (3 table columns, 8 steps) and a run
// whose curve lies just above the operating lines (1000 table columns, 990 steps). For each:
// check_data, fig_cal, and the whole diagram job with PDF (draw, SaveAs, PlotToFile), then
// the peak memory of the process. Usage: bench_tab4 (runs offscreen in a scratch folder).
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

#include "core/textnum.h"
#include "tab4_graphical/tab4_worker.h"
#include "tab4_graphical/tab4_window.h"
#include "ui_fig_stage_ui.h"
#include "core/atomic_file.h"

using namespace vm::tab4;

namespace {

double peak_mb()
{
    struct rusage u;
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

struct Case {
    const char *name;
    QStringList x, y;
    double fields[6];
};

Case worked()
{
    return {"worked example",
            {"0.1", "0.3", "0.6"},
            {"0.3", "0.6", "0.85"},
            {0.95, 0.05, 0.6, 0.38, 1.5, -0.025}};
}

// The operating lines of the worked example, the curve 0.00091 above them (a straight run
// from the origin below x 0.05), sampled at 1000 points.
Case long_run()
{
    Case c{"1000 columns", {}, {}, {0.95, 0.05, 0.6, 0.38, 1.5, -0.025}};
    auto op = [](double x) { return x < 0.45 ? 1.5 * x - 0.025 : 0.6 * x + 0.38; };
    const double delta = 0.00091;
    for (int i = 0; i < 1000; ++i) {
        const double x = i / 999.0;
        const double y = x < 0.05 ? (op(0.05) + delta) * x / 0.05 : op(x) + delta;
        c.x << vm::float_text(x);
        c.y << vm::float_text(y);
    }
    return c;
}

template <class F> double median_ms(int runs, F f)
{
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer e;
        e.start();
        f();
        t.push_back(e.nsecsElapsed() / 1e6);
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

}  // namespace

int main(int argc, char **argv)
{
    vm::ignore_file_size_signal();  // a save past ulimit -f fails with its reason
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("kovex"));
    QFile::copy(QStringLiteral(VELMORA_RUN_DIR "/kovex/fig.dxf"),
                dir.filePath(QStringLiteral("kovex/fig.dxf")));
    QDir::setCurrent(dir.path());

    for (const Case &c : {worked(), long_run()}) {
        FigMainWindow w;
        auto &ui = *w.ui;
        QLineEdit *edits[] = {ui.fig_lineEdit_XD_LK,       ui.fig_lineEdit_XW_LK,
                              ui.fig_lineEdit_distill_k,   ui.fig_lineEdit_distill_b,
                              ui.fig_lineEdit_stripping_k, ui.fig_lineEdit_stripping_b};
        for (int i = 0; i < 6; ++i)
            edits[i]->setText(vm::float_text(c.fields[i]));
        fill_vle_table(*ui.tableWidget, c.x, c.y);
        bool ok = false;
        const double check = median_ms(9, [&] { ok = w.check_data(); });
        if (!ok) {
            std::printf("%s: the check refused the data\n", c.name);
            return 1;
        }
        FigParams p{c.fields[0], c.fields[1], *w.equalibru_data, c.fields[2],
                    c.fields[3], c.fields[4], c.fields[5]};
        std::shared_ptr<FigCalSolution> solved;
        const double step = median_ms(9, [&] {
            solved = std::make_shared<FigCalSolution>(p);
            solved->fig_cal();
        });
        FigCADThread job(solved, dir.filePath(QStringLiteral("bench.dxf")), true);
        bool drawn = false;
        const double job_ms =
            median_ms(3, [&] { drawn = job.fig_draw(*solved, job.pdf_path, true); });
        std::printf(
            "%-15s columns %4lld  steps %4zu  check_data %8.3f ms  fig_cal %8.3f ms  job %8.1f ms%s\n",
            c.name, static_cast<long long>(c.x.size()), solved->theoretical_steps.size(), check,
            step, job_ms, drawn ? "" : "  (job failed)");
    }
    std::printf("peak memory %.1f MB\n", peak_mb());
    return 0;
}
