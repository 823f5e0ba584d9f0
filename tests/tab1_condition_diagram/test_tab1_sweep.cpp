// A sweep over legal columns, beyond what a hand-made table holds: a deterministic sample
// from the form's ranges (diameters, tray counts, spacings, openings on many trays, every
// sheet, davit, wall, pan and skirt options). Each column the form's check passes is drawn,
// or refused by the sheet check for its height alone (too tall for its sheet at 1:100, and
// for every larger sheet), or refused with the name of a larger sheet, where the sweep draws
// it; any other refusal of a legal column is a finding. Every drawing is read back by the
// independent reader (tab1_sheet_check.py) and by its pixels (vm::cad::read_ink, each text
// drawn alone at 300 dpi: a line not its own touching its ink, two texts within 0.2 mm of one
// another, over the whole sheet, tables and title block included): neither may find anything
// a draftsman would refuse. The next smaller factor of its band must not read clean (else
// the layout took a larger factor than it needed). A refusal that says texts cannot be told
// apart is drawn at the first factor it names, where those texts must stand nearer than the
// layout's clearance. A drawing the sheet choice warns of, naming texts a draftsman must place
// by hand, must have findings on exactly those texts (by the reader or by pixels), no more.
// SWEEP_KIND takes another sample: "ordinary" (top and bottom spaces of 1000 and more,
// every nozzle at most DN D/4, an opening every 5 to 10 trays, over every sheet and factor),
// "everyday" (D 800–3000, 10–60 trays at 400–600, the same spaces, nozzles and openings,
// everyday walls and flanges, with and without davit: no warning either), "tall" (D 400–1200,
// 60–150 trays at 300–450 on A1 and A2) and "narrow" (D 400–600, 45–80 trays at 450 with a
// hand hole of 200 every eight trays, on A1). SWEEP=<n> columns (each kind's default below),
// SWEEP_SEED=<s>; SWEEP_PART=<i>/<n> takes the i-th of n runs of the sample's columns (CTest
// runs each sample in parts, to keep each entry short). SWEEP_REPORT_ONLY=1 measures: it
// prints and writes the counts and passes. Readings not yet at 0 on today's arrangement hold
// to today's counts (kCeilings); every other reading must find nothing.
// The drawings go to a folder in the one the sweep starts in (its work folder under CTest);
// KEEP=1 keeps them with a picture of each, columns.txt, which names the column of each file,
// balloons.json, the table the reader is run with by hand (tab1_sheet_check.py --balloons
// balloons.json <drawing>), and summary.txt, the counts printed, which is also written into
// the starting folder (summary-<kind>-<part>.txt for another sample or a part). A column is named by its
// sample, seed and index and printed as the changes of tab1_columns.h, so a failing one can be
// written into test_tab1_sheet's table. A column the check refuses for two nozzles on one
// another or an opening across a tray or a tangent line is drawn all the same, and the
// reader must find the clash the refusal names.
#include <QtTest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <numeric>
#include <optional>
#include <set>
#include <thread>

#include "cad/cad.h"
#include "cad/ink_findings.h"
#include "core/textnum.h"
#include "support/python.h"
#include "support/sweep_tally.h"
#include "tab1_condition_diagram/tab1_clearances.h"
#include "tab1_condition_diagram/tab1_columns.h"
#include "tab1_condition_diagram/tab1_drawing.h"
#include "tab1_condition_diagram/tab1_reader.h"
#include "tab1_condition_diagram/tab1_flange_table.h"
#include "tab1_condition_diagram/tab1_sheet.h"
#include "tab1_condition_diagram/tab1_tables.h"
#include "tab1_condition_diagram/tab1_tube_table.h"
#include "tab1_condition_diagram/tab1_vessel_primitives.h"

using namespace vm::tab1;
using namespace tab1_test;

