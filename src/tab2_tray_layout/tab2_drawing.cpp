/*
 * Draws the fixed part of the tray and decides whether it can be drawn. The abscissas and
 * radicands come from outline_lines, so tray_drawing_problems, outline_pair and draw_tb_base judge
 * the same geometry. draw_tb_base works full size and returns the pair that the hole layout needs.
 * tb_cad_scaling then shrinks what the model space holds, so the holes, which HoleDrawer reduces
 * on its own, and the frame, inserted at scale 1, have to come after it.
 */
#include "tab2_tray_layout/tab2_drawing.h"

#include <cmath>
#include <optional>
#include <vector>

#include "cad/document.h"
#include "cad/pacing.h"
#include "cad/sheets.h"
#include "core/textnum.h"

namespace vm::tab2 {

namespace {

using vm::cad::Block;
using vm::cad::Document;
using vm::cad::Entity;
using vm::cad::Point;

Point point(const Triple &t) { return Point(t[0], t[1], t[2]); }

// Layers are addressed by name and none is created here, so the open document has to bring all
// three.
const QString kCenterLineLayer = QStringLiteral("中心线");
const QString kDimensionLayer = QStringLiteral("标注");
const QString kDashDotLayer = QStringLiteral("点划线");

}  // namespace

// ------------------------------------------------------------------ primitives

vm::cad::Line *add_line(Block &model_space, const Triple &start, const Triple &end)
{
    // The new line is returned so that a caller can still change it, as draw_tb_base does when it
    // moves the two axes to another layer.
    return model_space.AddLine(point(start), point(end));
}

vm::cad::DimAligned *add_dim_aliged(Block &model_space, const Triple &point1, const Triple &point2,
                                    const Triple &dim_point)
{
    return model_space.AddDimAligned(point(point1), point(point2), point(dim_point));
}

void tb_draw_centerline(Block &model_space, const Triple &start, const Triple &end)
{
    model_space.AddLine(point(start), point(end))->Layer(kCenterLineLayer);
}

void tb_draw_annotation(Block &model_space, const Triple &start, const Triple &end,
                        const Triple &text_pos)
{
    model_space.AddDimAligned(point(start), point(end), point(text_pos))->Layer(kDimensionLayer);
}

void tb_draw_dimrotatedannotation(Block &model_space, const Triple &start, const Triple &end,
                                  const Triple &text_pos, double deg)
{
    model_space.AddDimRotated(point(start), point(end), point(text_pos), deg)
        ->Layer(kDimensionLayer);
}

// ------------------------------------------------------------------ outline

OutlineLines outline_lines(double D, double Wc, double Wd, double Ws1, double Ws2)
{
    // For D 2000, Wc 50, Wd 200 and both Ws 70, R is 1000, R_small 950, the chords stand at ±800
    // and the calming-zone lines at ±730.
    OutlineLines g;
    g.R = D / 2;
    g.R_small = g.R - Wc;
    g.chord_right = g.R - Wd;
    g.chord_left = Wd - g.R;
    g.calm_right = g.chord_right - Ws2;
    g.calm_left = g.chord_left + Ws1;
    const double R = g.R, Rs = g.R_small;
    g.chord_radicand = R * R - g.chord_right * g.chord_right;
    g.right_radicand = Rs * Rs - g.calm_right * g.calm_right;
    g.left_radicand = Rs * Rs - g.calm_left * g.calm_left;
    return g;
}

int joint_gap(double R)
{
    // A radius on a limit takes the smaller gap: 1500 gives 10 and 2500 gives 15.
    int jiange = 0;
    if (R <= 1500)
        jiange = 10;
    else if (R > 1500 && R <= 2500)
        jiange = 15;
    else if (R > 2500)
        jiange = 20;
    return jiange;
}

OutlinePair outline_pair(double D, double Wc, double Wd, double Ws1)
{
    // Ws2 is passed as 0 because neither R nor left_radicand depends on it.
    const OutlineLines g = outline_lines(D, Wc, Wd, Ws1, 0);
    return {-vm::checked_sqrt(g.left_radicand), joint_gap(g.R)};
}

OutlinePair draw_tb_base(double D, double Wc, double Wd, Block &model_space,
                         const Point &center_array, Document &doc, int taban_kuaishu, double Ws1,
                         double Ws2, double text_h)
{
    const OutlineLines g = outline_lines(D, Wc, Wd, Ws1, Ws2);
    const double R = g.R, R_small = g.R_small;

    // The circle and the arcs use center_array, while the lines and dimensions have coordinates
    // about the origin, so the parts meet when the centre is the origin.
    model_space.AddCircle(center_array, R);
    doc.Regen(0);

    // Downcomer chords, the right one first; their ends lie on the tray circle.
    const double h0 = vm::checked_sqrt(g.chord_radicand);
    for (const double x : {g.chord_right, g.chord_left})
        add_line(model_space, {x, -h0, 0}, {x, h0, 0});
    // For D 2000 and Wd 200 these three measure 1200, 2000 and 200: the left chord, the diameter
    // and the left downcomer width.
    add_dim_aliged(model_space, {Wd - R, h0, 0}, {Wd - R, -h0, 0}, {-1.22 * R, 0, 0});
    add_dim_aliged(model_space, {0, R, 0}, {0, -R, 0}, {-1.5 * R, 0, 0});
    add_dim_aliged(model_space, {-R, 0, 0}, {Wd - R, 0, 0}, {(g.chord_left - R) / 2, -0.5 * R, 0});

    // Calming-zone lines, ending on the perforable circle; each root just before its line.
    const double h2 = vm::checked_sqrt(g.right_radicand);
    add_line(model_space, {g.calm_right, -h2, 0}, {g.calm_right, h2, 0});
    const double h1 = vm::checked_sqrt(g.left_radicand);
    add_line(model_space, {g.calm_left, -h1, 0}, {g.calm_left, h1, 0});
    add_dim_aliged(model_space, {Wd - R, 0, 0}, {Wd - R + Ws1, 0, 0},
                   {(g.chord_left + g.calm_left) / 2, -0.5 * R, 0});
    add_dim_aliged(model_space, {R - Wd, 0, 0}, {R - Wd - Ws2, 0, 0},
                   {(g.chord_right + g.calm_right) / 2, -0.5 * R, 0});
    add_dim_aliged(model_space, {0, -R_small, 0}, {0, -R, 0}, {-50, -(R + 100), 0});

    // The perforable circle between the two lines, over the top and under the bottom.
    const auto get_angle = [](double x, double yy) { return std::atan2(yy, x); };
    // Arcs run counterclockwise from the first angle to the second, so the upper one goes right to
    // left and the lower one left to right. With the lines at ±730 the angles are about 39.8° and
    // 140.2° above, -140.2° and -39.8° below; swapping a pair would draw the complementary arc.
    const double angle1 = get_angle(g.calm_right, h2);
    const double angle2 = get_angle(g.calm_left, h1);
    model_space.AddArc(center_array, R_small, angle1, angle2);
    const double angle3 = get_angle(g.calm_right, -h2);
    const double angle4 = get_angle(g.calm_left, -h1);
    model_space.AddArc(center_array, R_small, angle4, angle3);
    doc.Regen(0);

    const int jiange = joint_gap(R);
    // Negative, as the joints and is_circle_invalid expect: 0.5 * yy lies under the x axis and
    // -0.5 * yy above it.
    const double yy = -h1;

    // Joint lines between tray pieces, from the right calming-zone line to the left one.
    std::vector<double> joints;
    // A joint is a pair of lines one gap apart. With yy -600, a gap of 10 and 3 pieces they lie at
    // -300, -310, 300 and 310; with 4 pieces one joint straddles the axis at ±5. The fractions
    // must match those in is_circle_invalid, or holes would land in a gap. Counts other than 3, 4
    // and 5 draw no joint.
    const double j = jiange;
    if (taban_kuaishu == 3) {
        joints = {0.5 * yy, 0.5 * yy - j, -0.5 * yy, -0.5 * yy + j};
    } else if (taban_kuaishu == 4) {
        joints = {0.8 * yy, 0.8 * yy - j, -0.8 * yy, -0.8 * yy + j, j / 2, -j / 2};
    } else if (taban_kuaishu == 5) {
        joints = {0.8 * yy, 0.8 * yy - j, -0.8 * yy, -0.8 * yy + j,
                  0.4 * yy, 0.4 * yy - j, -0.4 * yy, -0.4 * yy + j};
    }
    for (const double y : joints)
        add_line(model_space, {g.calm_right, y, 0}, {g.calm_left, y, 0});

    add_line(model_space, {-1.1 * R, 0, 0}, {1.1 * R, 0, 0})->Layer(kDashDotLayer);
    add_line(model_space, {0, -1.1 * R, 0}, {0, 1.1 * R, 0})->Layer(kDashDotLayer);
    doc.Regen(0);
    vm::cad::pace(0.02);

    // Every aligned dimension of the model space, also those the template brought.
    for (Entity *e : model_space)
        if (e->EntityName() == QLatin1String("AcDbAlignedDimension"))
            e->TextHeight(text_h);
    return {yy, jiange};
}

// ------------------------------------------------------------------ scale

int tb_choose_scfactor(const QString &sheetsize, double l_total)
{
    const std::optional<int> len_sheet = vm::cad::sheet_drawing_length(sheetsize);
    for (const int i : {2, 4, 5, 6, 8, 10, 15, 20, 30, 40, 50, 60, 70}) {
        if (!len_sheet)
            throw vm::CalcError(vm::CalcError::Kind::Type,
                                QStringLiteral("the sheet size \"%1\" has no sheet length")
                                    .arg(sheetsize)
                                    .toStdString());
        // The ratio falls as the factor grows, so the first hit gives the largest drawing that
        // fits. For a sheet length of 400 and l_total 3000, factor 10 gives 0.75 and 15 gives 0.5,
        // so 15 is returned.
        const double ratio = (l_total / i) / *len_sheet;
        if (0.15 <= ratio && ratio <= 0.6)
            return i;
    }
    // Neighbouring factors differ at most twofold while the accepted range spans fourfold, so no
    // length slips between two of them. A positive length gets here when it is below 0.15 already
    // at 2 or still above 0.6 at 70.
    return 50;
}

int tb_choose_text_height(const QString &sheetsize)
{
    if (sheetsize == QLatin1String("A1"))
        return 6;
    if (sheetsize == QLatin1String("A2"))
        return 4;
    if (sheetsize == QLatin1String("A3"))
        return 3;
    if (sheetsize == QLatin1String("A4"))
        return 2;
    // Unlike the scale choice, an unknown size does not fail here; it gets the A2 height.
    return 4;
}

void tb_cad_scaling(Block &model_space, int SCfactor, const Triple &base_point)
{
    const Point base = point(base_point);
    // The factor applies to the present size, so a second call would reduce the drawing again.
    const double factor = vm::checked_div(1.0, SCfactor);
    for (Entity *e : model_space)
        if (e->ObjectID() != 0)
            e->ScaleEntity(base, factor);
}

// ------------------------------------------------------------------ title block

void tb_set_tukuang_rep(Document &doc, Block &model_space, const QString &sheetsize, int SCfactor)
{
    std::optional<Point> insertion_point;
    for (const char *s : {"A1", "A2", "A3", "A4"})
        if (sheetsize == QLatin1String(s)) {
            // A factor of 10 puts the frame at x = -10.
            insertion_point = Point(vm::checked_div(-100.0, SCfactor), 0.0, 0.0);
            break;
        }
    // Tested before the missing insertion point, because an empty size has none either and would
    // otherwise end in the CadError.
    if (sheetsize.isEmpty())
        throw vm::CalcError(vm::CalcError::Kind::Index, "string index out of range");
    // The last character picks the block: "A3" gives "TBC3".
    const QString tukuang = QStringLiteral("TBC") + sheetsize.right(1);
    if (!insertion_point)
        throw vm::cad::CadError(
            QStringLiteral("no insertion point for the sheet size \"%1\"").arg(sheetsize));
    model_space.InsertBlock(*insertion_point, tukuang, 1.0, 1.0, 1.0, 0.0);
    doc.Regen(1);
    vm::cad::pace(0.5);

    Block &ms = doc.ModelSpace();
    const auto is_frame = [&](Entity *e) {
        return e->EntityName() == QLatin1String("AcDbBlockReference") && e->Name() == tukuang;
    };
    // Texts inside a block reference are not entities of the model space, so the frame must be
    // exploded before the replacement can find its placeholders. Exploding leaves the reference
    // beside its pieces, hence the second pass that deletes it.
    for (Entity *e : ms)
        if (is_frame(e))
            e->Explode();
    for (Entity *e : ms)
        if (is_frame(e))
            e->Delete();

    // For a factor of 20 the first text becomes "1:20", which holds no "XX", so the second pass
    // leaves it alone.
    const std::pair<QString, QString> result_dict[] = {
        {QStringLiteral("factor"), QStringLiteral("1:") + vm::int_text(SCfactor)},
        {QStringLiteral("XX"), QStringLiteral("26")}};
    for (const auto &[k, v] : result_dict)
        tb_replace_text_in_cad(doc, k, v);
    doc.Regen(1);
    vm::cad::pace(0.5);
}

void tb_replace_text_in_cad(Document &doc, const QString &find_text, const QString &replace_text)
{
    // Texts changed before a failure keep their new content, and the caller goes on to its next
    // pair.
    try {
        Block &model_space = doc.ModelSpace();
        for (Entity *entity : model_space) {
            const QString name = entity->EntityName();
            if (name != QLatin1String("AcDbText") && name != QLatin1String("AcDbMText"))
                continue;
            const QString text_content = entity->TextString();
            // The match is case-sensitive and may sit anywhere, but the whole content is replaced:
            // "scale factor" would become "1:20".
            if (text_content.contains(find_text))
                entity->TextString(replace_text);
        }
    } catch (...) {
        // A placeholder that cannot be filled leaves the rest of the drawing as it is.
    }
}

// ------------------------------------------------------------------ what can be drawn

QStringList tray_drawing_problems(double D, double Wc, double Wd, double Ws1, double Ws2,
                                  int taban_kuaishu, const HoleValues &holes, bool count_holes)
{
    QStringList problems;
    // The comparisons below are negated so that NaN, which fails all of them, is reported too.
    // With D 1000, Wc 50, Wd 30 and Ws2 20 the right line stands at 450 on a circle of radius 450,
    // so its radicand is 0 and the tray is refused.
    const OutlineLines g = outline_lines(D, Wc, Wd, Ws1, Ws2);
    // A root of zero would draw a line of no length: refused as well.
    if (!(g.left_radicand > 0))
        problems << kOutletCalmingOff;
    if (!(g.right_radicand > 0))
        problems << kInletCalmingOff;
    if (!(g.calm_right > g.calm_left))
        problems << kCalmingLinesCross;
    // Missing spacings count as 0 here, where value() in plan_holes would throw.
    if (holes.arrangement == kLayoutIsosceles &&
        !(isosceles_min_distance(holes.row_space.value_or(0), holes.col_space.value_or(0)) >
          holes.hole_diameter))
        problems << kIsoscelesOverlap;
    // Counting waits for a drawable outline because outline_pair takes the root of left_radicand.
    // It runs lay_out_holes with the outline's own yy and gap, so the counter meets the same
    // filter as a drawing.
    if (count_holes && problems.isEmpty()) {
        const OutlinePair pair = outline_pair(D, Wc, Wd, Ws1);
        HoleCounter counter(kMaxHoles);
        lay_out_holes(counter, D, Wc, Wd, Ws1, Ws2, taban_kuaishu, holes, pair.yy, pair.jiange);
        if (counter.over)
            problems << kTooManyHoles;
    }
    return problems;
}

}  // namespace vm::tab2
