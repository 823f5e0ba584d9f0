#pragma once
// Columns for the sheet tests: a column of a diameter and tray count, changed by
// "key=value" texts (so a column a sweep finds can be written into a table as it is
// printed), and the form it comes from, for the input check.
#include <QtTest>

#include "core/textnum.h"
#include "tab1_condition_diagram/tab1_check.h"
#include "tab1_condition_diagram/tab1_davit_table.h"
#include "tab1_condition_diagram/tab1_derived.h"
#include "tab1_condition_diagram/tab1_elevation.h"
#include "tab1_condition_diagram/tab1_params.h"
#include "tab1_condition_diagram/tab1_tube_table.h"

namespace tab1_test {

using vm::tab1::CheckInput;
using vm::tab1::Tab1Params;

struct Quiet : vm::tab1::DrawProgress {
    void drawing_started() override {}
    void progress(int) override {}
    void progress_in_time(int, int) override {}
};

inline void set_openings(Tab1Params &p, const QStringList &trays)
{
    p.N_RENKONG = trays;
    p.SR = int(p.N_RENKONG.size());
}

// The openings the form places by itself for the column's tray count and feed tray.
inline QStringList automatic_openings(const Tab1Params &p)
{
    QStringList trays;
    for (int t : vm::tab1::cal_manhole_trays(p.NP, p.N_FEED))
        trays << vm::int_text(t);
    return trays;
}

// A column of diameter D with NP trays at 450: its standard head, a main manhole every
// eight trays from the feed (tray NP/2), its automatic davit, walls of 10 and flat pans.
inline Tab1Params column(int D, int NP)
{
    using namespace vm::tab1;
    Tab1Params p;
    p.D = D;
    p.HT1 = p.HT2 = 450;
    p.HD = 1200;
    p.HW = 1500;
    p.NP = NP;
    p.N_FEED = NP / 2;
    p.HF = p.HR = 800;
    p.R_RENKONG = 225;
    p.Ha = 3000;
    const HeadSize head = standard_head(D);
    p.H1 = head.H1;
    p.h1 = head.h1;
    set_openings(p, automatic_openings(p));
    const FlangedNozzle t{50, 60.3, 4.0, "2.5", "PL", "FF"};
    p.main_tube_flange = {t, t, t, t, t};
    const DavitChoice davit = auto_davit(D);
    p.david_size = davit_row(davit_key(davit.W, davit.S));
    p.anchor_bolt_spec = "M48X5";
    p.bhsj = WallThicknesses{10, 10, 10, 10};
    TraySizes pans;
    pans.syplx = "平形";
    pans.IF_jky = true;
    pans.Wd1 = pans.Wd2 = 0.12 * D;
    pans.hw1 = pans.hw2 = 50;
    pans.h01 = pans.h02 = 40;
    p.tbcc = pans;
    return p;
}

inline std::array<vm::tab1::FlangedNozzle *, 5> nozzles(Tab1Params &p)
{
    auto &m = p.main_tube_flange;
    return {&m.N1, &m.N2, &m.N3, &m.N4, &m.N5};
}

// "key=value" changes to a column, applied in order (a feed tray before "openings=auto").
inline void apply(Tab1Params &p, const QString &change)
{
    using namespace vm::tab1;
    const QString key = change.section('=', 0, 0), v = change.section('=', 1);
    const double x = vm::is_number(v) ? vm::to_float(v) : 0;
    if (key == "HT")
        p.HT1 = p.HT2 = x;
    else if (key == "HT1")
        p.HT1 = x;
    else if (key == "HT2")
        p.HT2 = x;
    else if (key == "HD")
        p.HD = x;
    else if (key == "HW")
        p.HW = x;
    else if (key == "Ha")
        p.Ha = x;
    else if (key == "HR")  // the feed spacing with it; "HF=" after it sets that alone
        p.HR = p.HF = x;
    else if (key == "HF")
        p.HF = x;
    else if (key == "DR") {  // handholes below 450
        p.R_RENKONG = x / 2;
        p.is_manhole_checked = x >= 450;
    } else if (key == "davit") {  // "<reach>" of the 500 kg davit, or "<mass>/<reach>"
        const bool both = v.contains('/');
        p.david_size = davit_row(davit_key(both ? vm::to_int(v.section('/', 0, 0)) : 500,
                                           vm::to_int(v.section('/', -1))));
    } else if (key == "no_davit")
        p.checkBox_IF_noDZ_isChecked = true;
    else if (key == "no_walls")
        p.bhsj.reset();
    else if (key == "walls")
        p.bhsj = WallThicknesses{x, x, x, x};
    else if (key == "blocks")
        p.tbcc.reset();
    else if (key == "recessed")
        p.tbcc->syplx = "凹形";
    else if (key == "openings" && v.startsWith("every")) {  // "every<k>": trays k, 2k, …
        QStringList trays;
        const int k = vm::to_int(v.mid(5));
        for (int t = k; t <= p.NP; t += k)
            trays << vm::int_text(t);
        set_openings(p, trays);
    } else if (key == "openings")
        set_openings(p, v == "auto" ? automatic_openings(p) : v.split(','));
    else if (key == "feed")
        p.N_FEED = int(x);
    else if (key == "N2_DO")  // the feed nozzle's outside diameter
        p.main_tube_flange.N2.DO = x;
    else if (key.size() == 2 && key[0] == u'N' && key[1] >= u'1' && key[1] <= u'5') {
        // "N3=150": nozzle N3 of DN 150, its pipe from the form's pipe table
        FlangedNozzle *t = nozzles(p)[size_t(key[1].unicode() - u'1')];
        const PipeSize *pipe = pipe_size(x);
        QVERIFY2(pipe, qPrintable("no pipe of DN " + v));
        t->DN = x;
        t->DO = vm::to_float(pipe->outside_diameter);
        t->Th = vm::to_float(pipe->wall_thickness);
    } else if (key == "flanges") {  // "SO/16/RF": every nozzle's flange type, rating and face
        const QStringList f = v.split('/');
        QVERIFY2(f.size() == 3, qPrintable("flanges=<type>/<PN>/<face>: " + v));
        for (FlangedNozzle *t : nozzles(p)) {
            t->flange_type = f[0];
            t->PN = f[1];
            t->mfm_type = f[2];
        }
    } else
        QFAIL(qPrintable("unknown change " + change));
}

// The form a column comes from, so that the check can be asked about it.
inline CheckInput form_of(const Tab1Params &p)
{
    using vm::float_text;
    CheckInput in;
    in.HT1 = float_text(p.HT1);
    in.HT2 = float_text(p.HT2);
    in.HD = float_text(p.HD);
    in.HB = float_text(p.HW);
    in.H2 = float_text(p.Ha);
    in.h1 = float_text(p.h1);
    in.manholes = p.N_RENKONG.join(',');
    in.D = vm::int_text(qint64(p.D));
    in.DR = vm::int_text(qint64(2 * p.R_RENKONG));
    in.HR = vm::int_text(qint64(p.HR));
    in.HF = vm::int_text(qint64(p.HF));
    in.NP = p.NP;
    in.NF = p.N_FEED;
    in.NR = p.SR;
    in.manway = p.is_manhole_checked;
    const auto tubes = p.main_tube_flange.all();
    for (int n = 0; n < 5; ++n) {
        in.DO[n] = float_text(tubes[size_t(n)]->DO);
        in.Th[n] = float_text(tubes[size_t(n)]->Th);
        in.DN[n] = vm::int_text(qint64(tubes[size_t(n)]->DN));
        in.flange_type[n] = tubes[size_t(n)]->flange_type;
        in.PN[n] = tubes[size_t(n)]->PN;
        in.face[n] = tubes[size_t(n)]->mfm_type;
    }
    in.H1 = float_text(p.H1);
    in.anchor_bolt_spec = p.anchor_bolt_spec;
    in.no_tray_sizes = !p.tbcc;
    if (p.tbcc) {
        in.Wd1 = float_text(p.tbcc->Wd1);
        in.Wd2 = float_text(p.tbcc->Wd2);
        in.lw1 = in.lw2 = float_text(0.7 * p.D);
        in.hw1 = float_text(p.tbcc->hw1);
        in.hw2 = float_text(p.tbcc->hw2);
        in.h01 = float_text(p.tbcc->h01);
        in.h02 = float_text(p.tbcc->h02);
        in.pan_type = p.tbcc->syplx;
        in.inlet_weir = p.tbcc->IF_jky;
    }
    in.no_wall_thickness = !p.bhsj;
    if (p.bhsj) {
        in.cylinder_th = float_text(p.bhsj->cylinder_th);
        in.head_th1 = float_text(p.bhsj->head_th1);
        in.head_th2 = float_text(p.bhsj->head_th2);
        in.skirt_th = float_text(p.bhsj->skirt_th);
    }
    return in;
}

}  // namespace tab1_test