namespace {

// Findings of the reader that refuse a drawing.
const char *const kFindings[] = {"audit",           "outside",           "over_tables",
                                 "overlaps",        "far_from_span",     "past_span",
                                 "small_texts",     "small_sheet_texts", "wrong_values",
                                 "crossed",         "nozzle_marks",      "opening_marks",
                                 "tray_numbers",    "balloon_leaders",   "far_rows",
                                 "nozzle_overlaps", "openings_across",   "near",
                                 "opening_sizes",   "dimension_zone",    "leaders",
                                 "table_values"};
const int kExamples = vm_test::Tally::kExamples;  // of each kind, printed with its file

// splitmix64: the same columns on every machine and library.
struct Prng {
    quint64 s;
    quint64 next()
    {
        quint64 z = (s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int in(int lo, int hi) { return lo + int(next() % quint64(hi - lo + 1)); }
    bool chance(int percent) { return in(1, 100) <= percent; }
};

QString num(long long v) { return vm::int_text(v); }

struct Swept {
    QString kind;  // empty: the first sample
    int index = 0;
    QString sheet;
    int D = 0, NP = 0;
    QStringList changes;

    Tab1Params params() const
    {
        Tab1Params p = column(D, NP);
        p.sheet_size = sheet;
        for (const QString &c : changes)
            apply(p, c);
        return p;
    }
    QString text(quint64 seed) const
    {
        return QStringLiteral("[%1SWEEP_SEED=%2 #%3] %4 D=%5 NP=%6 %7")
            .arg(kind.isEmpty() ? QString() : "SWEEP_KIND=" + kind + ' ', num(qint64(seed)),
                 num(index), sheet, num(D), num(NP), changes.join(' '));
    }
};

// The options both samples draw alike: davit, walls, pans; true for recessed pans.
bool fittings(Prng &r, QStringList &ch)
{
    const int davit = r.in(0, 9);
    if (davit >= 7) {  // another row of the table than the automatic one
        const auto &rows = davit_table();
        const DavitRow &row = rows[size_t(r.in(0, int(rows.size()) - 1))];
        ch << "davit=" + num(row.W) + '/' + num(row.S);
    } else if (davit >= 5) {
        ch << QStringLiteral("no_davit");
    }
    if (r.chance(25))
        ch << QStringLiteral("no_walls");
    else
        ch << "walls=" + num(QList<int>{6, 8, 10, 12, 16}[r.in(0, 4)]);
    const bool blocks = r.chance(25), recessed = !blocks && r.chance(40);
    if (blocks)
        ch << QStringLiteral("blocks");
    else if (recessed)
        ch << QStringLiteral("recessed");
    return recessed;
}

// Drawn after the column's other values, so that they stay as they were. Half the columns
// keep DN 50 plate flanges of PN 2.5; the others take another flange and main nozzles up to
// D/4 (one in ten as large as the form takes). Most columns then get the top and bottom
// spaces, the spacing over a recessed pan and the skirt their parts need (the clearance rule
// of tab1_clearances.h, worked out here from the flange table); the others are left as drawn,
// so that the check's refusals of parts on one another are tried too.
struct Drawn {
    int DR, HR, HF, HD, HW, Ha;
};
void nozzles_and_spaces(Prng &r, Swept &c, const Drawn &was, bool feed_opening, bool recessed)
{
    const int DR = was.DR, HR = was.HR;
    QStringList &ch = c.changes;
    QString type = QStringLiteral("PL"), pn = QStringLiteral("2.5");
    std::array<double, 5> dn{50, 50, 50, 50, 50};
    if (r.chance(50)) {
        type = r.chance(50) ? QStringLiteral("PL") : QStringLiteral("SO");
        const QStringList pns = falan_PN_db().pns(type);
        pn = pns[r.in(0, int(pns.size()) - 1)];
        ch << "flanges=" + type + '/' + pn + '/' + (r.chance(50) ? "FF" : "RF");
        const std::vector<double> dns = falan_PN_db().dns(type, pn);
        for (int n = 0; n < 5; ++n) {
            // N1 within half the diameter, N4 within the diameter, as the check has them.
            const double most = n == 0 ? c.D / 2.0 : (n == 3 ? c.D : 2.0 * c.D);
            const double limit = r.chance(90) ? c.D / 4.0 : most;
            std::vector<double> fit;
            for (double d : dns)
                if (const PipeSize *pipe = pipe_size(d);
                    pipe && d <= limit && vm::to_float(pipe->outside_diameter) < most)
                    fit.push_back(d);
            if (fit.empty())
                continue;
            dn[size_t(n)] = fit[size_t(r.in(0, int(fit.size()) - 1))];
            ch << QStringLiteral("N%1=").arg(n + 1) + num(qint64(dn[size_t(n)]));
        }
    }
    const auto flange = [&](double d) { return falan_PN_db().row(type, pn, d).at(0); };
    const double rr = DR / 2.0, gap = kClearance;
    const auto up = [](double v, int step) { return step * int(std::ceil(v / step)); };
    // N3 at HD/2 and T2 (DN 10) at HD/4; the top manhole at HD/2 over tray 1.
    const double HD = std::max(4 * (flange(dn[2]) / 2 + flange(10) / 2 + gap),
                               2 * (rr + gap + (recessed ? 55 : 0)));
    if (r.chance(85) && was.HD < HD)
        ch << "HD=" + num(up(HD, 100));
    // T1 (DN 10) at HB/4 and L1 (DN 25) at HB/2; N5 and the bottom opening at HB/2.
    const double pipe5 = vm::to_float(pipe_size(dn[4])->outside_diameter);
    const double HW =
        std::max({4 * (flange(10) / 2 + flange(25) / 2 + gap), 2 * (rr + gap), pipe5 + 2 * gap});
    if (r.chance(85) && was.HW < HW)
        ch << "HW=" + num(up(HW, 100));
    // An opening over a recessed pan stands half its spacing above the tray, the deck 55 up.
    const int least_HR = up(2 * (rr + gap + 55), 50);
    if (recessed && HR < least_HR && least_HR <= 2000 && r.chance(85)) {
        ch << "HR=" + num(least_HR);  // sets the feed spacing too: put it back
        ch << "HF=" + num(feed_opening ? std::max(least_HR, was.HF) : was.HF);
    }
    // The outlet's flange above the anchor bolt seat (320 high at most here, M48).
    const double R = c.D / 2.0;
    const double outlet = 40 + 0.5 * R + R + 16 + flange(dn[0]) / 2;
    const int Ha = up(outlet + 320 + 2 * gap + 50, 100);
    if (r.chance(85) && was.Ha < Ha)
        ch << "Ha=" + num(Ha);
}

// Column k of a seed: its own stream, so a larger sample keeps the smaller one's columns.
// Values come from the form's lists (D, HR, HF, DR by opening kind) and ranges; most columns
// pass the check by construction, the check still decides.
Swept sample(quint64 seed, int k, int NP)
{
    Prng r{seed * 0x100000001B3ull ^ quint64(k) * 0xD1B54A32D192ED03ull};
    Swept c;
    c.index = k;
    c.sheet = QStringList{"A1", "A2", "A3"}[k % 3];
    c.D = 100 * r.in(6, 45);
    const int band = r.in(1, 20);
    c.NP = NP ? NP : band <= 12 ? r.in(8, 60) : band <= 17 ? r.in(61, 120) : r.in(121, 200);
    QStringList &ch = c.changes;
    const auto put = [&ch](const char *key, long long v) {
        ch << QString::fromLatin1(key) + '=' + num(v);
    };
    const int HT1 = 50 * r.in(6, 12), HT2 = r.chance(60) ? HT1 : 50 * r.in(6, 12);
    const bool manholes = r.chance(55);
    const int DR = manholes ? (r.chance(50) ? 450 : 500) : 50 * r.in(2, 5);
    const int least_HR = std::max({HT1, HT2, DR + 50});
    const int HR = manholes ? 600 : 50 * r.in(least_HR / 50, 12);
    const int NF = r.in(2, c.NP);

    QStringList openings;
    bool automatic = false;
    const int style = r.in(0, 4);
    switch (style) {
    case 0:  // as the form places them
        automatic = true;
        for (int t : cal_manhole_trays(c.NP, NF))
            openings << num(t);
        break;
    case 1:  // every second or every third tray
    case 2:
        for (int t = r.in(2, style + 2); t <= c.NP; t += style + 1)
            openings << num(t);
        break;
    case 3:  // a few anywhere
    {
        const int n = std::min(c.NP - 1, r.in(1, 8));
        std::vector<int> trays;
        while (int(trays.size()) < n) {
            const int t = r.in(2, c.NP);
            if (std::find(trays.begin(), trays.end(), t) == trays.end())
                trays.push_back(t);
        }
        std::sort(trays.begin(), trays.end());
        for (int t : trays)
            openings << num(t);
        break;
    }
    default:  // the feed tray and its neighbours
        for (int t = std::max(2, NF - 1); t <= std::min(c.NP, NF + 1); ++t)
            openings << num(t);
    }
    if (openings.isEmpty())
        openings << num(c.NP);
    const bool feed_opening = openings.contains(num(NF));
    const int least_HF = std::max({HT1, HT2, 400, feed_opening ? HR : 0});

    put("HT1", HT1);
    put("HT2", HT2);
    put("DR", DR);
    put("HR", HR);
    const int HF = 50 * r.in(least_HF / 50, 12);
    put("HF", HF);
    const int HD = 100 * r.in(4, 20), HW = 100 * r.in(4, 25);
    const int Ha = 100 * r.in(10 + c.D / 200, 60);  // a skirt that holds its fittings, mostly
    put("HD", HD);
    put("HW", HW);
    put("Ha", Ha);
    put("feed", NF);
    ch << (automatic ? QStringLiteral("openings=auto") : "openings=" + openings.join(','));
    const bool recessed = fittings(r, ch);
    nozzles_and_spaces(r, c, {DR, HR, HF, HD, HW, Ha}, feed_opening, recessed);
    return c;
}

// Every seventh column is as tall as its sheet takes at 1:100: the most trays whose height
// the sheet allows, where a refusal must tell the height from the layout.
Swept sample(quint64 seed, int k)
{
    if (k % 7 != 6)
        return sample(seed, k, 0);
    for (int NP = 200; NP > 8; --NP) {
        const Swept c = sample(seed, k, NP);
        const Tab1Params p = c.params();
        if (working_values(p).H_TOTAL <= 80.0 * sheet_length(p.sheet_size))
            return c;
    }
    return sample(seed, k, 8);
}

// Column k of the ordinary sample: its sheet by k, the factor its height takes by k / 3
// (every factor of the list on every sheet), the tray count that gives that factor (one at
// random where several do, any when none does); spacings, openings and fittings at random.
Swept ordinary(quint64 seed, int k)
{
    Prng r{seed * 0x9E3779B97F4A7C15ull ^ quint64(k) * 0xC2B2AE3D27D4EB4Full};
    Swept base;
    base.kind = QStringLiteral("ordinary");
    base.index = k;
    base.sheet = QStringList{"A1", "A2", "A3"}[k % 3];
    const int target = scfactor_list()[size_t((k / 3) % int(scfactor_list().size()))];
    base.D = 100 * r.in(6, 45);
    const int HT1 = 50 * r.in(6, 12), HT2 = r.chance(60) ? HT1 : 50 * r.in(6, 12);
    const bool manholes = r.chance(55);
    const int DR = manholes ? (r.chance(50) ? 450 : 500) : 50 * r.in(2, 5);
    const int HR = manholes ? 600 : 50 * r.in(std::max({HT1, HT2, DR + 50}) / 50, 12);
    const int step = r.in(5, 10), first = r.in(2, step + 1);
    const int feed_per_mille = r.in(100, 900);
    const int HF_pick = r.in(0, 1000), HD = 100 * r.in(10, 20), HW = 100 * r.in(10, 25);
    const int Ha = 100 * r.in(10 + base.D / 200, 60);
    // Nozzles of the pipe table's sizes up to D/4 that the flange table holds.
    const std::vector<double> flanges = falan_PN_db().dns(QStringLiteral("PL"), "2.5");
    std::vector<int> dns;
    for (const PipeSize &row : tube_def_db())
        if (4 * row.dn <= base.D &&
            std::find(flanges.begin(), flanges.end(), double(row.dn)) != flanges.end())
            dns.push_back(row.dn);
    QStringList nozzles;
    for (int n = 1; n <= 5; ++n)
        nozzles << QStringLiteral("N%1=%2").arg(n).arg(dns[size_t(r.in(0, int(dns.size()) - 1))]);
    QStringList extras;
    fittings(r, extras);

    const auto with_trays = [&](int NP) {
        Swept c = base;
        c.NP = NP;
        const int NF = std::clamp(NP * feed_per_mille / 1000, 2, NP);
        QStringList openings;
        for (int t = std::min(first, NP); t <= NP; t += step)
            openings << num(t);
        const bool feed_opening = openings.contains(num(NF));
        const int least_HF = std::max({HT1, HT2, 400, feed_opening ? HR : 0}) / 50;
        const int HF = 50 * (least_HF + HF_pick % (12 - least_HF + 1));
        c.changes = QStringList{"HT1=" + num(HT1), "HT2=" + num(HT2),
                                "DR=" + num(DR),   "HR=" + num(HR),
                                "HF=" + num(HF),   "HD=" + num(HD),
                                "HW=" + num(HW),   "Ha=" + num(Ha),
                                "feed=" + num(NF), "openings=" + openings.join(',')} +
                    nozzles + extras;
        return c;
    };
    // The band's factor grows with the height, the height with the trays: the tray counts
    // of the target factor are one run, found by two binary searches.
    const auto band = [&](int NP) {
        const double H = working_values(with_trays(NP).params()).H_TOTAL;
        return scale_refusal(base.sheet, H) ? 1000 : choose_scfactor(base.sheet, H);
    };
    const auto first_reaching = [&](int factor) {
        int lo = 8, hi = 201;  // band(hi) >= factor for hi past the range
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (band(mid) >= factor)
                hi = mid;
            else
                lo = mid + 1;
        }
        return lo;
    };
    const int from = first_reaching(target), to = first_reaching(target + 1);
    return with_trays(from < to ? r.in(from, to - 1) : r.in(8, 60));
}

// The flanges and nozzles of an everyday column: plate or slip-on flanges of a rating up to
// PN 2.5 with either face, and nozzles N1 … N5 of the pipe table's sizes up to DN D/4 that
// the flange table holds for them. Returns the changes and the nozzles' sizes.
QStringList everyday_nozzles(Prng &r, int D, std::array<double, 5> &dn, QString &type, QString &pn)
{
    type = r.chance(50) ? QStringLiteral("PL") : QStringLiteral("SO");
    QStringList pns;
    for (const QString &p : falan_PN_db().pns(type))
        if (vm::is_number(p) && vm::to_float(p) <= 2.5)
            pns << p;
    if (pns.isEmpty())
        pns = falan_PN_db().pns(type);
    pn = pns[r.in(0, int(pns.size()) - 1)];
    QStringList ch{"flanges=" + type + '/' + pn + '/' + (r.chance(50) ? "FF" : "RF")};
    const std::vector<double> flanges = falan_PN_db().dns(type, pn);
    std::vector<int> dns;
    for (const PipeSize &row : tube_def_db())
        if (4 * row.dn <= D &&
            std::find(flanges.begin(), flanges.end(), double(row.dn)) != flanges.end())
            dns.push_back(row.dn);
    for (int n = 0; n < 5; ++n) {
        dn[size_t(n)] = dns.empty() ? 50 : dns[size_t(r.in(0, int(dns.size()) - 1))];
        ch << QStringLiteral("N%1=").arg(n + 1) + num(qint64(dn[size_t(n)]));
    }
    return ch;
}

// The least top space, bottom space and skirt (in hundreds, rounded up) that hold a column's
// parts apart by the clearance rule of tab1_clearances.h: N3 at HD/2 and T2 (DN 10) at HD/4,
// the top opening at HD/2; T1 (DN 10) at HB/4, L1 (DN 25) and N5 at HB/2 with the bottom
// opening; the outlet's flange above the anchor bolt seat.
struct Spaces {
    int HD, HW, Ha;
};
Spaces least_spaces(int D, int DR, const QString &type, const QString &pn,
                    const std::array<double, 5> &dn)
{
    const auto flange = [&](double d) { return falan_PN_db().row(type, pn, d).at(0); };
    const auto up = [](double v) { return 100 * int(std::ceil(v / 100)); };
    const double rr = DR / 2.0, gap = kClearance, R = D / 2.0;
    const double pipe5 = vm::to_float(pipe_size(dn[4])->outside_diameter);
    Spaces s;
    s.HD = up(std::max(4 * (flange(dn[2]) / 2 + flange(10) / 2 + gap), 2 * (rr + gap)));
    s.HW = up(
        std::max({4 * (flange(10) / 2 + flange(25) / 2 + gap), 2 * (rr + gap), pipe5 + 2 * gap}));
    s.Ha = up(40 + 0.5 * R + R + 16 + flange(dn[0]) / 2 + 320 + 2 * gap + 50);
    return s;
}

// Openings every `step` trays from `first`, the last tray at most; the feed tray among them
// or not as it falls.
QStringList openings_every(int first, int step, int NP)
{
    QStringList trays;
    for (int t = std::min(first, NP); t <= NP; t += step)
        trays << num(t);
    return trays;
}

// The changes of a column of plain trays: spacings, the opening spacing, the feed spacing
// (at least the opening spacing where an opening stands at the feed), top and bottom spaces
// and skirt at least as its parts need, davit on or off, walls; the nozzles of everyday_nozzles.
struct Plain {
    int HT1, HT2, DR, HR, NF, HF_most;
    QStringList openings;
    int HD_least = 1000, HW_least = 1000;
};
QStringList plain_column(Prng &r, const Swept &c, const Plain &k)
{
    std::array<double, 5> dn{};
    QString type, pn;
    const QStringList nozzles = everyday_nozzles(r, c.D, dn, type, pn);
    const Spaces least = least_spaces(c.D, k.DR, type, pn, dn);
    const bool feed_opening = k.openings.contains(num(k.NF));
    const int least_HF = std::max({k.HT1, k.HT2, 400, feed_opening ? k.HR : 0});
    const int HF = 50 * r.in(least_HF / 50, std::max(least_HF, k.HF_most) / 50);
    const int HD = std::max(100 * r.in(k.HD_least / 100, 20), least.HD);
    const int HW = std::max(100 * r.in(k.HW_least / 100, 25), least.HW);
    const int Ha = std::max(100 * r.in(10 + c.D / 200, 50), least.Ha);
    QStringList ch{"HT1=" + num(k.HT1), "HT2=" + num(k.HT2),
                   "DR=" + num(k.DR),   "HR=" + num(k.HR),
                   "HF=" + num(HF),     "HD=" + num(HD),
                   "HW=" + num(HW),     "Ha=" + num(Ha),
                   "feed=" + num(k.NF), "openings=" + k.openings.join(',')};
    ch << nozzles;
    if (r.chance(50))
        ch << QStringLiteral("no_davit");
    ch << "walls=" + num(QList<int>{8, 10, 12, 14, 16}[r.in(0, 4)]);
    return ch;
}

// The column with its skirt raised, in hundreds, until the check finds room in it for the
// skirt manhole and the bottom outlet at once.
void skirt_enough(Swept &c)
{
    const auto at = std::find_if(c.changes.begin(), c.changes.end(),
                                 [](const QString &ch) { return ch.startsWith(u"Ha="); }) -
                    c.changes.begin();
    for (int step = 0; step < 100 && at < c.changes.size(); ++step) {
        const std::optional<SkirtRoom> room = skirt_room(form_of(c.params()));
        if (!room || room->both)
            return;
        c.changes[at] = "Ha=" + num(vm::to_int(c.changes[at].mid(3)) + 100);
    }
}

// Column k of the everyday sample: D 800–3000, 10–60 trays at 400–600, a manhole (or, one
// in four, a hand hole) every 5 to 10 trays, top and bottom spaces of 1000 and more, on A1,
// A2 and A3 by turns.
Swept everyday(quint64 seed, int k)
{
    Prng r{seed * 0xA24BAED4963EE407ull ^ quint64(k) * 0x9FB21C651E98DF25ull};
    Swept c;
    c.kind = QStringLiteral("everyday");
    c.index = k;
    c.sheet = QStringList{"A1", "A2", "A3"}[k % 3];
    c.D = 100 * r.in(8, 30);
    c.NP = r.in(10, 60);
    Plain p;
    p.HT1 = 50 * r.in(8, 12);
    p.HT2 = r.chance(60) ? p.HT1 : 50 * r.in(8, 12);
    const bool manholes = r.chance(75);
    p.DR = manholes ? (r.chance(50) ? 450 : 500) : 50 * r.in(3, 5);
    p.HR = manholes ? 50 * r.in(std::max({p.HT1, p.HT2, 600}) / 50, 16)
                    : 50 * r.in(std::max({p.HT1, p.HT2, p.DR + 50}) / 50, 16);
    const int step = r.in(5, 10);
    p.openings = openings_every(r.in(2, step + 1), step, c.NP);
    p.NF = std::clamp(c.NP * r.in(100, 900) / 1000, 2, c.NP);
    p.HF_most = 800;
    c.changes = plain_column(r, c, p);
    skirt_enough(c);
    return c;
}

// Column k of the tall sample: D 400–1200, 60–150 trays at 300–450, hand holes (manholes
// from D 800 on, one in two) every 6 to 10 trays, on A1 and A2 by turns.
Swept tall(quint64 seed, int k)
{
    Prng r{seed * 0xD6E8FEB86659FD93ull ^ quint64(k) * 0xC4CEB9FE1A85EC53ull};
    Swept c;
    c.kind = QStringLiteral("tall");
    c.index = k;
    c.sheet = QStringList{"A1", "A2"}[k % 2];
    c.D = 100 * r.in(4, 12);
    c.NP = r.in(60, 150);
    Plain p;
    p.HT1 = 50 * r.in(6, 9);
    p.HT2 = r.chance(70) ? p.HT1 : 50 * r.in(6, 9);
    const bool manholes = c.D >= 800 && r.chance(50);
    p.DR = manholes ? 450 : 50 * r.in(3, 4);
    p.HR = manholes ? 600 : 50 * r.in(std::max({p.HT1, p.HT2, p.DR + 50}) / 50, 12);
    const int step = r.in(6, 10);
    p.openings = openings_every(r.in(2, step + 1), step, c.NP);
    p.NF = std::clamp(c.NP * r.in(100, 900) / 1000, 2, c.NP);
    p.HF_most = 600;
    c.changes = plain_column(r, c, p);
    skirt_enough(c);
    return c;
}

// Column k of the narrow sample: D 400–600, 45–80 trays at 450, a hand hole of 200 every
// eight trays (the spacing there 450 too), on A1.
Swept narrow(quint64 seed, int k)
{
    Prng r{seed * 0x8CB92BA72F3D8DD7ull ^ quint64(k) * 0xAB3F8C2B6E1D9A45ull};
    Swept c;
    c.kind = QStringLiteral("narrow");
    c.index = k;
    c.sheet = QStringLiteral("A1");
    c.D = 100 * r.in(4, 6);
    c.NP = r.in(45, 80);
    Plain p;
    p.HT1 = p.HT2 = p.HR = 450;
    p.DR = 200;
    p.openings = openings_every(8, 8, c.NP);
    p.NF = std::clamp(c.NP * r.in(100, 900) / 1000, 2, c.NP);
    p.HF_most = 450;
    c.changes = plain_column(r, c, p);
    skirt_enough(c);
    return c;
}

// The samples by SWEEP_KIND: their default size and seed, their columns, and whether their
// drawings may come with a warning of texts to place by hand. CMakeLists.txt runs each in as
// many parts as it names.
struct Sample {
    const char *kind;
    int size;
    quint64 seed;
    Swept (*column)(quint64, int);
    bool warnings;
    // Whether the reader's self-test runs on its drawings (in the first part): the first two
    // samples draw on every sheet and factor; the reader's planting on the others' long
    // columns only lengthens their first entry.
    bool reader_planted;
};
const Sample kSamples[] = {
    {"", 200, 7, [](quint64 s, int k) { return sample(s, k); }, true, true},
    {"ordinary", 300, 11, ordinary, true, true},
    {"everyday", 300, 13, everyday, false, false},
    {"tall", 80, 17, tall, true, false},
    {"narrow", 60, 19, narrow, true, false},
};

using vm_test::kPixelKinds;
using vm_test::Pixel;
using vm_test::read_pixels;
using vm_test::Tally;

// The kinds of finding that today's arrangement and sheet rule do not yet bring to 0: per
// CTest entry (sample/part), at most today's count of each, so that
// a regression fails and a ceiling can be lowered as that work lands. A kind not listed, and
// every kind of an entry not listed, must read 0. SWEEP_REPORT_ONLY=1 prints each entry's row.
const char *const kCeilingKinds[] = {
    "legal column refused", "balloon_leaders", "dimension_zone", "past_span", "nozzle_marks",
    "opening_sizes", kPixelKinds[0],
    // warnings of texts to place by hand that do not name what the readings find
    "warnings where none may be", "named by hand but found by neither reading",
    "found but not named by hand", "by-hand names of no text the reader labels",
    "findings naming no text on a warned drawing"};
constexpr size_t kCeilingCount = std::size(kCeilingKinds);
struct Ceiling {
    const char *entry;
    int most[kCeilingCount];
};
// clang-format off
const Ceiling kCeilings[] = {
//   entry            refused balloon zone  past nozzle opening ink-line  | warnings: none may,
//                   named unfound, found unnamed, unknown name, finding without text
    {"/1",           {   0,    3,   16,   66,    4,   90,  192,    0,    0,    0,    0,    0}},
    {"/2",           {   0,    1,   13,   31,    1,   61,   54,    0,    0,   29,    4,    0}},
    {"/3",           {   0,    1,    9,   49,    1,   53,  122,    0,    0,   12,    2,    0}},
    {"/4",           {   0,    2,    7,  106,    4,  193,   69,    0,    0,    0,    0,    0}},
    {"/5",           {   0,    3,   18,   13,    5,   61,   65,    0,    0,    0,    0,    0}},
    {"/6",           {   0,    5,   16,    6,    1,   82,  105,    0,    0,   14,    1,    0}},
    {"/7",           {   0,    0,    4,   49,    2,  118,   70,    0,    1,   23,    2,    0}},
    {"/8",           {   0,    2,   10,    8,    1,   20,   46,    0,    0,    0,    0,    0}},
    {"ordinary/1",   {   0,    3,   19,   47,    1,   49,   50,    0,    0,    0,    0,    0}},
    {"ordinary/2",   {   0,    5,   19,   30,    0,   63,   34,    0,    0,    7,    0,    0}},
    {"ordinary/3",   {   0,    2,   18,   37,    1,   59,   31,    0,    0,    0,    0,    0}},
    {"ordinary/4",   {   0,    0,   12,   16,    2,   87,   86,    0,    0,    4,    0,    0}},
    {"ordinary/5",   {   0,    2,   14,   42,    2,   80,   83,    0,    0,    4,    1,    0}},
    {"ordinary/6",   {   0,    2,   20,   39,    4,   99,  104,    0,    0,    0,    0,    0}},
    {"ordinary/7",   {   0,    5,   10,   40,    2,   45,    6,    0,    0,    0,    0,    0}},
    {"ordinary/8",   {   0,    4,   23,   58,    2,   77,  117,    0,    0,    0,    0,    0}},
    {"ordinary/9",   {   0,    3,   28,   48,    0,   76,   40,    0,    0,    7,    1,    0}},
    {"ordinary/10",  {   0,    3,   22,   41,    1,  107,   84,    0,    0,    5,    0,    0}},
    {"everyday/1",   {   0,    0,   18,   82,    2,   82,   14,    0,    0,    0,    0,    0}},
    {"everyday/2",   {   0,    1,   14,   37,    2,   42,   15,    0,    0,    0,    0,    0}},
    {"everyday/3",   {   0,    1,   11,   29,    4,   45,   36,    0,    0,    0,    0,    0}},
    {"everyday/4",   {   0,    1,   16,   43,    1,   65,   43,    0,    0,    0,    0,    0}},
    {"everyday/5",   {   0,    0,   14,   40,    0,   62,   38,    0,    0,    0,    0,    0}},
    {"everyday/6",   {   0,    0,   11,   51,    1,   65,   52,    0,    0,    0,    0,    0}},
    {"everyday/7",   {   0,    2,   10,   22,    1,   60,   52,    0,    0,    0,    0,    0}},
    {"everyday/8",   {   0,    1,   15,   21,    2,   70,   49,    0,    0,    0,    0,    0}},
    {"everyday/9",   {   0,    0,   20,   41,    1,   62,   44,    0,    0,    0,    0,    0}},
    {"everyday/10",  {   0,    0,   16,   18,    4,   37,   36,    0,    0,    0,    0,    0}},
    {"everyday/11",  {   0,    0,   24,   43,    4,   68,   27,    0,    0,    0,    0,    0}},
    {"everyday/12",  {   0,    1,   15,   12,    0,   22,   46,    0,    0,    0,    0,    0}},
    {"tall/1",       {   0,    0,    2,   11,    0,   71,   18,    0,    3,   27,    2,    0}},
    {"tall/2",       {   0,    0,    3,   32,    2,   78,   56,    0,    0,    8,    0,    0}},
    {"tall/3",       {   0,    0,   15,   15,    0,   99,   43,    0,    0,    8,    1,    0}},
    {"tall/4",       {   0,    0,    3,    5,    1,   66,   11,    0,    0,   15,    2,    0}},
    {"tall/5",       {   0,    0,    8,   27,    1,   85,   46,    0,    0,    7,    0,    0}},
    {"tall/6",       {   0,    0,    7,   35,    0,   79,   29,    0,    0,   11,    0,    0}},
    {"tall/7",       {   0,    0,   15,   35,    0,   93,   32,    0,    4,   29,    1,    0}},
    {"tall/8",       {   0,    0,    8,   60,    0,   83,   35,    0,    0,    0,    0,    0}},
    {"tall/9",       {   0,    0,    3,   27,    1,   69,   20,    0,    0,   14,    0,    0}},
    {"tall/10",      {   0,    0,    9,   46,    1,   92,   35,    0,    1,   41,    0,    0}},
    {"narrow/1",     {   0,    0,    0,    5,    0,  109,   35,    0,    0,    0,    0,    0}},
    {"narrow/2",     {   0,    0,    3,    5,    0,  100,   49,    0,    0,    0,    0,    0}},
    {"narrow/3",     {   0,    0,    3,   12,    0,  111,   51,    0,    0,    0,    0,    0}},
    {"narrow/4",     {   0,    0,    0,   18,    0,  101,   39,    0,    0,    0,    0,    0}},
    {"narrow/5",     {   0,    0,    2,    4,    0,  108,   34,    0,    0,    0,    0,    0}},
    {"narrow/6",     {   0,    0,    0,   21,    0,  106,   43,    0,    0,    0,    0,    0}},
};
// clang-format on

int ceiling_of(const QString &entry, const QString &kind)
{
    for (const Ceiling &c : kCeilings)
        if (entry == QLatin1String(c.entry))
            for (size_t k = 0; k < kCeilingCount; ++k)
                if (kind == QLatin1String(kCeilingKinds[k]))
                    return c.most[k];
    return 0;
}

// One drawing to read back: a swept column, or the same column on the sheet its refusal
// names, or at a factor chosen for it.
struct Drawing {
    QString path, sheet, cause;  // cause: why it was not drawn
    bool drawn = false;
    int factor = 0;                // the chosen factor; 0: the drawing's own
    std::vector<QString> by_hand;  // the texts the sheet choice warns must be placed by hand
    std::optional<std::vector<Pixel>> pixels;  // read when asked for
    QString pixel_error;                       // the pixel reading failed so
};

// A refusal that says the texts of one or two parts cannot be told apart on a sheet from a
// factor on: the column drawn there at that factor, where they must stand nearer than the
// layout's clearance.
struct NearClash {
    QString what;              // the parts as the refusal names them
    QList<QStringList> parts;  // per part, the names the reader gives its texts
    Drawing drawing;
};

struct Outcome {
    Swept column;
    Tab1Params p;
    double H_TOTAL = 0;
    QString error;                   // a step that threw
    std::optional<QString> refusal;  // the sheet check's text
    QString kind;                    // what the refusal gives as its cause
    bool legal_refused = false;      // refused for neither its height nor a larger sheet
    std::optional<Drawing> drawing;  // drawn, or drawn on the larger sheet the refusal names
    std::optional<NearClash> clash;
    QStringList untrue;              // what the refusal says that is not so
    std::optional<Drawing> smaller;  // the drawn column at the next smaller factor
};

void read_by_pixels(Drawing &d)
{
    try {
        d.pixels = read_pixels(d.path);
    } catch (const std::exception &e) {
        d.pixel_error = QString::fromUtf8(e.what());
    }
}

void picture_of(const Drawing &d)
{
    auto app = vm::cad::Application::attach_or_start();
    auto doc = app->Documents().Open(d.path);
    vm::cad::save_png(*doc, QString(d.path).replace(".dxf", ".png"), QSize(1400, 1980));
    app->Quit();
}

// The column drawn as the drawing job draws it, with the sheet choice made for it (its
// factor and arrangement), or at a factor given.
Drawing draw(const Tab1Params &p, const QString &path, bool picture, const SheetChoice &choice,
             bool pixels)
{
    Drawing d;
    d.path = path;
    d.sheet = p.sheet_size;
    d.by_hand = by_hand_of(choice);
    Quiet quiet;
    d.drawn = draw_conditiondiagram(p, path, quiet, &d.cause, choice);
    if (d.drawn && picture)
        picture_of(d);
    if (d.drawn && pixels)
        read_by_pixels(d);
    return d;
}

Drawing draw(const Tab1Params &p, const QString &path, bool picture,
             std::optional<int> factor = std::nullopt, bool pixels = false)
{
    Drawing d;
    d.path = path;
    d.sheet = p.sheet_size;
    d.factor = factor.value_or(0);
    Quiet quiet;
    d.drawn = factor ? draw_conditiondiagram(p, path, quiet, &d.cause, factor)
                     : draw_conditiondiagram(p, path, quiet, &d.cause, SheetChoice{}, &d.by_hand);
    if (d.drawn && picture)
        picture_of(d);
    if (d.drawn && pixels)
        read_by_pixels(d);
    return d;
}

int sheet_rank(const QString &s) { return QStringList{"A3", "A2", "A1"}.indexOf(s); }

// The names the reader gives the texts of a part the refusal names: an opening's mark (its
// diameter with it) "M<k>" for "人孔M<k>" or "手孔M<k>、M<k+1>"; every other part by its own
// name ("接管N2", "件号7", "第12块塔板", "塔板间距尺寸", …).
QStringList reader_names(const QString &part)
{
    static const QRegularExpression opening(QStringLiteral("^[人手]孔(M\\d+(、M\\d+)*)$"));
    if (const auto m = opening.match(part); m.hasMatch())
        return m.captured(1).split(QStringLiteral("、"));
    return {part};
}

// "…<part>[与<part>]在<sheet>图纸上按1:<f>[至1:100]均无法清楚标注（文字重叠）…"
std::optional<NearClash> clash_of(const QString &refusal)
{
    static const QRegularExpression said(QStringLiteral(
        "(?:^|；)([^；]*?)在(A[123])图纸上按1:(\\d+)(?:至1:100)?均无法清楚标注（文字重叠）"));
    const auto m = said.match(refusal);
    if (!m.hasMatch())
        return std::nullopt;
    NearClash c;
    c.what = m.captured(1);
    for (const QString &part : c.what.split(QStringLiteral("与")))
        c.parts << reader_names(part);
    c.drawing.sheet = m.captured(2);
    c.drawing.factor = int(vm::to_int(m.captured(3)));
    return c;
}

// The sheet choice of a column as the form makes it, the drawing it gives (read by pixels as
// it is made) and what a refusal claims put to the test; runs on a thread of its own (no
// test macros here). A refusal is true for the height alone when even the largest sheet
// cannot hold the column at 1:100, or when the larger sheet it names draws it (that drawing
// is then read in its place); any other refusal of a legal column is a finding.
void settle(Outcome &o, const QByteArray &tmpl, const QString &folder, bool pictures)
{
    try {
        const WorkingValues w = working_values(o.p);
        o.H_TOTAL = w.H_TOTAL;
        const SheetChoice choice = choose_sheet(tmpl, o.p, w);
        o.refusal = choice.refusal;
        const QString stem = folder + '/' + num(o.column.index);
        if (!o.refusal) {
            o.drawing = draw(o.p, stem + ".dxf", pictures, choice, true);
            return;
        }
        const QString &why = *o.refusal;
        // "塔总高<H>mm超过…<sheet>…最大高度<L>mm": the height is the cause.
        static const QRegularExpression height(
            QStringLiteral("塔总高\\s*([0-9.]+)\\s*mm\\s*超过(.*)最大高度\\s*([0-9.]+)\\s*mm"));
        static const QRegularExpression limit_sheet(QStringLiteral("(A[123])"));
        static const QRegularExpression larger(QStringLiteral("改用\\s*(A[123])\\s*图纸"));
        const auto h = height.match(why);
        const auto l = larger.match(why);
        o.kind = l.hasMatch()   ? QStringLiteral("a larger sheet")
                 : h.hasMatch() ? QStringLiteral("height")
                                : QStringLiteral("legal column refused");
        if (h.hasMatch()) {
            const double H = vm::is_number(h.captured(1)) ? vm::to_float(h.captured(1)) : -1;
            const double L = vm::is_number(h.captured(3)) ? vm::to_float(h.captured(3)) : -1;
            const auto named = limit_sheet.match(h.captured(2));
            const QString of = named.hasMatch() ? named.captured(1) : o.p.sheet_size;
            if (std::fabs(H - w.H_TOTAL) > 0.05)
                o.untrue << "states the height " + h.captured(1) + " of a column " +
                                vm::float_text(w.H_TOTAL) + " high";
            if (!(H > L))
                o.untrue << "states that " + h.captured(1) + " exceeds " + h.captured(3);
            // Too tall at 1:100 for its own sheet and for every sheet larger.
            QStringList sheets{o.p.sheet_size};
            for (const QString &s : tab1_sheets())
                if (sheet_rank(s) > sheet_rank(o.p.sheet_size))
                    sheets << s;
            if (!sheets.contains(of))
                sheets << of;
            for (const QString &s : sheets)
                if (!(w.H_TOTAL > 80.0 * sheet_length(s)))
                    o.untrue << "the height " + vm::float_text(w.H_TOTAL) +
                                    " does not exceed 0.8 of " + s + " at 1:100 (" +
                                    num(80 * sheet_length(s)) + ")";
        }
        if (l.hasMatch()) {
            const QString to = l.captured(1);
            if (sheet_rank(to) <= sheet_rank(o.p.sheet_size))
                o.untrue << "names " + to + ", no larger sheet than " + o.p.sheet_size;
            else {
                Tab1Params on = o.p;
                on.sheet_size = to;
                const SheetChoice there = choose_sheet(tmpl, on, w);
                if (there.refusal)
                    o.untrue << "names " + to + ", which refuses it too: " + *there.refusal;
                else if (const Drawing d =
                             draw(on, stem + '-' + to + ".dxf", pictures, there, true);
                         d.drawn)
                    o.drawing = d;
                else
                    o.untrue << "names " + to + ", where it is not drawn: " + d.cause;
            }
        }
        o.legal_refused = !l.hasMatch() && !h.hasMatch();
        if ((o.clash = clash_of(why))) {
            Tab1Params on = o.p;
            on.sheet_size = o.clash->drawing.sheet;
            const int f = o.clash->drawing.factor;
            o.clash->drawing =
                draw(on, stem + "-clash-" + on.sheet_size + '-' + num(f) + ".dxf", pictures, f);
        }
    } catch (const std::exception &e) {
        o.error = QString::fromUtf8(e.what());
    } catch (...) {
        o.error = QStringLiteral("unknown exception");
    }
}

// A column the form's check refuses for parts on one another, drawn all the same (the
// drawing runs no check) at its band's factor, and what the refusal says the reader finds.
struct Clashing {
    Swept column;
    Tab1Params p;
    QStringList lines;                                  // the refusal's lines of these kinds
    std::vector<std::pair<QString, QString>> nozzles;   // marks, in the reader's order
    std::vector<std::pair<QString, QString>> openings;  // mark, tray number or "tangent"
    Drawing drawing;
};

// The pairs the check's lines name, meeting or too near: "接管N3与T2…相互重叠" or
// "…距离过近", "人孔M2与第3块塔板…", "人孔M1越过上切线" or "人孔M1与上切线距离过近".
bool clashing(const vm::Problems &problems, Clashing &c)
{
    static const QRegularExpression pair(
        QStringLiteral("^【主要接管】接管([NTL]\\d)与([NTL]\\d)(的法兰)?(相互重叠|距离过近)"));
    static const QRegularExpression tray(
        QStringLiteral("^【主要尺寸】[人手]孔(M\\d+)与第(\\d+)块塔板"));
    static const QRegularExpression tangent(
        QStringLiteral("^【主要尺寸】[人手]孔(M\\d+)(越过|与)[上下]切线"));
    static const QStringList order{"N1", "N2", "N3", "N4", "N5", "T1", "T2", "L1"};
    for (const QString &line : problems) {
        if (const auto m = pair.match(line); m.hasMatch()) {
            QString a = m.captured(1), b = m.captured(2);
            if (order.indexOf(a) > order.indexOf(b))
                std::swap(a, b);
            c.nozzles.emplace_back(a, b);
        } else if (const auto t = tray.match(line); t.hasMatch()) {
            c.openings.emplace_back(t.captured(1), t.captured(2));
        } else if (const auto g = tangent.match(line); g.hasMatch()) {
            c.openings.emplace_back(g.captured(1), QStringLiteral("tangent"));
        } else {
            continue;
        }
        c.lines << line;
    }
    return !c.lines.isEmpty();
}

void draw_anyway(Clashing &c, const QString &folder, bool picture)
{
    try {
        const double H = working_values(c.p).H_TOTAL;
        std::optional<int> factor;
        try {
            factor = choose_scfactor(c.p.sheet_size, H);
        } catch (const std::exception &) {
            // Too tall for its sheet: on A1 at 1:100, what is off the sheet does not matter here.
            c.p.sheet_size = QStringLiteral("A1");
            factor = 100;
        }
        c.drawing = draw(c.p, folder + "/clash-" + num(c.column.index) + ".dxf", picture, factor);
    } catch (const std::exception &e) {
        c.drawing.cause = QString::fromUtf8(e.what());
    }
}

QString compact(const QJsonValue &v)
{
    return QString::fromUtf8(v.isArray() ? QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact)
                             : v.isObject()
                                 ? QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact)
                                 : QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact));
}

