/*
 * Derives the working values of one drawing and draws the column from them at full size, with x =
 * 0 on the axis, y = 0 at the upper tangent line and heights running negative downwards. The
 * drawing functions share one Elevation: a step notes how many slots the model space has, draws,
 * then records the new slots as a named part and its movable texts as labels. That bookkeeping
 * relies on entities being appended in drawing order. The tray stack comes before the lower column
 * because the opening numbers run on from one to the other. Text heights and the freedom to stand
 * on the axis are settled at the end, when the labels are complete.
 */
#include "tab1_condition_diagram/tab1_elevation.h"

#include <algorithm>
#include <map>
#include <set>

#include "cad/sheetkit.h"
#include "core/textnum.h"
#include "tab1_condition_diagram/tab1_balloons.h"
#include "tab1_condition_diagram/tab1_vessel_primitives.h"

namespace vm::tab1 {

using vm::cad::Block;
using vm::cad::Document;
using vm::cad::Point;

// Duplicates stay in the list. The tray stack looks its openings up through a set, so a tray named
// twice still gets one opening there.
std::vector<long long> opening_tray_numbers(const QStringList &N_RENKONG)
{
    std::vector<long long> trays;
    trays.reserve(size_t(N_RENKONG.size()));
    for (const QString &item : N_RENKONG)
        trays.push_back(to_int(item));
    std::sort(trays.begin(), trays.end());
    return trays;
}

// The shell height is the sum of the NP - 1 spaces between trays plus HD above tray 1 and HW below
// the last. With NP 30, feed tray 15 and openings at 8 and 20: N1 = 14, N2 = 16, SR1 = SR2 = 1,
// giving 12 HT1 + 14 HT2 + HF + 2 HR, which is 29 spaces.
WorkingValues working_values(const Tab1Params &p)
{
    WorkingValues w;
    w.R = p.D / 2;
    w.N1 = p.N_FEED - 1;
    w.N2 = p.NP - w.N1;
    w.N_RENKONG_int = opening_tray_numbers(p.N_RENKONG);
    w.SR1 = cal_SR1(w.N_RENKONG_int, p.N_FEED);
    w.SR2 = p.SR - w.SR1;
    const bool feed_opening = std::find(w.N_RENKONG_int.begin(), w.N_RENKONG_int.end(), p.N_FEED) !=
                              w.N_RENKONG_int.end();
    // An opening at the feed tray lies in the space that is already HF high, so it takes no HR and
    // the stripping section has one plain spacing more. With openings at 8 and 15 instead: 12 HT1
    // + 15 HT2 + HF + 1 HR, again 29 spaces.
    if (feed_opening)
        w.H_Cylinder = double(w.N1 - 1 - w.SR1) * p.HT1 + double(w.N2 - w.SR2) * p.HT2 + p.HF +
                       p.HR * double(p.SR - 1) + p.HD + p.HW;
    else
        w.H_Cylinder = double(w.N1 - 1 - w.SR1) * p.HT1 + double(w.N2 - w.SR2 - 1) * p.HT2 + p.HF +
                       p.HR * double(p.SR) + p.HD + p.HW;
    // The same span as the overall dimension drawn later, from H1 above the upper tangent line to
    // the foot at -H_Cylinder - Ha.
    w.H_TOTAL = w.H_Cylinder + p.H1 + p.Ha;
    for (long long n : w.N_RENKONG_int)
        w.N_RENKONG_minus1.push_back(n - 1);
    return w;
}

// HF wins over HR, the rule the shell height counts by; changing one without the other would part
// the tray stack from the shell. With feed tray 15 and an opening at 8: tray 7 gives HR and "1",
// tray 14 gives HF and "1", tray 15 gives HT2 and "2".
TraySpace tray_space(const Tab1Params &p, const std::set<long long> &above_opening, int N)
{
    const bool above_feed = N == p.N_FEED - 1;
    const bool rectifying = N < p.N_FEED - 1;
    const bool opening = above_opening.count(N) > 0;
    return {above_feed ? p.HF : (opening ? p.HR : (rectifying ? p.HT1 : p.HT2)),
            (rectifying || above_feed) ? QStringLiteral("1") : QStringLiteral("2")};
}

std::array<FlangedNozzle, 3> instrument_tubes(const FlangedNozzle &N5)
{
    const auto sized = [&N5](double DN, double DO, double Th) {
        FlangedNozzle t = N5;
        t.DN = DN;
        t.DO = DO;
        t.Th = Th;
        return t;
    };
    // The order is T2, T1, L1; draw_lower_column picks them by index.
    return {sized(10, 18, 2), sized(10, 18, 2), sized(25, 34, 4)};
}

// The head is half an ellipse twice as wide as it is high, standing on a straight flange h1. With
// R 1000, h1 25 and N4_DO 1200 the root is 800 and the height 425. N4_DO must not exceed 2R, or
// the radicand turns negative.
double n4_base_y(double R, double h1, double N4_DO)
{
    return h1 + 0.5 * checked_sqrt(R * R - (N4_DO / 2) * (N4_DO / 2));
}

namespace {

// The step between stacked balloon landings in sheet millimetres. The caller multiplies it by
// SCfactor, so 8 on an A1 sheet becomes 400 at full size for a factor of 50.
double delta_y_mlead(const QString &sheet_size)
{
    if (sheet_size == u"A1")
        return 8;
    if (sheet_size == u"A3")
        return 4.5;
    return 6;  // A2 and anything else
}

// The entities of one kind a drawing call added since slot `from` of the model space.
template <class T> std::vector<T *> added(const Block &ms, size_t from, vm::cad::Kind kind)
{
    // T must be the class that belongs to `kind`: the cast below is unchecked. `from` is the slot
    // count taken before the drawing call.
    std::vector<T *> found;
    const auto &items = ms.entries();
    for (size_t i = from; i < items.size(); ++i)
        if (!items[i]->erased() && items[i]->kind() == kind)
            found.push_back(static_cast<T *>(items[i].get()));
    return found;
}

// Labels of what the call since `from` drew: its multiline texts in the given role. A
// nozzle's mark keeps off the nozzle drawn with it.
void label_texts(std::vector<Label> &labels, const Block &ms, size_t from, Label::Role role,
                 const Point &along = Point(1, 0, 0))
{
    for (vm::cad::MText *t : added<vm::cad::MText>(ms, from, vm::cad::Kind::MText)) {
        Label l{role, t};
        l.along = along;
        // The range to keep off ends at the present last slot, so whatever is drawn after this
        // call is outside it. The nozzle code therefore labels first and draws the centre line
        // afterwards.
        if (role == Label::Role::NozzleMark) {
            l.avoid_first = from;
            l.avoid_end = ms.entries().size();
        }
        labels.push_back(l);
    }
}

QString opening_name(const Tab1Params &p, int number)
{
    return (p.is_manhole_checked ? QStringLiteral("人孔M") : QStringLiteral("手孔M")) +
           int_text(number);
}

// The dimensions the call since `from` drew, each alone on its dimension line.
void label_dimensions(std::vector<Label> &labels, const Block &ms, size_t from)
{
    const auto &items = ms.entries();
    for (size_t i = from; i < items.size(); ++i) {
        vm::cad::Entity *e = items[i].get();
        if (!e->erased() && vm::cad::is_dimension(e->kind()))
            labels.push_back(Label{Label::Role::Dimension, e});
    }
}

// The diameter and the mark of each opening the call since `from` drew, with its circle; a
// mark stays in the band of heights of its opening's space (bands: one per opening, from y0 to
// y1 at full size).
void label_openings(std::vector<Label> &labels, const Block &ms, size_t from,
                    const std::vector<std::pair<double, double>> &bands)
{
    // Circles, diameters and marks are matched by index, so the drawing call has to add the three
    // kinds in the same order of openings, and `bands` must follow that order too. Where a circle
    // or band is lacking, the label goes without it.
    const auto circles = added<vm::cad::Circle>(ms, from, vm::cad::Kind::Circle);
    const auto diameters = added<vm::cad::DimAligned>(ms, from, vm::cad::Kind::DimAligned);
    const auto marks = added<vm::cad::MText>(ms, from, vm::cad::Kind::MText);
    for (size_t i = 0; i < marks.size(); ++i) {
        if (i < diameters.size()) {
            Label d{Label::Role::Dimension, diameters[i]};
            if (i < circles.size())
                d.opening = circles[i];
            labels.push_back(d);
        }
        Label l{Label::Role::OpeningMark, marks[i]};
        if (i < circles.size())
            l.opening = circles[i];
        if (i < bands.size()) {
            // The huge x values leave the mark free sideways, so the band limits its height alone.
            // min and max let callers give the two heights in either order.
            l.within.add(Point(-1e15, std::min(bands[i].first, bands[i].second), 0));
            l.within.add(Point(1e15, std::max(bands[i].first, bands[i].second), 0));
        }
        labels.push_back(l);
    }
}

// The tray stack from tray 1 down: trays with their numbers, the openings between trays,
// the feed nozzle and a dimension for every spacing. Returns the next opening number.
int draw_tray_stack(Block &ms, const Tab1Params &p, const WorkingValues &w, int RK_bianhao,
                    Elevation &e)
{
    std::vector<Label> &labels = e.labels;
    // Without wall data the nozzles are drawn for a wall of zero thickness.
    const double R = w.R, cyl_th = p.bhsj ? p.bhsj->cylinder_th : 0;
    const std::set<long long> above_opening(w.N_RENKONG_minus1.begin(), w.N_RENKONG_minus1.end());
    // Y is the height of the current tray. With HD 1200 and a first spacing of 500, tray 1 stands
    // at -1200 and tray 2 at -1700.
    double Y = -p.HD, previous_S = p.HD;
    for (int N_NOW = 1; N_NOW <= p.NP; ++N_NOW) {
        const bool above_feed = N_NOW == p.N_FEED - 1;
        const bool even = N_NOW % 2 == 0;
        const bool opening = above_opening.count(N_NOW) > 0;
        const TraySpace space = tray_space(p, above_opening, N_NOW);
        const double S = space.S;
        // Only even trays on a plain spacing carry their number 150 above the tray.
        const double text_dy = (even && !opening && !above_feed) ? 150 : 165;
        // Taken anew before each drawing step of the loop, so that labels and parts cover just
        // what that step added.
        size_t from = ms.entries().size();
        draw_tb_in_cond(ms, R, Y, N_NOW, S, p.D, even ? Point(-R, Y, 0.0) : Point(R, Y, 0.0),
                        even ? QStringLiteral("偶数板") : QStringLiteral("奇数板"),
                        Point(20.0, Y + text_dy, 0.0), p.tbcc, space.section);
        label_texts(labels, ms, from, Label::Role::TrayNumber);
        if (!labels.empty() && labels.back().role == Label::Role::TrayNumber) {
            // Its own space: from its tray up to the one above (tray 1: the tangent line).
            labels.back().within.add(Point(-R, Y, 0));
            labels.back().within.add(Point(R, N_NOW == 1 ? 0.0 : Y + previous_S, 0));
        }
        e.parts.push_back(
            {QStringLiteral("第%1块塔板").arg(N_NOW), from, ms.entries().size(), {Place::Trays}});
        if (opening) {
            from = ms.entries().size();
            draw_opening(ms, Y - S / 2, p.R_RENKONG, RK_bianhao);
            label_openings(labels, ms, from, {{Y, Y - S}});
            // The number is raised here, after the opening and its name have used it. Moving the
            // increment up would make drawing and part name disagree.
            e.parts.push_back(
                {opening_name(p, RK_bianhao++), from, ms.entries().size(), {Place::Opening}});
        }
        if (above_feed) {
            const double yf = Y - p.HF / 2;
            from = ms.entries().size();
            draw_tube_fl(ms, p.main_tube_flange.N2, Point(R, yf, 0), QStringLiteral("right"),
                         QStringLiteral("N2"), cyl_th);
            // Labelled before the centre line is drawn, which keeps that line out of the slots the
            // mark must avoid.
            label_texts(labels, ms, from, Label::Role::NozzleMark);
            draw_centerline(ms, Point(R - 150, yf, 0), Point(R + 300, yf, 0));
            e.parts.push_back({QStringLiteral("接管N2"), from, ms.entries().size(), {Place::Feed}});
        }
        // The last tray has no tray below it. It ends up HW above the lower tangent line, and that
        // height is dimensioned with the lower column.
        if (N_NOW != p.NP) {
            from = ms.entries().size();
            draw_annotation(ms, Point(R, Y, 0), Point(R, Y - S, 0), Point(R + 1000, Y - S / 2, 0));
            e.parts.push_back(
                {QStringLiteral("塔板间距尺寸"), from, ms.entries().size(), {Place::Trays}});
        }
        Y -= S;
        // S lies below this tray, so for the next one it is the space above, where its number has
        // to stay.
        previous_S = S;
    }
    return RK_bianhao;
}

// A nozzle on a side wall with its centre line: 150 into the column, 300 out.
void side_nozzle(Block &ms, const FlangedNozzle &tube, double x, double y, bool right,
                 const QString &mark, double ktbh, Places where, Elevation &e)
{
    // The part recorded at the end runs from here and so includes the centre line, while the
    // label's range to avoid stops before it.
    const size_t from = ms.entries().size();
    draw_tube_fl(ms, tube, Point(x, y, 0), right ? QStringLiteral("right") : QStringLiteral("left"),
                 mark, ktbh);
    const double out = right ? 1 : -1;
    label_texts(e.labels, ms, from, Label::Role::NozzleMark, Point(out, 0, 0));
    draw_centerline(ms, Point(x - out * 150, y, 0), Point(x + out * 300, y, 0));
    e.parts.push_back({QStringLiteral("接管") + mark, from, ms.entries().size(), where});
}

// The item balloons of the table, each with its part "件号<n>"; a stacked balloon's arrow on
// the landing of the one it rises from, its landing a step dy above or below that.
void draw_balloons(Document &doc, Block &ms, const BalloonFrame &f, double dy, bool davit,
                   Elevation &e)
{
    std::vector<Label> &labels = e.labels;
    // Landings are kept even for balloons that were refused, so one stacked on a refused balloon
    // still finds its arrow point.
    std::map<int, Point> landings;  // by number, as asked for
    std::map<int, int> label_of;    // by number; none for a refused balloon
    for (const Balloon &b : balloon_table()) {
        if (b.with_davit && !davit)
            continue;
        const int from = b.rises_from;
        // end() stands for two cases: the balloon is not stacked, or the one it rises from was
        // refused. In both it is labelled as a plain balloon without a partner.
        const auto first = from ? label_of.find(from) : label_of.end();
        // at() throws for a number not yet passed, so the table must list a balloon before those
        // that rise from it, and a balloon left out without the davit must not carry one that
        // stays.
        const Point arrow = from ? landings.at(from) : b.arrow(f);
        landings[b.number] = from ? Point(arrow.x, arrow.y + b.way * dy, 0) : b.landing(f);
        const size_t slot = ms.entries().size();
        create_mleader(doc, ms, arrow, landings[b.number], int_text(b.number));
        const auto made = added<vm::cad::MLeader>(ms, slot, vm::cad::Kind::MLeader);
        // A refused balloon still gets its part, with an empty slot range that part_at cannot
        // match.
        e.parts.push_back(
            {QStringLiteral("件号") + int_text(b.number), slot, ms.entries().size(), b.where});
        if (made.empty())  // a refused balloon is left out
            continue;
        Label l{first == label_of.end() ? Label::Role::Balloon : Label::Role::StackedBalloon,
                made.front()};
        // An index and not a pointer, because the label vector may reallocate as it grows.
        // Inserting or removing labels ahead of a partner would break the link.
        if (first != label_of.end())
            l.partner = first->second;
        label_of[b.number] = int(labels.size());
        labels.push_back(l);
    }
}

// Heads, skirt, nozzles, bottom outlet, foundation, davit, overall dimensions and balloons.
void draw_lower_column(Document &doc, Block &ms, const Tab1Params &p, const WorkingValues &w,
                       int RK_bianhao, int SCfactor, DrawProgress &progress, Elevation &e)
{
    std::vector<Label> &labels = e.labels;
    const double R = w.R, Hc = w.H_Cylinder, tb = kBaseRingThickness;
    const double cyl_th = p.bhsj ? p.bhsj->cylinder_th : 0, th1 = p.bhsj ? p.bhsj->head_th1 : 0,
                 th2 = p.bhsj ? p.bhsj->head_th2 : 0, ts = p.bhsj ? p.bhsj->skirt_th : 0;
    const MainNozzles &tubes = p.main_tube_flange;
    // The height of the column's foot, the underside of the skirt.
    const double G = -Hc - p.Ha;
    const double Y4 = n4_base_y(R, p.h1, tubes.N4.DO);
    const double Y1 = outlet_axis_y(R, Hc, p.h1, tubes.N1.DO, th2);
    // The height of tray N1, the one directly above the feed: N1 - 1 spaces below tray 1, of which
    // SR1 are HR high. With N1 14 and SR1 1 that is 12 HT1 + 1 HR below -HD.
    const double YF = -p.HD - double(w.N1 - 1 - w.SR1) * p.HT1 - double(w.SR1) * p.HR;
    const double DY = delta_y_mlead(p.sheet_size) * SCfactor;
    size_t from = 0;
    // Closes the part that began at `from` and starts the next one there. side_nozzle records its
    // own part and leaves `from` alone, so `from` has to be set again after such calls, or the
    // next part would swallow the nozzles.
    const auto part = [&](const QString &name, Places where = {}) {
        e.parts.push_back({name, from, ms.entries().size(), where});
        from = ms.entries().size();
    };

    progress.progress(45);
    from = ms.entries().size();
    // Kept because the call below returns the next free number, while the part name needs the two
    // numbers just used.
    const int bottom_opening = RK_bianhao;
    RK_bianhao = draw_bottom_skirt_manhole(ms, Hc, p.HW, p.R_RENKONG, p.Ha, RK_bianhao);
    // Two bands for two openings: the bottom space first, then the skirt, in the order they are
    // expected to be drawn.
    label_openings(labels, ms, from, {{-Hc, -Hc + p.HW}, {G, -Hc}});
    part(opening_name(p, bottom_opening) + QStringLiteral("、M") + int_text(bottom_opening + 1),
         {Place::Opening});
    draw_head(ms, R, p.h1, Hc, p.bhsj);
    part(QStringLiteral("封头"));
    // Looked up before the skirt, which needs the sleeve's size for its opening. An N1 diameter
    // without a matching size ends the drawing with an exception.
    const auto sleeve = choose_lo_ho_r_tbe_sze(tubes.N1.DN, ts);
    if (!sleeve)
        throw std::runtime_error(
            ("塔釜出料管N1的公称直径DN" + float_text(tubes.N1.DN) + "没有对应的引出管规格")
                .toStdString());
    draw_skirt(ms, R, Hc, p.Ha, p.h1, p.bhsj, sleeve->first, Y1, tb);
    part(QStringLiteral("裙座"), {Place::Skirt});
    side_nozzle(ms, tubes.N3, R, -p.HD / 2, true, QStringLiteral("N3"), cyl_th, {Place::Top}, e);
    side_nozzle(ms, tubes.N5, -R, -Hc + p.HW / 2, false, QStringLiteral("N5"), cyl_th,
                {Place::BottomSpace}, e);
    progress.progress(50);
    const double offset = cal_offset(p.h1, R, th1, tubes.N4.DO, tubes.N4.Th);
    from = ms.entries().size();
    draw_tube_fl(ms, tubes.N4, Point(0, Y4, 0), QStringLiteral("up"), QStringLiteral("N4"), th1,
                 offset);
    // N4 stands upright on the head, so its mark runs along y and not along x as for the side
    // nozzles.
    label_texts(labels, ms, from, Label::Role::NozzleMark, Point(0, 1, 0));
    part(QStringLiteral("接管N4"), {Place::Top});
    const auto instruments = instrument_tubes(tubes.N5);
    // T2 sits at a quarter of HD, clear of N3 at half of HD on the same wall. T1 and L1 share the
    // right wall at a quarter and half of HW, with L1 opposite N5.
    side_nozzle(ms, instruments[0], R, -p.HD / 4, true, QStringLiteral("T2"), cyl_th, {Place::Top},
                e);
    side_nozzle(ms, instruments[1], R, -Hc + 0.25 * p.HW, true, QStringLiteral("T1"), cyl_th,
                {Place::BottomSpace}, e);
    side_nozzle(ms, instruments[2], R, -Hc + 0.5 * p.HW, true, QStringLiteral("L1"), cyl_th,
                {Place::BottomSpace}, e);
    from = ms.entries().size();
    draw_bottom_circ_pipe(tubes.N1.DO, ms, R, Hc, p.h1, ts, th2);
    part(QStringLiteral("塔釜出料管"), {Place::Skirt});
    side_nozzle(ms, tubes.N1, R, Y1, true, QStringLiteral("N1"), ts, {Place::Skirt}, e);
    from = ms.entries().size();
    draw_bottom_lead_out_hole(ms, Point(R, Y1, 0), *sleeve, tubes.N1.DO, ts);
    part(QStringLiteral("引出管"), {Place::Skirt});
    progress.progress(65);

    // This part must hold exactly this one line and keep its name: axis_slot finds the axis by
    // both.
    draw_centerline(ms, Point(0, 1.4 * (p.H1 + 150), 0), Point(0, -w.H_TOTAL, 0));
    part(QStringLiteral("中心线"));
    draw_annotation(ms, Point(0, p.H1, 0), Point(0, 0, 0), Point(R + 1000, p.H1 / 2, 0));
    draw_annotation(ms, Point(R, 0, 0), Point(R, -p.HD, 0), Point(R + 1000, -0.5 * p.HD, 0));
    // Relies on draw_annotation adding its dimension last. This is the top space's dimension, on
    // the same line at R + 1000 as the tray spacings.
    e.chain = static_cast<vm::cad::Dimension *>(ms.entries().back().get());
    draw_annotation(ms, Point(R, -Hc, 0), Point(R, -Hc + p.HW, 0),
                    Point(R + 1000, -Hc + p.HW / 2, 0));
    // The bottom head's depth, the diameter and the overall height have a line each; the
    // others join the chain of the tray spacings.
    const size_t head_dim = ms.entries().size();
    draw_annotation(ms, Point(0, -Hc, 0), Point(0, -Hc - p.H1, 0),
                    Point(R + 500, -Hc - p.H1 / 2, 0));
    // Has to run before the next annotation, or the skirt's dimension from the chain would be
    // labelled as standing alone.
    label_dimensions(labels, ms, head_dim);
    draw_annotation(ms, Point(0, -Hc, 0), Point(0, G, 0), Point(R + 1000, -Hc - p.Ha / 2, 0));
    part(QStringLiteral("塔体尺寸"));
    // The diameter stands far enough below the foot that its text keeps off the base ring at
    // the sheet's text height.
    const vm::cad::DimStyle &style = doc.ActiveDimStyle();
    // The style's sizes are sheet millimetres, hence the factor. With a gap of 1 and a text height
    // of 3, factor 50 gives 275 and the minimum of 300 holds; factor 100 gives 550.
    const double below = std::max(300.0, (style.text_gap + style.text_height + 1.5) * SCfactor);
    draw_annotation(ms, Point(-R, G, 0), Point(R, G, 0), Point(0, G - below, 0));
    // Remembers the diameter's label, because the base ring it must keep off is drawn later and
    // its slots are not known yet.
    const size_t diameter = labels.size();
    label_dimensions(labels, ms, from);
    part(QStringLiteral("塔径尺寸"), {Place::Skirt});
    // At R + 1350 the overall height stands outside the chain at R + 1000.
    draw_annotation(ms, Point(0, p.H1, 0), Point(0, G, 0), Point(R + 1350, p.H1 / 2, 0));
    e.overall = static_cast<vm::cad::Dimension *>(ms.entries().back().get());
    label_dimensions(labels, ms, from);
    part(QStringLiteral("总高尺寸"));

    const AnchorBolt bolt = get_anchor_bolt_size(p.anchor_bolt_spec);
    draw_anchor_bolt(ms, Point(-R - ts, G + tb, 0), QStringLiteral("left"), bolt, ts, tb);
    draw_anchor_bolt(ms, Point(R + ts, G + tb, 0), QStringLiteral("right"), bolt, ts, tb);
    part(QStringLiteral("地脚螺栓座"), {Place::Skirt});
    draw_basic_ring_plate(ms, R, Hc, p.Ha, bolt, ts, tb);
    part(QStringLiteral("基础环"), {Place::Skirt});
    // parts.back() must be the base ring here, so no other part may be recorded between drawing
    // the ring and these two lines.
    labels[diameter].avoid_first = e.parts.back().first;
    labels[diameter].avoid_end = e.parts.back().end;
    draw_drain_port(ms, Hc, p.Ha, tb);
    part(QStringLiteral("排液口"), {Place::Skirt});
    const bool davit = !p.checkBox_IF_noDZ_isChecked;
    if (davit) {
        draw_david(ms, R, p.david_size, p.bhsj);
        label_dimensions(labels, ms, from);
        part(QStringLiteral("吊柱"), {Place::Top});
    }

    const double rr = p.R_RENKONG;
    // The height of the point on the skirt manhole's circle half a radius sideways from its
    // centre. With a radius of 250 that is 216.5 above the centre.
    const double y3 = skirt_manhole_y(Hc, p.Ha) + checked_sqrt(rr * rr - (rr / 2) * (rr / 2));
    // Filled by position with plain doubles: a swapped pair, such as H1 and h1, would compile and
    // merely move balloons. Keep the order in step with BalloonFrame.
    const BalloonFrame f{R,
                         Hc,
                         G,
                         tb,
                         p.Ha,
                         p.H1,
                         p.h1,
                         p.HW,
                         p.HD,
                         p.HF,
                         YF,
                         cyl_th,
                         ts,
                         th1,
                         Y1,
                         Y4,
                         y3,
                         rr,
                         bolt.A,
                         bolt.B,
                         bolt.tz,
                         p.david_size.e,
                         p.david_size.OD};
    draw_balloons(doc, ms, f, DY, davit, e);
}

}  // namespace

// Ranges are half open, so a slot equal to `end` belongs to the next part and an empty part
// matches nothing.
const Part *Elevation::part_at(size_t slot) const
{
    for (const Part &p : parts)
        if (slot >= p.first && slot < p.end)
            return &p;
    return nullptr;
}

QString Elevation::part_of(size_t slot) const
{
    const Part *p = part_at(slot);
    return p ? p->name : QString();
}

std::optional<size_t> Elevation::axis_slot() const
{
    const auto part =
        std::find_if(parts.begin(), parts.end(), [](const Part &p) { return p.name == u"中心线"; });
    // With no line or several in the part, no single slot can stand for the axis, so none is
    // returned.
    if (part == parts.end() || part->end != part->first + 1)
        return std::nullopt;
    return part->first;
}

Elevation draw_elevation(Document &doc, const Tab1Params &p, const WorkingValues &w, int SCfactor,
                         DrawProgress &progress)
{
    Block &ms = doc.ModelSpace();
    Elevation e;
    e.SCfactor = SCfactor;
    // Slots before this one hold what the document already contained, such as the title block, and
    // belong to no part.
    e.first = ms.entries().size();
    draw_cylinder(ms, w.R, w.H_Cylinder, p.bhsj);
    e.parts.push_back({QStringLiteral("筒体"), e.first, ms.entries().size(), {}});
    const size_t top = ms.entries().size();
    // Numbering starts at 1 with the top manhole, goes on down the tray stack and ends with the
    // bottom and skirt openings. Each step returns the next free number.
    const int RK_bianhao = draw_top_manhole(ms, p.HD, p.R_RENKONG, 1);
    label_openings(e.labels, ms, top, {{-p.HD, 0.0}});
    e.parts.push_back({opening_name(p, 1), top, ms.entries().size(), {Place::Top, Place::Opening}});
    const int next = draw_tray_stack(ms, p, w, RK_bianhao, e);
    draw_lower_column(doc, ms, p, w, next, SCfactor, progress, e);
    // Texts that would read under the least height on the sheet are drawn at it; a tray's
    // number grows upwards, keeping its gap above the tray.
    const double h = legible_text_height(SCfactor);
    if (h != kTextHeight) {
        for (const Label &l : e.labels) {
            if (l.text->kind() == vm::cad::Kind::MLeader) {
                // Balloons are multileaders and take the height through the entity itself;
                // dimensions are left as they are.
                l.text->TextHeight(h);
            } else if (l.role != Label::Role::Dimension) {
                // The cast holds because the roles left here, tray numbers and the marks of
                // openings and nozzles, are given to multiline texts alone.
                auto *t = static_cast<vm::cad::MText *>(l.text);
                t->Height(h);
                if (l.role == Label::Role::TrayNumber)
                    t->insertion.y += h - kTextHeight;
            }
        }
    }
    // Needs the complete label list, since a mark is compared with the tray numbers of the whole
    // column. An opening between trays 7 and 8 shares its band with the number of tray 8, so its
    // mark may not stand on the axis.
    for (Label &l : e.labels)
        if (l.role == Label::Role::OpeningMark && !l.within.empty())
            l.past_axis = std::none_of(e.labels.begin(), e.labels.end(), [&](const Label &o) {
                return o.role == Label::Role::TrayNumber && !o.within.empty() &&
                       vm::cad::overlaps(o.within, l.within);
            });
    return e;
}

}  // namespace vm::tab1