// Runs f(i) for every i below n on up to eight threads, each drawing in a session of its
// own as the drawing job does.
void in_parallel(size_t n, const std::function<void(size_t)> &f)
{
    std::atomic<size_t> next{0};
    const int threads = std::clamp(int(std::thread::hardware_concurrency()), 1, 8);
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            for (size_t i = next++; i < n; i = next++)
                f(i);
        });
    for (std::thread &t : pool)
        t.join();
}

// The reader's reports of the drawings, by path.
QJsonObject read_back(const QStringList &paths, QString *error)
{
    if (paths.isEmpty())
        return {};
    const vm_test::PythonRun run = read_sheets(paths, -1);
    if (!run.ok) {
        *error = run.error;
        return {};
    }
    return QJsonDocument::fromJson(run.out).object();
}

// The findings of one report, each with its count and first three.
QStringList findings(const QJsonObject &r, std::map<QString, int> *by_finding = nullptr)
{
    QStringList found;
    for (const char *f : kFindings) {
        const QJsonArray a = r.value(QLatin1String(f)).toArray();
        if (a.isEmpty())
            continue;
        if (by_finding)
            ++(*by_finding)[QString::fromLatin1(f)];
        QJsonArray first;
        for (int i = 0; i < std::min<qsizetype>(3, a.size()); ++i)
            first.append(a[i]);
        found << QStringLiteral("%1 %2: %3").arg(QLatin1String(f), num(a.size()), compact(first));
    }
    return found;
}

// What crosses a text and what it crosses, in classes a reader of the counts can act on.
QString line_class(const QString &by)
{
    if (by.startsWith(u"DIMENSION"))
        return QStringLiteral("another dimension's lines");
    if (by.startsWith(u"LEADER of BALLOON") || by.startsWith(u"MULTILEADER") ||
        by.startsWith(u"BALLOON"))
        return QStringLiteral("a balloon's leader");
    if (by.startsWith(u"LEADER of") || by.startsWith(u"MTEXT"))
        return QStringLiteral("a mark's leader");
    return by;  // "LINE 中心线", "INSERT 奇数板", "line/设备轮廓线", …
}

QString text_class(const QString &label)
{
    static const QRegularExpression opening(QStringLiteral("^MTEXT M\\d+$")),
        tray(QStringLiteral("^MTEXT \\d+$"));
    if (label.startsWith(u"DIMENSION"))
        return QStringLiteral("dimension values");
    if (label.startsWith(u"BALLOON"))
        return QStringLiteral("balloon numbers");
    if (label.startsWith(u"TEXT"))
        return QStringLiteral("the sheet's texts");
    if (opening.match(label).hasMatch())
        return QStringLiteral("opening marks");
    if (tray.match(label).hasMatch())
        return QStringLiteral("tray numbers");
    return QStringLiteral("nozzle marks and other texts");
}

QString counts(const std::map<QString, int> &m)
{
    QStringList out;
    for (const auto &[k, v] : m)
        out << k + ' ' + num(v);
    return out.join(QStringLiteral("; "));
}

// The labels of the texts the reader and the pixel reading find on one drawing, and the
// kinds of the reader's findings that name no text (a line outside the border, a wrong value).
struct Found {
    std::set<QString> texts;
    QStringList without_text;
};
Found found_on(const QJsonObject &report, const std::vector<Pixel> &pixels)
{
    Found f;
    for (const QJsonValue &v : report.value("texts_found").toArray())
        f.texts.insert(v.toString());
    for (const QJsonValue &v : report.value("faults_without_text").toArray())
        f.without_text << v.toString();
    for (const Pixel &p : pixels) {
        f.texts.insert(p.text);
        if (p.kind == 1)
            f.texts.insert(p.other);
    }
    return f;
}

}  // namespace

class TestTab1Sweep : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void refusals_tell_the_truth();
    void reader_sees_planted_faults();
    void drawings_are_legible();
    void drawings_read_clean_by_pixels();
    void warnings_name_what_the_readings_find();
    void smaller_factors_do_not_fit();
    void overlap_refusals_name_near_texts();
    void refused_clashes_are_drawn();
    void pixels_see_planted_faults();
    void cleanupTestCase();

private:
    void note(const QString &line);
    // Whether the counts of each kind stay within the entry's ceilings (0 for a kind not
    // listed); notes them and what each ceiling could be lowered to. The reason, else empty.
    QString over_ceilings(const std::map<QString, int> &found);
    void lines(const QStringList &lines);
    // The drawings read back: the swept columns', or their drawings on the larger sheet named.
    std::vector<const Outcome *> drawn() const;
    QString what(const Outcome &o) const;

    // The drawings, in the folder the sweep starts in (its work folder under CTest): a
    // shared /tmp is cleaned by others.
    QString work = QDir::currentPath();
    QTemporaryDir dir{work + "/tab1_sweep_XXXXXX"};
    const Sample *sample = &kSamples[0];
    quint64 seed = 0;
    bool report_only = false;
    int part = 1, parts = 1;       // SWEEP_PART
    QString entry;                 // "<kind>/<part>", as kCeilings names it
    std::map<QString, int> today;  // the counts held to a ceiling, by kind
    std::vector<Outcome> outcomes;
    QJsonObject reports;            // the reader's, by path
    QStringList summary;            // what the sweep counted, kept beside the drawings
    std::vector<Clashing> clashes;  // refused for parts on one another, drawn anyway
};

void TestTab1Sweep::note(const QString &line)
{
    qInfo("%s", qPrintable(line));
    summary << line;
}

void TestTab1Sweep::lines(const QStringList &lines)
{
    for (const QString &l : lines)
        note("  " + l);
}

std::vector<const Outcome *> TestTab1Sweep::drawn() const
{
    std::vector<const Outcome *> out;
    for (const Outcome &o : outcomes)
        if (o.drawing && o.drawing->drawn)
            out.push_back(&o);
    return out;
}

QString TestTab1Sweep::what(const Outcome &o) const
{
    const Drawing &d = *o.drawing;
    return o.column.text(seed) + (d.sheet == o.p.sheet_size ? QString() : " on " + d.sheet) + " (" +
           QFileInfo(d.path).fileName() + ")";
}

void TestTab1Sweep::initTestCase()
{
    QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
    dir.setAutoRemove(qEnvironmentVariableIsEmpty("KEEP"));
    if (!dir.autoRemove())
        qInfo("drawings kept in %s", qPrintable(dir.path()));
    report_only = !qEnvironmentVariableIsEmpty("SWEEP_REPORT_ONLY");
    QVERIFY(QDir::setCurrent(QStringLiteral(VELMORA_RUN_DIR)));
    const QString kind = qEnvironmentVariable("SWEEP_KIND");
    sample = nullptr;
    QStringList kinds;
    for (const Sample &s : kSamples) {
        kinds << (*s.kind ? QString::fromLatin1(s.kind) : QStringLiteral("(none)"));
        if (kind == QLatin1String(s.kind))
            sample = &s;
    }
    QVERIFY2(sample, qPrintable("SWEEP_KIND is one of " + kinds.join(", ")));
    int n = sample->size;
    seed = sample->seed;
    if (const QString s = qEnvironmentVariable("SWEEP"); !s.isEmpty()) {
        QVERIFY2(vm::is_int(s) && vm::to_int(s) > 0, "SWEEP=<number of columns>");
        n = int(vm::to_int(s));
    }
    if (const QString s = qEnvironmentVariable("SWEEP_SEED"); !s.isEmpty()) {
        QVERIFY2(vm::is_int(s) && vm::to_int(s) >= 0, "SWEEP_SEED=<whole number>");
        seed = quint64(vm::to_int(s));
    }
    if (const QString s = qEnvironmentVariable("SWEEP_PART"); !s.isEmpty()) {
        const QStringList i_n = s.split(u'/');
        QVERIFY2(i_n.size() == 2 && vm::is_int(i_n[0]) && vm::is_int(i_n[1]), "SWEEP_PART=<i>/<n>");
        part = int(vm::to_int(i_n[0]));
        parts = int(vm::to_int(i_n[1]));
        QVERIFY2(parts >= 1 && part >= 1 && part <= parts, "SWEEP_PART=<i>/<n>, 1 <= i <= n");
    }
    entry = QString::fromLatin1(sample->kind) + '/' + num(part);

    int rejected = 0;
    std::map<QString, int> rejections;  // the check's first line, by its heading
    QStringList rejected_examples;
    const int from = n * (part - 1) / parts, to = n * part / parts;
    for (int k = from; k < to; ++k) {
        Outcome o;
        o.column = sample->column(seed, k);
        o.p = o.column.params();
        if (QTest::currentTestFailed())
            return;
        if (const CheckResult check = run_checks(form_of(o.p)); !check.ok()) {
            ++rejected;
            const QString first = check.problems.empty() ? QString() : check.problems[0];
            ++rejections[first.section(QStringLiteral("】"), 0, 0) + QStringLiteral("】")];
            if (rejected_examples.size() < kExamples)
                rejected_examples << o.column.text(seed) + ": " + first;
            Clashing c{o.column, o.p, {}, {}, {}, {}};
            if (clashing(check.problems, c))
                clashes.push_back(std::move(c));
            continue;
        }
        outcomes.push_back(std::move(o));
    }

    const QByteArray tmpl = condition_template();
    const QString folder = dir.path();
    const bool pictures = !dir.autoRemove();
    in_parallel(outcomes.size() + clashes.size(), [&](size_t i) {
        if (i < outcomes.size())
            settle(outcomes[i], tmpl, folder, pictures);
        else
            draw_anyway(clashes[i - outcomes.size()], folder, pictures);
    });

    int drawn_here = 0, elsewhere = 0, warned = 0;
    std::map<QString, int> refused;
    std::map<int, int> factors;  // drawn columns per band factor
    QStringList listing;         // kept beside the drawings: which column each file is
    for (const Outcome &o : outcomes) {
        if (o.refusal)
            ++refused[o.kind];
        const bool on_it = o.drawing && o.drawing->drawn;
        (o.refusal ? elsewhere : drawn_here) += on_it;
        warned += on_it && !o.drawing->by_hand.empty();
        if (on_it && !o.refusal)
            ++factors[choose_scfactor(o.p.sheet_size, o.H_TOTAL)];
        QStringList by_hand;
        if (on_it)
            for (const QString &t : o.drawing->by_hand)
                by_hand << t;
        listing << o.column.text(seed) + " -> " +
                       (on_it ? QFileInfo(o.drawing->path).fileName() : QStringLiteral("-")) +
                       (o.refusal ? " refused: " + *o.refusal : QString()) +
                       (by_hand.isEmpty() ? QString() : " by hand: " + by_hand.join(u'、'));
    }
    for (const Clashing &c : clashes)
        listing << c.column.text(seed) + " -> " + QFileInfo(c.drawing.path).fileName() +
                       " refused by the form's check: " + c.lines.join(' ');
    if (pictures) {
        QFile f(dir.filePath(QStringLiteral("columns.txt")));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Text));
        f.write((listing.join('\n') + '\n').toUtf8());
        QFile::copy(balloon_table_path(), dir.filePath(QStringLiteral("balloons.json")));
    }
    QStringList kinds_refused;
    for (const auto &[k, v] : refused)
        kinds_refused << k + ": " + num(v);
    kinds_refused << num(elsewhere) + " of them drawn on the larger sheet named";
    QStringList bands;
    for (const auto &[f, c] : factors)
        bands << QStringLiteral("1:%1 %2").arg(f).arg(c);
    note(
        QStringLiteral("%1sample, seed %2%11: %3 columns generated, %4 refused by the form's check "
                       "(%9 of them for parts on one another, drawn all the same), %5 drawn, %6 "
                       "refused by the sheet check (%7); %10 drawings with texts to place by "
                       "hand; drawn columns by their band's first factor: %8")
            .arg(*sample->kind ? QString::fromLatin1(sample->kind) + ' ' : QString(),
                 num(qint64(seed)), num(to - from), num(rejected), num(drawn_here),
                 num(std::accumulate(refused.begin(), refused.end(), 0,
                                     [](int a, const auto &k) { return a + k.second; })),
                 kinds_refused.join(", "), bands.join(", "), num(qint64(clashes.size())))
            .arg(num(warned), parts > 1 ? QStringLiteral(", part %1 of %2 (columns %3 to %4)")
                                              .arg(num(part), num(parts), num(from), num(to - 1))
                                        : QString()));
    if (rejected > 0) {
        note("refused by the form's check, by the heading of their first line: " +
             counts(rejections));
        lines(rejected_examples);
    }
}

// A refusal says what is so: the height exceeds what every sheet from its own up holds at
// 1:100 as it states, or the larger sheet it names draws the column (read back below with the
// drawn ones). Any other refusal of a column the form accepts refuses a legal column.
void TestTab1Sweep::refusals_tell_the_truth()
{
    Tally tally;
    for (const Outcome &o : outcomes) {
        const QString file = o.column.text(seed);
        if (!o.error.isEmpty())
            tally.add(QStringLiteral("failed"), 1, file, {o.error});
        else if (o.refusal && !o.untrue.isEmpty())
            tally.add(QStringLiteral("refusals not true as to height or sheet"), 1, file,
                      {QStringLiteral("refused \"%1\" (height %2): %3")
                           .arg(*o.refusal, vm::float_text(o.H_TOTAL), o.untrue.join("; "))});
        else if (o.legal_refused)
            tally.add(QStringLiteral("legal column refused"), 1, file,
                      {QStringLiteral("refused \"%1\"").arg(*o.refusal)});
    }
    note("refusals not true, legal columns refused and failures: " + tally.brief());
    lines(tally.lines());
    const QString over = over_ceilings(tally.found);
    SWEEP_VERIFY(over.isEmpty(), "columns failed or were refused untruly (listed above): " + over);
}

// The reader finds each kind of fault planted into a drawn sheet of each size, so that
// clean drawings cannot pass because it went blind (to raised marks, say).
void TestTab1Sweep::reader_sees_planted_faults()
{
    if (part != 1 || !sample->reader_planted)
        QSKIP("planted in the first part of the first two samples");
    QStringList paths;
    for (const QString sheet : {"A1", "A2", "A3"})
        for (const Outcome *o : drawn())
            if (o->drawing->sheet == sheet) {
                paths << o->drawing->path;
                break;
            }
    QVERIFY2(!paths.isEmpty(), "no column was drawn");
    const vm_test::PythonRun run = read_sheets(QStringList{"--self-test"} + paths, -1);
    QVERIFY2(run.ok, qPrintable(run.error));
    const QJsonObject all = QJsonDocument::fromJson(run.out).object();
    for (const QString &path : paths)
        QVERIFY2(all.value(path).isArray() && all.value(path).toArray().isEmpty(),
                 qPrintable(path + " missed: " + compact(all.value(path))));
}

// The reader finds nothing a draftsman would refuse on any drawing (those the sheet choice
// warns of are judged by their warning, below).
void TestTab1Sweep::drawings_are_legible()
{
    QStringList paths;
    for (const Outcome *o : drawn())
        paths << o->drawing->path;
    QString error;
    reports = read_back(paths, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    Tally tally;
    std::map<QString, int> crossing_lines, crossed_texts;  // drawings per class
    std::vector<int> crossed_per_drawing;
    QStringList failing;
    int warned = 0;
    double least_sheet_text = 1e9;
    for (const Outcome *o : drawn()) {
        const Drawing &d = *o->drawing;
        const QJsonObject r = reports.value(d.path).toObject();
        if (r.value("sheet_text_least").isDouble())
            least_sheet_text = std::min(least_sheet_text, r.value("sheet_text_least").toDouble());
        if (!d.by_hand.empty()) {
            ++warned;
            continue;
        }
        const QString file = QFileInfo(d.path).fileName();
        QStringList found;
        for (const char *f : kFindings) {
            const QJsonArray a = r.value(QLatin1String(f)).toArray();
            if (a.isEmpty())
                continue;
            QStringList first;
            for (int i = 0; i < std::min<qsizetype>(kExamples, a.size()); ++i)
                first << compact(a[i]);
            tally.add(QString::fromLatin1(f), int(a.size()), file, first);
            found << QString::fromLatin1(f) + ' ' + num(a.size());
        }
        const QJsonArray crossed = r.value("crossed").toArray();
        crossed_per_drawing.push_back(int(crossed.size()));
        std::set<QString> lines_by, texts;
        for (const QJsonValue &c : crossed) {
            texts.insert(text_class(c.toObject().value("text").toString()));
            for (const QJsonValue &by : c.toObject().value("by").toArray())
                lines_by.insert(line_class(by.toString()));
        }
        for (const QString &l : lines_by)
            ++crossing_lines[l];
        for (const QString &t : texts)
            ++crossed_texts[t];
        const int factor = r.value("factor").toInt();
        const int band = choose_scfactor(d.sheet, o->H_TOTAL);
        if (factor < band) {
            tally.add(QStringLiteral("factor below the band's"), 1, file,
                      {"1:" + num(factor) + " below 1:" + num(band)});
            found << "factor below the band's";
        }
        if (r.value("dimensions").toInt() < 15) {
            tally.add(QStringLiteral("dimensions missing"), 1, file,
                      {num(r.value("dimensions").toInt()) + " dimensions read"});
            found << "dimensions missing";
        }
        if (!found.isEmpty())
            failing << what(*o) + " at 1:" + num(factor) + ": " + found.join(", ");
    }
    std::sort(crossed_per_drawing.begin(), crossed_per_drawing.end());
    note(QStringLiteral("the reader: %1 drawings read back (%2 with a warning, judged by it), %3 "
                        "with findings; findings by kind: %4; least sheet text %5 mm")
             .arg(num(paths.size()), num(warned), num(failing.size()), tally.brief(),
                  vm::float_text(least_sheet_text)));
    lines(tally.lines());
    if (!crossed_per_drawing.empty() && crossed_per_drawing.back() > 0)
        note(QStringLiteral("crossed texts per drawing: median %1, most %2; drawings with texts "
                            "crossed, by what crosses: %3; by what is crossed: %4")
                 .arg(num(crossed_per_drawing[crossed_per_drawing.size() / 2]),
                      num(crossed_per_drawing.back()), counts(crossing_lines),
                      counts(crossed_texts)));
    for (const QString &f : failing)
        qWarning("%s", qPrintable(f));
    const QString over = over_ceilings(tally.found);
    SWEEP_VERIFY(over.isEmpty(),
                 num(failing.size()) +
                     " drawings have findings of the reader (listed above): " + over);
}

// Read by its pixels, no drawing has a text that a line not its own touches, nor two texts
// nearer than 0.2 mm, anywhere on the sheet (those the sheet choice warns of are judged by
// their warning, below).
void TestTab1Sweep::drawings_read_clean_by_pixels()
{
    Tally tally;
    std::map<QString, int> classes;  // findings by what is found against what
    QStringList failing, errors;
    int read = 0;
    for (const Outcome *o : drawn()) {
        const Drawing &d = *o->drawing;
        const QString file = QFileInfo(d.path).fileName();
        if (!d.pixels) {
            errors << what(*o) + ": " + d.pixel_error;
            continue;
        }
        ++read;
        if (!d.by_hand.empty() || d.pixels->empty())
            continue;
        std::map<int, QStringList> first;
        std::map<int, int> n;
        for (const Pixel &p : *d.pixels) {
            ++n[p.kind];
            if (first[p.kind].size() < kExamples)
                first[p.kind] << p.line;
            ++classes[text_class(p.text) + (p.kind == 0 ? " touched by " : " near ") +
                      (p.kind == 0 ? line_class(p.other) : text_class(p.other))];
        }
        QStringList found;
        for (const auto &[k, count] : n) {
            tally.add(QString::fromLatin1(kPixelKinds[k]), count, file, first[k]);
            found << QString::fromLatin1(kPixelKinds[k]) + ' ' + num(count);
        }
        failing << what(*o) + ": " + found.join(", ");
    }
    note(QStringLiteral("the pixels: %1 drawings read, %2 with findings; findings by kind: %3")
             .arg(num(read), num(failing.size()), tally.brief()));
    lines(tally.lines());
    if (!classes.empty()) {
        QStringList by;
        for (const auto &[c, k] : classes)
            by << c + ' ' + num(k);
        note("pixel findings by what is found against what: " + by.join("; "));
    }
    for (const QString &f : failing)
        qWarning("%s", qPrintable(f));
    for (const QString &e : errors)
        qWarning("not read by pixels: %s", qPrintable(e));
    QVERIFY2(errors.isEmpty(), qPrintable(num(errors.size()) + " drawings could not be read"));
    const QString over = over_ceilings(tally.found);
    SWEEP_VERIFY(over.isEmpty(),
                 num(failing.size()) +
                     " drawings have findings of the pixels (listed above): " + over);
}

// A warning of texts a draftsman must place by hand names exactly the texts the reader and
// the pixels find on that drawing (by the reader's labels), and the drawing has no finding
// that names no text. The everyday sample has no warning at all.
void TestTab1Sweep::warnings_name_what_the_readings_find()
{
    if (!kChoiceNamesTextsByHand)
        note(QStringLiteral("this build's sheet choice names no texts to place by hand "
                            "(SheetChoice::by_hand): no warning to read"));
    Tally tally;
    int warned = 0;
    for (const Outcome *o : drawn()) {
        const Drawing &d = *o->drawing;
        if (d.by_hand.empty())
            continue;
        ++warned;
        const QString file = QFileInfo(d.path).fileName();
        QStringList names;
        for (const QString &t : d.by_hand)
            names << t;
        if (!sample->warnings)
            tally.add(QStringLiteral("warnings where none may be"), 1, file,
                      {"by hand: " + names.join(u'、')});
        const Found f =
            found_on(reports.value(d.path).toObject(), d.pixels ? *d.pixels : std::vector<Pixel>());
        std::set<QString> named;
        QStringList unknown;
        for (const QString &t : d.by_hand)
            if (const std::optional<QString> l = label_of_by_hand(t))
                named.insert(*l);
            else
                unknown << t;
        QStringList missing, extra;
        for (const QString &l : named)
            if (!f.texts.count(l))
                missing << l;
        for (const QString &l : f.texts)
            if (!named.count(l))
                extra << l;
        const auto add = [&](const char *kind, const QStringList &which) {
            if (!which.isEmpty())
                tally.add(QString::fromLatin1(kind), int(which.size()), file,
                          {which.join(", ") + " (by hand: " + names.join(u'、') + ')'});
        };
        add("named by hand but found by neither reading", missing);
        add("found but not named by hand", extra);
        add("by-hand names of no text the reader labels", unknown);
        add("findings naming no text on a warned drawing", f.without_text);
    }
    note(QStringLiteral("warnings: %1 drawings with texts to place by hand; untrue: %2")
             .arg(num(warned), tally.brief()));
    lines(tally.lines());
    const QString over = over_ceilings(tally.found);
    SWEEP_VERIFY(over.isEmpty(), "warnings are not true (listed above): " + over);
}

// A drawn column at a factor above its band's first: at the next smaller factor the reader
// or the pixels must find something, else the layout took a larger factor than it needed.
void TestTab1Sweep::smaller_factors_do_not_fit()
{
    std::vector<size_t> tried;
    for (size_t i = 0; i < outcomes.size(); ++i) {
        Outcome &o = outcomes[i];
        if (!o.drawing || !o.drawing->drawn)
            continue;
        const int f = reports.value(o.drawing->path).toObject().value("factor").toInt();
        const int band = choose_scfactor(o.drawing->sheet, o.H_TOTAL);
        if (f <= band)
            continue;
        const auto &list = scfactor_list();
        const auto at = std::find(list.begin(), list.end(), f);
        QVERIFY2(at != list.end() && at != list.begin(), qPrintable("factor " + num(f)));
        o.smaller = Drawing{};
        o.smaller->factor = *(at - 1);
        tried.push_back(i);
    }
    const bool pictures = !dir.autoRemove();
    in_parallel(tried.size(), [&](size_t k) {
        Outcome &o = outcomes[tried[k]];
        Tab1Params on = o.p;
        on.sheet_size = o.drawing->sheet;
        const int f = o.smaller->factor;
        o.smaller = draw(
            on, dir.filePath(num(o.column.index) + '-' + on.sheet_size + "-at-" + num(f) + ".dxf"),
            pictures, f, true);
    });
    QStringList paths;
    for (size_t i : tried)
        if (outcomes[i].smaller->drawn)
            paths << outcomes[i].smaller->path;
    QString error;
    const QJsonObject all = read_back(paths, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    int clean = 0, undrawn = 0, no_worse = 0;
    std::map<QString, int> by_finding;
    QStringList untrue;
    for (size_t i : tried) {
        const Outcome &o = outcomes[i];
        const Drawing &d = *o.smaller;
        const QString what =
            o.column.text(seed) + QStringLiteral(" on %1 at 1:%2 (%3)")
                                      .arg(d.sheet, num(d.factor), QFileInfo(d.path).fileName());
        if (!d.drawn) {
            ++undrawn;
            untrue << what + ": not drawn: " + d.cause;
            continue;
        }
        const QJsonObject r = all.value(d.path).toObject();
        // While the drawn factor has findings too, whether the smaller one has more of any
        // kind: where it has not, the larger factor bought nothing the reader sees.
        const QJsonObject chosen = reports.value(o.drawing->path).toObject();
        const bool worse =
            std::any_of(std::begin(kFindings), std::end(kFindings), [&](const char *f) {
                return r.value(QLatin1String(f)).toArray().size() >
                       chosen.value(QLatin1String(f)).toArray().size();
            });
        if (!worse) {
            ++no_worse;
            qInfo("%s has no more findings of any kind than 1:%s", qPrintable(what),
                  qPrintable(num(chosen.value("factor").toInt())));
        }
        const bool by_pixels = d.pixels && !d.pixels->empty();
        if (by_pixels)
            ++by_finding[QStringLiteral("pixels")];
        if (findings(r, &by_finding).isEmpty() && !by_pixels && d.pixels) {
            ++clean;
            untrue << what + " reads clean: the layout took 1:" +
                          num(reports.value(o.drawing->path).toObject().value("factor").toInt());
        }
    }
    note(QStringLiteral("%1 drawn columns above their band's first factor drawn one factor "
                        "smaller: %2 read clean there, %3 not drawn, %4 with no more findings of "
                        "any kind than at the factor drawn; drawings per finding at the smaller "
                        "factor: %5")
             .arg(num(tried.size()), num(clean), num(undrawn), num(no_worse), counts(by_finding)));
    for (const QString &u : untrue)
        qWarning("%s", qPrintable(u));
    const QString over = over_ceilings({{QStringLiteral("smaller factor reads clean"), clean},
                                        {QStringLiteral("smaller factor not drawn"), undrawn}});
    SWEEP_VERIFY(over.isEmpty(),
                 "columns read clean one factor smaller or are not drawn (listed above): " + over);
}

// A refusal that says texts cannot be told apart: at the first factor it names, on the sheet
// it names, a text of the part it names (of each of the two parts it names) stands nearer
// than the clearance to another text (to one of the other part).
void TestTab1Sweep::overlap_refusals_name_near_texts()
{
    QStringList paths;
    for (const Outcome &o : outcomes)
        if (o.clash && o.clash->drawing.drawn)
            paths << o.clash->drawing.path;
    QString error;
    const QJsonObject all = read_back(paths, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    int named = 0;
    QStringList untrue;
    for (const Outcome &o : outcomes) {
        if (!o.clash)
            continue;
        ++named;
        const NearClash &c = *o.clash;
        const QString what =
            o.column.text(seed) + QStringLiteral(" refused \"%1\"").arg(*o.refusal);
        if (!c.drawing.drawn) {
            untrue << QStringLiteral("%1: not drawn at 1:%2 on %3: %4")
                          .arg(what, num(c.drawing.factor), c.drawing.sheet, c.drawing.cause);
            continue;
        }
        const auto of = [&](const QString &name, int part) {
            return c.parts.value(part).contains(name);
        };
        bool near = false;
        for (const QJsonValue &v : all.value(c.drawing.path).toObject().value("near").toArray()) {
            const QJsonArray pair = v.toArray();
            const QString a = pair[2].toString(), b = pair[3].toString();
            near = near || (c.parts.size() == 1 ? of(a, 0) || of(b, 0)
                                                : (of(a, 0) && of(b, 1)) || (of(a, 1) && of(b, 0)));
        }
        if (near)
            continue;
        untrue << QStringLiteral("%1: at 1:%2 on %3 (%4) no text of %5 stands within 1 mm of %6")
                      .arg(what, num(c.drawing.factor), c.drawing.sheet,
                           QFileInfo(c.drawing.path).fileName(), c.parts[0].join('/'),
                           c.parts.size() > 1 ? "one of " + c.parts[1].join('/')
                                              : QStringLiteral("another text"));
    }
    note(QStringLiteral("%1 refusals say texts cannot be told apart; %2 of them not so at the "
                        "first factor they name")
             .arg(num(named), num(untrue.size())));
    for (const QString &u : untrue)
        qWarning("%s", qPrintable(u));
    const QString over =
        over_ceilings({{QStringLiteral("overlap refusals not true"), int(untrue.size())}});
    SWEEP_VERIFY(over.isEmpty(), "such refusals are not true (listed above): " + over);
}

QString TestTab1Sweep::over_ceilings(const std::map<QString, int> &found)
{
    QStringList over, held;
    for (const auto &[kind, n] : found) {
        today[kind] += n;
        const int most = ceiling_of(entry, kind);
        if (n > most)
            over << QStringLiteral("%1 %2 (at most %3)").arg(kind, num(n), num(most));
        else if (n > 0)
            held << QStringLiteral("%1 %2 of %3").arg(kind, num(n), num(most));
    }
    if (!held.isEmpty())
        note("held to today's ceilings (" + entry + "): " + held.join("; "));
    return over.join("; ");
}

void TestTab1Sweep::cleanupTestCase()
{
    if (!sample)
        return;
    // Today's counts as a row of kCeilings, and the ceilings that could come down.
    QStringList row, lower;
    for (const char *k : kCeilingKinds) {
        const int n = today.count(QString::fromLatin1(k)) ? today.at(QString::fromLatin1(k)) : 0;
        row << num(n);
        if (n < ceiling_of(entry, QString::fromLatin1(k)))
            lower << QStringLiteral("%1 to %2").arg(QLatin1String(k), num(n));
    }
    note(QStringLiteral("today's row: {\"%1\", {%2}},").arg(entry, row.join(", ")));
    if (!lower.isEmpty())
        note("ceilings that can be lowered (" + entry + "): " + lower.join("; "));
    // In the work folder for the last run of each sample, and beside the kept drawings.
    QString name = QStringLiteral("summary");
    if (*sample->kind)
        name += '-' + QString::fromLatin1(sample->kind);
    if (parts > 1)
        name += '-' + num(part);
    name += QStringLiteral(".txt");
    QStringList paths{work + '/' + name};
    if (!dir.autoRemove())
        paths << dir.filePath(QStringLiteral("summary.txt"));
    for (const QString &path : paths) {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Text))
            f.write((summary.join('\n') + '\n').toUtf8());
    }
}

// Each refusal for two nozzles on one another or an opening across a tray or a tangent
// line is true: the column drawn all the same shows that clash to the reader.
void TestTab1Sweep::refused_clashes_are_drawn()
{
    QStringList paths;
    for (const Clashing &c : clashes)
        if (c.drawing.drawn)
            paths << c.drawing.path;
    QJsonObject all;
    if (!paths.isEmpty()) {
        const vm_test::PythonRun run = read_sheets(paths, -1);
        QVERIFY2(run.ok, qPrintable(run.error));
        all = QJsonDocument::fromJson(run.out).object();
    }
    int nozzle_pairs = 0, openings = 0;
    QStringList untrue;
    for (const Clashing &c : clashes) {
        const QString what = c.column.text(seed) + " refused \"" + c.lines.join(' ') + '"';
        if (!c.drawing.drawn) {
            untrue << what + ": not drawn: " + c.drawing.cause;
            continue;
        }
        const QJsonObject r = all.value(c.drawing.path).toObject();
        QStringList missing;
        for (const auto &[a, b] : c.nozzles) {
            ++nozzle_pairs;
            const QJsonArray found = r.value("nozzle_overlaps").toArray();
            if (!std::any_of(found.begin(), found.end(), [&](const QJsonValue &v) {
                    const QJsonArray n = v.toObject().value("nozzles").toArray();
                    return n.size() == 2 && n[0].toString() == a && n[1].toString() == b;
                }))
                missing << a + '/' + b;
        }
        for (const auto &[mark, meets] : c.openings) {
            ++openings;
            const QJsonArray found = r.value("openings_across").toArray();
            if (!std::any_of(found.begin(), found.end(), [&](const QJsonValue &v) {
                    const QJsonObject o = v.toObject();
                    return o.value("opening").toString() == mark &&
                           o.value("meets").toString() == meets;
                }))
                missing << mark + '/' + meets;
        }
        if (missing.isEmpty())
            continue;
        untrue << QStringLiteral("%1: the reader finds no %2 in %3 (it finds %4 %5)")
                      .arg(what, missing.join(", "), QFileInfo(c.drawing.path).fileName(),
                           compact(r.value("nozzle_overlaps")),
                           compact(r.value("openings_across")));
    }
    note(QStringLiteral("%1 refusals for parts on one another drawn: %2 nozzle pairs and %3 "
                        "openings named, each found by the reader unless listed")
             .arg(num(qint64(clashes.size())), num(nozzle_pairs), num(openings)));
    for (const QString &u : untrue)
        qWarning("%s", qPrintable(u));
    const QString over =
        over_ceilings({{QStringLiteral("clash refusals not shown"), int(untrue.size())}});
    SWEEP_VERIFY(over.isEmpty(), "refusals are not shown by their drawings: " + over);
}

// The pixel reading finds each fault planted into a drawn sheet of each size (a leader through
// a dimension's value, a centre line through a tray number, a text on an outline, two texts
// touching) and not a line 0.3 mm off a text, so that clean counts cannot come of a blind
// reading. In the sample's first part only: the reading is the same in every part.
void TestTab1Sweep::pixels_see_planted_faults()
{
    if (part != 1)
        QSKIP("planted in the first part");
    std::vector<QString> paths;
    for (const QString sheet : {"A1", "A2", "A3"})
        for (const Outcome *o : drawn())
            if (o->drawing->sheet == sheet) {
                paths.push_back(o->drawing->path);
                break;
            }
    QVERIFY2(!paths.empty(), "no column was drawn");
    std::vector<QStringList> missed(paths.size());
    in_parallel(paths.size(), [&](size_t i) {
        try {
            missed[i] = vm_test::ink_plants_missed(paths[i]);
        } catch (const std::exception &e) {
            missed[i] << QString::fromUtf8(e.what());
        }
    });
    for (size_t i = 0; i < paths.size(); ++i)
        QVERIFY2(missed[i].isEmpty(), qPrintable(paths[i] + ": " + missed[i].join("; ")));
}

QTEST_MAIN(TestTab1Sweep)
#include "test_tab1_sweep.moc"
