/*
 * Draws the parts of a vessel elevation into a CAD model space and fills in the sheet's title
 * block. The axis is x = 0 and the top tangent line y = 0; the shell runs down to -H_Cylinder,
 * with the skirt below it. Small helpers add an entity and set its layer, and the part functions
 * build on them. Heights needed in several places come from shared functions such as skirt_top()
 * and outlet_axis_y(), so that neighbouring parts meet. Wall thicknesses are optional: without
 * them a part is drawn in single lines. Functions that number manholes return the next free
 * number, to be passed on.
 */
#include "tab1_condition_diagram/tab1_vessel_primitives.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "cad/cellfit.h"
#include "cad/sheets.h"
#include "tab1_condition_diagram/tab1_log.h"
#include "core/textnum.h"

namespace vm::tab1 {

using vm::cad::Block;
using vm::cad::Document;
using vm::cad::Entity;
using vm::cad::Kind;
using vm::cad::kPi;
using vm::cad::Point;

namespace {

// Layer names used by the helpers below. sketch_document() adds these same layers to a scratch
// drawing, so a layer introduced here has to be added there as well.
const QString kOutline = QStringLiteral("设备轮廓线");
const QString kCenter = QStringLiteral("中心线");
const QString kDimension = QStringLiteral("标注");
const QString kTextLayer = QStringLiteral("文本");

// Accepts single-line and multi-line text only. Text inside a block reference is not seen until
// the block has been exploded.
bool is_text(const Entity *e)
{
    const QString n = e->EntityName();
    return n == u"AcDbText" || n == u"AcDbMText";
}

// Walks the model space once to explode, once more to delete, every reference to `name`.
void explode_and_delete(Block &model_space, const QString &name)
{
    for (Entity *e : model_space)
        if (e->EntityName() == u"AcDbBlockReference" && e->Name() == name)
            e->Explode();
    // Exploding puts the parts beside the reference and leaves the reference itself in place, so
    // without this second pass the block would be drawn twice over its own parts.
    for (Entity *e : model_space)
        if (e->EntityName() == u"AcDbBlockReference" && e->Name() == name)
            e->Delete();
}

// Half of an elliptical head about (0, cy): semi-axes a across and a·ratio deep.
void half_ellipse(Block &ms, double cy, double a, double ratio, double start, double end)
{
    // The second point is the major axis vector relative to the centre, so the ends of the head
    // lie at x = -a and x = a. Angles 0 to π give the upper half, π to 2π the lower one.
    vm::cad::Ellipse *e = ms.AddEllipse(Point(0, cy, 0), Point(a, 0, 0), ratio);
    e->StartAngle(start);
    e->EndAngle(end);
    e->Layer(kOutline);
}

vm::cad::Arc *outline_arc(Block &ms, const Point &c, double r, double start, double end)
{
    vm::cad::Arc *a = ms.AddArc(c, r, start, end);
    a->Layer(kOutline);
    return a;
}

// Cuts the face code at its opening bracket: "MF(M)" becomes "MF", and "RF", which has none, is
// returned whole.
QString face_text(const QString &mfm_type)
{
    const qsizetype paren = mfm_type.indexOf(QLatin1Char('('));
    return paren < 0 ? mfm_type : mfm_type.left(paren);
}

QString whole_text(double v) { return int_text(int_of(v)); }

// The values written into the tables, each fitted into its cell at the sheet's scale: the
// template's own texts fit already, a value may be as long as the form lets it be.
void fit_in_cells(Block &model_space, const std::vector<Entity *> &values, int SCfactor)
{
    // The cell borders are taken from the lines standing in the model space, so the title block
    // must be exploded before this runs; lines still inside a block reference would not be found.
    std::vector<const vm::cad::Line *> lines;
    for (const Entity *e : model_space)
        if (e->kind() == Kind::Line)
            lines.push_back(static_cast<const vm::cad::Line *>(e));
    // Only single-line text is fitted. Multi-line text among the values keeps its size.
    for (Entity *e : values)
        if (e->kind() == Kind::Text)
            vm::cad::fit_text_in_cell(*static_cast<vm::cad::Text *>(e), lines, SCfactor,
                                      kLeastSheetTextHeight * SCfactor);
}

}  // namespace

// ================================================================== the eight primitives

vm::cad::Line *add_line(Block &model_space, const Point &start, const Point &end,
                        const QString &layer)
{
    vm::cad::Line *l = model_space.AddLine(start, end);
    l->Layer(layer);
    return l;
}

void draw_centerline(Block &model_space, const Point &start, const Point &end)
{
    add_line(model_space, start, end, kCenter);
}

void draw_annotation(Block &model_space, const Point &start, const Point &end,
                     const Point &text_pos)
{
    model_space.AddDimAligned(start, end, text_pos)->Layer(kDimension);
}

// Unlike draw_annotation(), which measures along the line between the two points, this measures
// along the given direction, so the points may be offset from each other.
void draw_dimrotatedannotation(Block &model_space, const Point &start, const Point &end,
                               const Point &text_pos, double deg)
{
    // deg is the rotation in radians, handed on unchanged.
    model_space.AddDimRotated(start, end, text_pos, deg)->Layer(kDimension);
}

void create_mleader(Document &doc, Block &model_space, const Point &arrow_pos,
                    const Point &base_endpt_pos, const QString &text)
{
    try {
        // The leader takes its vertices as one flat array of x, y, z triples, with the arrow tip
        // first and the landing point second.
        const std::vector<double> points_array{arrow_pos.x,      arrow_pos.y,
                                               arrow_pos.z,      base_endpt_pos.x,
                                               base_endpt_pos.y, base_endpt_pos.z};
        // The inner handler covers the balloon alone, so the regeneration after it still runs when
        // the balloon fails. The outer handlers then catch a failing regeneration, and no
        // exception reaches the caller.
        try {
            vm::cad::pace(0.1);
            int leader_index = 0;
            vm::cad::MLeader *mleader = model_space.AddMLeader(points_array, &leader_index);
            vm::cad::pace(0.05);
            mleader->TextString(text);
            mleader->TextHeight(kTextHeight);
        } catch (...) {
            // A balloon the drawing refuses is left out; the next one is still placed.
        }
        doc.Regen(0);
    } catch (const std::exception &e) {
        std::cerr << "create_mleader: " << e.what() << std::endl;
    } catch (...) {
        std::cerr << "create_mleader: unknown error" << std::endl;
    }
}

// Asks the application to zoom first and falls back to typing the command when that call throws.
// The pauses on both sides give the application time to settle.
void zoom_extents(vm::cad::Application &acad, Document &doc)
{
    vm::cad::pace(0.15);
    try {
        acad.ZoomExtents();
    } catch (...) {
        doc.SendCommand(QStringLiteral("ZOOM\nE\n"));
    }
    vm::cad::pace(0.15);
}

// Shrinks the model about base_point, which stays where it is. With SCfactor 20 each entity is
// scaled by 0.05, so a length of 3000 becomes 150. SCfactor must not be zero.
void cad_scaling(Block &model_space, double SCfactor, const Point &base_point)
{
    for (Entity *e : model_space) {
        // Entities with object id 0 are passed over and keep their size.
        if (e->ObjectID() == 0)
            continue;
        e->ScaleEntity(base_point, 1.0 / SCfactor);
    }
}

// Finds the first text that contains find_text and overwrites the whole of it, not just the
// matching part. Later matches stay as they are, so a placeholder used twice needs two calls.
// Returns the changed entity, or nullptr when nothing matched or a standard exception was caught
// and logged.
Entity *replace_text_in_cad(Document &doc, const QString &find_text, const QString &replace_text)
{
    try {
        for (Entity *e : doc.ModelSpace()) {
            if (!is_text(e))
                continue;
            if (e->TextString().contains(find_text)) {
                e->TextString(replace_text);
                return e;
            }
        }
    } catch (const std::exception &e) {
        logger().error(QStringLiteral("工艺条件图-替换过程错误: ") + QString::fromUtf8(e.what()));
    }
    return nullptr;
}

// ================================================================== scale and title block

double legible_text_height(int SCfactor)
{
    // The larger of the normal height and the least sheet height multiplied by the scale, so text
    // does not fall below the legible minimum once the drawing is reduced by SCfactor.
    return std::max(kTextHeight, kLeastSheetTextHeight * SCfactor);
}

// Gives the insertion point of the sheet frame in model units, before any scaling down. For A2 and
// A3 the offsets are sheet lengths multiplied by the scale, while the A1 point does not depend on
// SCfactor at all.
Point title_block_point(const QString &sheet_size, int SCfactor, double H_Cylinder, double Ha,
                        double H1, double H_TOTAL)
{
    const double f = SCfactor;
    if (sheet_size == u"A1")
        return Point(675.0, (-H_Cylinder - Ha + H1 + 150 + 300) / 2, 0.0);
    // The frame goes 290 sheet units below the point half of H_TOTAL above the skirt's foot. With
    // H_Cylinder 10000, Ha 3000, H_TOTAL 15000 and scale 50, y is -13000 - (14500 - 7500) = -20000
    // and x is -5200.
    if (sheet_size == u"A2")
        return Point(-104 * f, -H_Cylinder - Ha - (290 * f - H_TOTAL / 2), 0.0);
    if (sheet_size == u"A3")
        return Point(-73 * f, -H_Cylinder - Ha - (190 * f - H_TOTAL / 2), 0.0);
    // Any other size is an error. set_tukuang_rep() calls this first, so nothing has been inserted
    // when it throws.
    throw std::runtime_error(("未知的图纸尺寸: " + sheet_size).toStdString());
}

// Pairs each placeholder of the title block with its value. The placeholders are matched as
// substrings, so none may be contained in another: the leading 第 is what keeps "第五个" from matching
// inside "第二十五个". The loops rely on all() giving the nozzles in the order N1 to N5, since the
// placeholder arrays are written in that order.
std::vector<std::pair<QString, QString>>
title_block_texts(int SCfactor, const QStringList &N_RENKONG, bool is_manhole_checked,
                  const MainNozzles &main_tube_flange, double D)
{
    const auto tubes = main_tube_flange.all();
    const FlangedNozzle &N5 = main_tube_flange.N5;
    // Three more than the entries of N_RENKONG, as many openings as draw_top_manhole() (one) and
    // draw_bottom_skirt_manhole() (two) add. Four entries give "7" and the range "M1-7".
    const QString n3 = int_text(N_RENKONG.size() + 3);
    std::vector<std::pair<QString, QString>> r;
    r.reserve(38);
    r.emplace_back(QStringLiteral("jxklx"),
                   is_manhole_checked ? QStringLiteral("人孔") : QStringLiteral("手孔"));
    r.emplace_back(QStringLiteral("jxkbzh"), is_manhole_checked ? QStringLiteral("HG/T21521-2014")
                                                                : QStringLiteral("HG/T21529-2014"));
    const char *const fllx[] = {"fllxn1", "fllxn2", "fllxn3", "fllxn4", "fllxn5"};
    for (int k = 0; k < 5; ++k)
        r.emplace_back(QString::fromLatin1(fllx[k]), tubes[size_t(k)]->flange_type);
    // The t12 and l1 entries have no data of their own here and take the flange type of N5; their
    // face and PN further down come from N5 too.
    r.emplace_back(QStringLiteral("fllxt12"), N5.flange_type);
    r.emplace_back(QStringLiteral("fllxl1"), N5.flange_type);
    const char *const mfmlx[] = {"mfmlxn1", "mfmlxn2", "mfmlxn3", "mfmlxn4", "mfmlxn5"};
    for (int k = 0; k < 5; ++k)
        r.emplace_back(QString::fromLatin1(mfmlx[k]), face_text(tubes[size_t(k)]->mfm_type));
    r.emplace_back(QStringLiteral("mfmlxt12"), face_text(N5.mfm_type));
    r.emplace_back(QStringLiteral("mfmlxl1"), face_text(N5.mfm_type));
    r.emplace_back(QStringLiteral("第三十六个"),
                   QStringLiteral("PN") + N5.PN + QStringLiteral(" DN10"));
    r.emplace_back(QStringLiteral("第三十七个"),
                   QStringLiteral("PN") + N5.PN + QStringLiteral(" DN25"));
    r.emplace_back(QStringLiteral("第三十八个"), QStringLiteral("M1-") + n3);
    r.emplace_back(QStringLiteral("第三十五个"), QStringLiteral("M1-") + n3);
    const char *const rating[] = {"第二十五个", "第二十六个", "第二十七个", "第二十八个",
                                  "第二十九个"};
    // Builds the rating text, for example "PN16 DN100" from PN "16" and DN 100.
    for (int k = 0; k < 5; ++k) {
        const FlangedNozzle &t = *tubes[size_t(k)];
        r.emplace_back(QString::fromUtf8(rating[k]),
                       QStringLiteral("PN") + t.PN + QStringLiteral(" DN") + whole_text(t.DN));
    }
    const char *const pipe[] = {"第十九个", "第二十个", "第二十一个", "第二十二个", "第二十三个"};
    for (int k = 0; k < 5; ++k) {
        const FlangedNozzle &t = *tubes[size_t(k)];
        r.emplace_back(QString::fromUtf8(pipe[k]), QStringLiteral("∅") + float_text(t.DO) +
                                                       QStringLiteral("×") + float_text(t.Th));
    }
    const char *const mark[] = {"第三十个", "第三十一个", "第三十二个", "第三十三个", "第三十四个"};
    // Joins flange type, DN, a fixed "-150" and the face without its bracket: type "WN", DN 100
    // and face "MF(M)" give "法兰WN100-150MF".
    for (int k = 0; k < 5; ++k) {
        const FlangedNozzle &t = *tubes[size_t(k)];
        r.emplace_back(QString::fromUtf8(mark[k]), QStringLiteral("法兰") + t.flange_type +
                                                       whole_text(t.DN) + QStringLiteral("-150") +
                                                       face_text(t.mfm_type));
    }
    r.emplace_back(QStringLiteral("第二十四个"), QStringLiteral("椭圆封头DN") + whole_text(D));
    r.emplace_back(QStringLiteral("第四个"), QStringLiteral("1:") + int_text(SCfactor));
    r.emplace_back(QStringLiteral("第五个"), n3);
    return r;
}

void set_tukuang_rep(int SCfactor, double H_Cylinder, double Ha, double H1, Block &model_space,
                     Document &doc, const QString &sheet_size, double H_TOTAL,
                     const QStringList &N_RENKONG, bool is_manhole_checked,
                     const MainNozzles &main_tube_flange, double D)
{
    const Point at = title_block_point(sheet_size, SCfactor, H_Cylinder, Ha, H1, H_TOTAL);
    // The frame block is named after the last character of the sheet size, so "A2" inserts "c2".
    // The template must hold a block of that name.
    const QString tukuang = QStringLiteral("c") + sheet_size.right(1);
    model_space.InsertBlock(at, tukuang, SCfactor, SCfactor, 1.0, 0.0);
    doc.Regen(1);
    vm::cad::pace(0.5);
    // The frame has to be exploded before the texts are replaced, because replace_text_in_cad()
    // searches only the entities of the model space itself.
    explode_and_delete(doc.ModelSpace(), tukuang);
    std::vector<Entity *> filled;
    for (const auto &[placeholder, value] :
         title_block_texts(SCfactor, N_RENKONG, is_manhole_checked, main_tube_flange, D))
        if (Entity *e = replace_text_in_cad(doc, placeholder, value))
            filled.push_back(e);
    fit_in_cells(doc.ModelSpace(), filled, SCfactor);
    doc.Regen(1);
    vm::cad::pace(0.5);
    // Comes last, so that whatever these references hold takes no part in the placeholder search
    // or in the cell lines used for fitting.
    explode_and_delete(doc.ModelSpace(), QStringLiteral("qzt"));
}

// ================================================================== shell and heads

void draw_cylinder(Block &ms, double R, double H_Cylinder,
                   const std::optional<WallThicknesses> &bhsj)
{
    const double H = H_Cylinder;
    // R is the inner radius and the thickness is added outwards. The two end lines run over the
    // full outer width and so close both walls. Without thicknesses the shell is a plain rectangle
    // of half width R.
    if (bhsj) {
        const double t = bhsj->cylinder_th;
        add_line(ms, Point(-R - t, 0, 0), Point(R + t, 0, 0), kOutline);
        add_line(ms, Point(-R, 0, 0), Point(-R, -H, 0), kOutline);
        add_line(ms, Point(R, 0, 0), Point(R, -H, 0), kOutline);
        add_line(ms, Point(-R - t, -H, 0), Point(R + t, -H, 0), kOutline);
        add_line(ms, Point(-R - t, 0, 0), Point(-R - t, -H, 0), kOutline);
        add_line(ms, Point(R + t, 0, 0), Point(R + t, -H, 0), kOutline);
        return;
    }
    add_line(ms, Point(-R, 0, 0), Point(R, 0, 0), kOutline);
    add_line(ms, Point(-R, 0, 0), Point(-R, -H, 0), kOutline);
    add_line(ms, Point(R, 0, 0), Point(R, -H, 0), kOutline);
    add_line(ms, Point(-R, -H, 0), Point(R, -H, 0), kOutline);
}

void draw_head(Block &ms, double R, double h1, double H_Cylinder,
               const std::optional<WallThicknesses> &bhsj)
{
    const double H = H_Cylinder;
    add_line(ms, Point(-R, 0, 0), Point(-R, h1, 0), kOutline);
    add_line(ms, Point(R, 0, 0), Point(R, h1, 0), kOutline);
    // With thicknesses the tangent line is drawn further down at the outer width; drawing it here
    // as well would lay two lines on top of each other.
    if (!bhsj)
        add_line(ms, Point(-R, 0, 0), Point(R, 0, 0), kOutline);
    // The inner head is a 2:1 ellipse, R/2 deep, standing on the straight flange of height h1.
    half_ellipse(ms, h1, R, 0.5, 0, kPi);
    add_line(ms, Point(-R, -H, 0), Point(-R, -H - h1, 0), kOutline);
    add_line(ms, Point(R, -H, 0), Point(R, -H - h1, 0), kOutline);
    if (!bhsj)
        add_line(ms, Point(-R, -H, 0), Point(R, -H, 0), kOutline);
    half_ellipse(ms, -H - h1, R, 0.5, kPi, kPi * 2);
    if (!bhsj)
        return;
    const double th1 = bhsj->head_th1, th2 = bhsj->head_th2;
    add_line(ms, Point(-R - th1, 0, 0), Point(-R - th1, h1, 0), kOutline);
    add_line(ms, Point(R + th1, 0, 0), Point(R + th1, h1, 0), kOutline);
    add_line(ms, Point(-R - th1, 0, 0), Point(R + th1, 0, 0), kOutline);
    // The outer ellipse needs its own ratio for the crown to be th1 thick. With R 1000 and th1 10
    // it is 510/1010, giving a depth of 510 against 500 inside; a ratio of 0.5 would give 505 and
    // halve the thickness at the crown.
    half_ellipse(ms, h1, R + th1, (R / 2 + th1) / (R + th1), 0, kPi);
    add_line(ms, Point(-R - th2, -H, 0), Point(-R - th2, -H - h1, 0), kOutline);
    add_line(ms, Point(R + th2, -H, 0), Point(R + th2, -H - h1, 0), kOutline);
    add_line(ms, Point(-R - th2, -H, 0), Point(R + th2, -H, 0), kOutline);
    half_ellipse(ms, -H - h1, R + th2, (R / 2 + th2) / (R + th2), kPi, kPi * 2);
}

// Height difference on the outer surface of the top head between the pipe's inner and outer
// radius. The result is positive, as the head rises towards the axis, and h1 cancels out. With R
// 1000, head_th1 10, N4_DO 200 and N4_Th 10 the two heights above h1 are about 507.97 and 507.49,
// so the offset is about 0.48. N4_DO/2 must not exceed R + head_th1, or the root's argument turns
// negative.
double cal_offset(double h1, double R, double head_th1, double N4_DO, double N4_Th)
{
    const double xc = 0, yc = h1;
    const double a = R / 2 + head_th1, b = R + head_th1;
    double x = N4_DO / 2;
    const double y1 = yc + (a / b) * checked_sqrt(b * b - (x - xc) * (x - xc));
    x = N4_DO / 2 - N4_Th;
    const double y2 = yc + (a / b) * checked_sqrt(b * b - (x - xc) * (x - xc));
    return y2 - y1;
}

// ================================================================== skirt and its manholes

ExhaustHole exhaust_hole_spec(double D)
{
    // The upper bounds are inclusive: D 1200 still takes the first row, and anything above it up
    // to 2400 takes the second.
    if (D <= 1200)
        return {80, 140, 2};
    if (D <= 2400)
        return {80, 180, 4};
    if (D <= 8000)
        return {100, 220, 6};
    return {100, 240, 8};
}

// Height at which the skirt's inner face, at x = -R, meets the outer surface of the bottom head.
// With R 1000 and head_th2 10 the root is about 141.8, so the skirt begins about 71.6 below the
// end of the straight flange. With head_th2 0 the root is 0 and it begins exactly at that end.
double skirt_top(double R, double H_Cylinder, double h1, double head_th2)
{
    const double xc = 0, yc = -H_Cylinder - h1;
    const double a = R / 2 + head_th2, b = R + head_th2, x = -R;
    return yc - (a / b) * checked_sqrt(b * b - (x - xc) * (x - xc));
}

void draw_skirt(Block &ms, double R, double H_Cylinder, double Ha, double h1,
                const std::optional<WallThicknesses> &bhsj, double lo_ho_r_tbe_do, double bse_y_N1,
                double tb)
{
    // Ha reaches to the underside of the base ring, so the skirt walls stop tb above it. With Ha
    // 3000 and tb 20 the foot is 2980 below the bottom tangent line.
    const double foot = -H_Cylinder - (Ha - tb);
    // The right wall is broken by the outside diameter of the sleeve, centred on the outlet axis,
    // which leaves room for draw_bottom_lead_out_hole(). bse_y_N1 should therefore be the height
    // given by outlet_axis_y().
    const double gap_top = bse_y_N1 + lo_ho_r_tbe_do / 2,
                 gap_bottom = bse_y_N1 - lo_ho_r_tbe_do / 2;
    // Without thicknesses the head's outer surface is not known, so the single-line skirt begins
    // at the bottom tangent line instead of at skirt_top().
    if (!bhsj) {
        add_line(ms, Point(R, -H_Cylinder, 0), Point(R, gap_top, 0), kOutline);
        add_line(ms, Point(R, gap_bottom, 0), Point(R, foot, 0), kOutline);
        add_line(ms, Point(-R, -H_Cylinder, 0), Point(-R, foot, 0), kOutline);
        add_line(ms, Point(R, foot, 0), Point(-R, foot, 0), kOutline);
        return;
    }
    const double ts = bhsj->skirt_th;
    const double y_top_sk = skirt_top(R, H_Cylinder, h1, bhsj->head_th2);
    add_line(ms, Point(-R, y_top_sk, 0), Point(-R, foot, 0), kOutline);
    add_line(ms, Point(R, y_top_sk, 0), Point(R, gap_top, 0), kOutline);
    add_line(ms, Point(R, gap_bottom, 0), Point(R, foot, 0), kOutline);
    add_line(ms, Point(-R - ts, y_top_sk, 0), Point(-R - ts, foot, 0), kOutline);
    add_line(ms, Point(-R - ts, y_top_sk, 0), Point(-R, y_top_sk, 0), kOutline);
    add_line(ms, Point(R + ts, y_top_sk, 0), Point(R + ts, gap_top, 0), kOutline);
    add_line(ms, Point(R + ts, y_top_sk, 0), Point(R, y_top_sk, 0), kOutline);
    add_line(ms, Point(R + ts, gap_bottom, 0), Point(R + ts, foot, 0), kOutline);
    add_line(ms, Point(R + ts, foot, 0), Point(-R - ts, foot, 0), kOutline);

    const ExhaustHole hole = exhaust_hole_spec(2 * R);
    // The hole axis is measured down from the top of the skirt. For D 2000 the hole is 80 across
    // and 180 down, so its edges lie 140 and 220 below the top. It is drawn in both walls.
    const double yh = y_top_sk - hole.H;
    add_line(ms, Point(-R, yh + hole.d / 2, 0), Point(-R - ts, yh + hole.d / 2, 0), kOutline);
    add_line(ms, Point(-R, yh - hole.d / 2, 0), Point(-R - ts, yh - hole.d / 2, 0), kOutline);
    add_line(ms, Point(-R + 50, yh, 0), Point(-R - ts - 50, yh, 0), kCenter);
    add_line(ms, Point(R, yh + hole.d / 2, 0), Point(R + ts, yh + hole.d / 2, 0), kOutline);
    add_line(ms, Point(R, yh - hole.d / 2, 0), Point(R + ts, yh - hole.d / 2, 0), kOutline);
    add_line(ms, Point(R - 50, yh, 0), Point(R + ts + 50, yh, 0), kCenter);
}

// 3·Ha/4 to the last bit, without overflowing on a huge skirt.
double skirt_manhole_y(double H_Cylinder, double Ha) { return -H_Cylinder - 0.75 * Ha; }

// Draws two openings: one in the shell, HW/2 above the bottom tangent line, and one in the skirt.
// Starting from 5 they are labelled M5 and M6, and 7 is returned.
int draw_bottom_skirt_manhole(Block &ms, double H_Cylinder, double HW, double R_RENKONG, double Ha,
                              int RK_bianhao)
{
    int n = RK_bianhao;
    draw_opening(ms, -H_Cylinder + HW / 2, R_RENKONG, n++);
    // The height comes from skirt_manhole_y(), which skirt_manhole_meets_fittings() also uses, so
    // the check tests the position that is drawn here.
    draw_opening(ms, skirt_manhole_y(H_Cylinder, Ha), R_RENKONG, n++);
    return n;
}

// ================================================================== bottom piping and drain

std::optional<SleeveSize> choose_lo_ho_r_tbe_sze(double N1_DN, double skirt_th)
{
    // A skirt thickness of 0 stands for one not given and yields 12; otherwise the skirt's own
    // thickness is taken, up to 16. It affects the last row only.
    const double han_tube_th = skirt_th == 0 ? 12 : (skirt_th >= 16 ? 16 : skirt_th);
    struct Row {
        double low, high;
        SleeveSize size;
    };
    // The array is not static because its last row depends on the arguments: DN 400 with a skirt
    // of 14 gives an outside diameter of 400 + 150 + 28 = 578 and a wall of 14.
    const Row rows[] = {
        {10, 25, {133, 4}},    {32, 40, {159, 4.5}},
        {50, 70, {219, 8}},    {80, 100, {273, 8}},
        {125, 150, {325, 8}},  {199, 201, {377, 8}},
        {249, 251, {426, 10}}, {299, 301, {480, 10}},
        {349, 351, {530, 10}}, {352, INFINITY, {N1_DN + 150 + 2 * han_tube_th, han_tube_th}},
    };
    // Both bounds are inclusive and the ranges leave gaps. DN 45 lies between 40 and 50, matches
    // no row and gives an empty result, which the caller has to handle.
    for (const Row &r : rows)
        if (r.low <= N1_DN && N1_DN <= r.high)
            return r.size;
    return std::nullopt;
}

// Height of the outlet's horizontal axis. The pipe leaves the head where its outer radius meets
// the ellipse, drops R/2 and turns through a bend of radius R/2, hence the full R in the sum. With
// H_Cylinder 0, R 1000, h1 40, N1_DO 200 and head_th2 10 it is about -1547.5. The geometry must
// agree with draw_bottom_circ_pipe().
double outlet_axis_y(double R, double H_Cylinder, double h1, double N1_DO, double head_th2)
{
    return -H_Cylinder - h1 - 0.5 * checked_sqrt(R * R - (N1_DO / 2) * (N1_DO / 2)) - R - head_th2;
}

void draw_bottom_circ_pipe(double N1_DO, Block &ms, double R, double H_Cylinder, double h1,
                           double skirt_th, double head_th2)
{
    const double down_len = R / 2;
    const double py = -H_Cylinder - h1 - 0.5 * checked_sqrt(R * R - (N1_DO / 2) * (N1_DO / 2));
    // With the bend centre at x = R/2 and radii R/2 ± N1_DO/2, the arcs begin exactly at x =
    // ±N1_DO/2, where the two vertical lines end. N1_DO must be smaller than R for the inner bend
    // to have a positive radius.
    const Point cc(R / 2, py - R / 2 - head_th2, 0);
    add_line(ms, Point(-N1_DO / 2, py - head_th2, 0),
             Point(-N1_DO / 2, py - down_len - head_th2, 0), kOutline);
    add_line(ms, Point(N1_DO / 2, py - head_th2, 0), Point(N1_DO / 2, py - down_len - head_th2, 0),
             kOutline);
    // The sweep from π to 3π/2 goes from the leftmost point of the circle to its lowest, turning
    // the pipe from downward to the right.
    outline_arc(ms, cc, R / 2 - N1_DO / 2, kPi, kPi * 6 / 4);
    outline_arc(ms, cc, R / 2 + N1_DO / 2, kPi, kPi * 6 / 4);
    const double upper = py - (R - N1_DO / 2) - head_th2, lower = upper - N1_DO;
    add_line(ms, Point(R / 2, upper, 0), Point(R + skirt_th, upper, 0), kOutline);
    add_line(ms, Point(R / 2, lower, 0), Point(R + skirt_th, lower, 0), kOutline);
}

// bse_pt is the point where the outlet axis crosses the inner face of the right skirt wall. The
// sleeve reaches 100 inwards from it and 50 beyond the skirt's outer face.
void draw_bottom_lead_out_hole(Block &ms, const Point &bse_pt, const SleeveSize &lo_ho_r_tbe_sze,
                               double N1_DO, double skirt_th)
{
    const double x0 = bse_pt.x, y0 = bse_pt.y;
    const auto [Ds, ts] = lo_ho_r_tbe_sze;
    const double x_in = x0 - 100, x_out = x0 + 50 + skirt_th, C = 5;
    auto line = [&ms](double xa, double ya, double xb, double yb) {
        add_line(ms, Point(xa, ya, 0), Point(xb, yb, 0), kOutline);
    };
    line(x_in, y0 + Ds / 2, x_out, y0 + Ds / 2);
    line(x_in, y0 + Ds / 2 - ts, x_out, y0 + Ds / 2 - ts);
    // The end faces stop at the pipe's outer surface, so that no line crosses the pipe running
    // through the sleeve.
    line(x_in, y0 + Ds / 2, x_in, y0 + N1_DO / 2);
    line(x_out, y0 + Ds / 2, x_out, y0 + N1_DO / 2);
    line(x_in, y0 - Ds / 2, x_out, y0 - Ds / 2);
    line(x_in, y0 - Ds / 2 + ts, x_out, y0 - Ds / 2 + ts);
    line(x_in, y0 - Ds / 2, x_in, y0 - N1_DO / 2);
    line(x_out, y0 - Ds / 2, x_out, y0 - N1_DO / 2);
    // The plates between pipe and sleeve keep a clearance of C from the bore. Their two edges lie
    // 25 and 125 inside the sleeve's outer end.
    const double plate_top = y0 + Ds / 2 - ts - C;
    line(x_out - 25, plate_top, x_out - 25, y0 + N1_DO / 2);
    line(x_out - 25 - 100, plate_top, x_out - 25 - 100, y0 + N1_DO / 2);
    line(x_out - 25 - 100, plate_top, x_out - 25, plate_top);
    // Half of what the upper plate has, less the pipe's radius: the lower plate is shorter.
    const double len_zcban_down = (Ds / 2 - ts - C) / 2 - N1_DO / 2;
    // For a 273 × 8 sleeve on a 114.3 pipe the length is 123.5/2 - 57.15 = 4.6 and the plate is
    // drawn. For 325 × 8 on 168.3 it is 74.75 - 84.15, which is negative, and the plate is left
    // out.
    if (len_zcban_down > 0) {
        const double bottom = y0 - N1_DO / 2 - len_zcban_down;
        line(x_out - 25, bottom, x_out - 25, y0 - N1_DO / 2);
        line(x_out - 25 - 100, bottom, x_out - 25 - 100, y0 - N1_DO / 2);
        line(x_out - 25 - 100, bottom, x_out - 25, bottom);
    }
}

// An opening 50 wide on the vessel axis, standing on the base ring: straight sides 50 high, closed
// by a half circle of radius 25.
void draw_drain_port(Block &ms, double H_Cylinder, double Ha, double tb)
{
    const double y_b = -H_Cylinder - (Ha - tb);
    add_line(ms, Point(-25, y_b, 0), Point(-25, y_b + 50, 0), kOutline);
    add_line(ms, Point(25, y_b, 0), Point(25, y_b + 50, 0), kOutline);
    outline_arc(ms, Point(0, y_b + 50, 0), 25, 0, kPi);
}

namespace {

double distance_to_segment(const Point &p, const Point &a, const Point &b)
{
    const Point ab = b - a;
    const double l2 = dot(ab, ab);
    // The projection is clamped to the segment, so a point beyond an end is measured to that end.
    // A segment of zero length would divide by zero; t = 0 measures to its start instead.
    const double t = l2 > 0 ? std::clamp(dot(p - a, ab) / l2, 0.0, 1.0) : 0.0;
    return distance(p, a + ab * t);
}

// Distance from p to the arc: to its nearest point on the circle when that lies within the
// sweep, else to the nearer end.
double distance_to_arc(const Point &p, const vm::cad::Arc &arc)
{
    const double to_centre = distance(p, arc.center);
    const double angle =
        vm::cad::normalize_angle(std::atan2(p.y - arc.center.y, p.x - arc.center.x));
    // Counting the angle onwards from the arc's start lets one comparison cover a sweep that
    // passes through 0: from 350° to 10°, a point at 5° is 15° along a sweep of 20°.
    const double from_start = vm::cad::normalize_angle(angle - arc.start_angle);
    // A point on the centre has no direction. It falls through to the end points, which are one
    // radius away and give the right distance all the same.
    if (to_centre > 0 && from_start <= arc.TotalAngle())
        return std::fabs(to_centre - arc.radius);
    return std::min(distance(p, arc.StartPoint()), distance(p, arc.EndPoint()));
}

}  // namespace

// Draws the outlet pipe, its sleeve and the drain port into a scratch drawing with the same
// functions that draw the real sheet, then measures from the manhole's centre to each line and
// arc. A change to those fittings is thus followed here without further work. The scratch drawing
// is released on return.
bool skirt_manhole_meets_fittings(double R, double h1, double Ha, double R_RENKONG, double N1_DO,
                                  const SleeveSize &sleeve, double skirt_th, double head_th2)
{
    // Heights from the bottom tangent line, as the drawing places them for any shell.
    const double H_Cylinder = 0;
    const auto doc = sketch_document();
    Block &ms = doc->ModelSpace();
    draw_bottom_circ_pipe(N1_DO, ms, R, H_Cylinder, h1, skirt_th, head_th2);
    draw_bottom_lead_out_hole(ms, Point(R, outlet_axis_y(R, H_Cylinder, h1, N1_DO, head_th2), 0),
                              sleeve, N1_DO, skirt_th);
    draw_drain_port(ms, H_Cylinder, Ha, kBaseRingThickness);
    const Point centre(0, skirt_manhole_y(H_Cylinder, Ha));
    // The distance starts at infinity, so an entity of a kind that is not measured can never count
    // as a hit.
    for (Entity *e : ms) {
        // The fittings are drawn in lines and arcs. Every kind is named, so that a new one is
        // sorted here too.
        double d = INFINITY;
        switch (e->kind()) {
        case Kind::Line: {
            const auto *l = static_cast<const vm::cad::Line *>(e);
            d = distance_to_segment(centre, l->start, l->end);
            break;
        }
        case Kind::Arc:
            d = distance_to_arc(centre, *static_cast<const vm::cad::Arc *>(e));
            break;
        case Kind::Circle:
        case Kind::Ellipse:
        case Kind::Polyline:
        case Kind::Text:
        case Kind::MText:
        case Kind::DimAligned:
        case Kind::DimRotated:
        case Kind::MLeader:
        case Kind::BlockReference:
            break;
        }
        // Touching counts as meeting: a fitting exactly R_RENKONG from the centre gives true.
        if (d <= R_RENKONG)
            return true;
    }
    return false;
}

// ================================================================== anchor bolts and base ring

AnchorBolt get_anchor_bolt_size(const QString &bolt_type)
{
    // The rows fill AnchorBolt by position, so the column order must follow the order of its
    // fields.
    struct Row {
        const char *name;
        AnchorBolt size;
    };
    //                       A    B    C    D    D_D  l3   tg  tc  tz  l1   l5   l4   d2  d3   d4   L  G
    static const Row rows[] = {
        {"M24X3", {200, 55, 45, 160, 190, 70, 12, 16, 12, 130, 100, 50, 27, 40, 50, 0, 37.5}},
        {"M27X3", {200, 60, 50, 170, 200, 75, 12, 18, 12, 140, 110, 60, 30, 43, 50, 0, 37.5}},
        {"M30X3.5", {250, 65, 55, 180, 210, 80, 14, 20, 14, 150, 120, 70, 33, 45, 50, 0, 37.5}},
        {"M36X4", {250, 70, 60, 200, 230, 85, 16, 22, 16, 160, 130, 80, 39, 50, 50, 0, 42.5}},
        {"M42X4.5", {300, 75, 65, 210, 240, 90, 18, 24, 18, 170, 140, 90, 45, 60, 60, 0, 47.5}},
        {"M48X5", {300, 80, 70, 220, 260, 100, 20, 26, 20, 190, 150, 100, 51, 65, 70, 0, 52.5}},
        {"M56X5.5", {350, 85, 75, 240, 280, 110, 22, 30, 22, 210, 170, 110, 53, 75, 80, 0, 62.5}},
        {"M64X6", {350, 90, 80, 260, 300, 120, 22, 32, 24, 220, 180, 120, 67, 85, 90, 0, 72.5}},
        {"M72X6", {400, 95, 85, 280, 320, 130, 24, 36, 26, 240, 190, 130, 75, 95, 100, 0, 82.5}},
        {"M76X6", {400, 100, 90, 290, 340, 135, 24, 40, 26, 250, 200, 140, 79, 100, 110, 0, 87.5}},
        {"M80X6", {450, 105, 95, 310, 360, 140, 26, 40, 28, 270, 220, 150, 83, 110, 120, 0, 97.5}},
        {"M90X6",
         {450, 115, 105, 330, 380, 150, 28, 46, 30, 280, 230, 160, 93, 120, 130, 0, 102.5}},
    };
    for (const Row &r : rows)
        if (bolt_type == QLatin1String(r.name))
            return r.size;
    // A name not in the table gets the last row, M90X6, without any signal to the caller. The
    // comparison is on the exact text, so "M24" alone also ends here.
    return rows[std::size(rows) - 1].size;
}

// Draws one bolt chair in side view. base_pt lies on the skirt's outer face at the top of the base
// ring. "left" extends the chair towards negative x; any other text mirrors it to the right.
void draw_anchor_bolt(Block &ms, const Point &base_pt, const QString &direction,
                      const AnchorBolt &s, double Ts, double tb)
{
    const double k = direction == u"left" ? 1 : -1;
    const double B = s.B, A = s.A;
    const double x0 = base_pt.x, y0 = base_pt.y, z0 = base_pt.z;
    // A point at outward distance u from the skirt's outer face.
    auto x = [&](double u) { return x0 + k * (-u); };
    // A is counted from the underside of the ring, hence the subtraction of tb. For M24X3 with tb
    // 20 the cover plate's top is 180 above the ring, its underside 164, and the top of the pad
    // 192.
    const double y_top = y0 + (A - tb), y_cov = y_top - s.tc, y_pad = y_top + s.tz;
    // Extents outwards from the skirt. For M24X3 with Ts 12 the ring reaches (160 - 12)/2 = 74 and
    // the cover plate 55 + 45 = 100, so the gusset edge slopes outwards from 74 at the ring to 100
    // under the plate.
    const double ring = (s.D - Ts) / 2, plate = B + s.C;
    add_line(ms, Point(x(0), y0, z0), Point(x(ring), y0, z0), kOutline);
    add_line(ms, Point(x(0), y_cov, z0), Point(x(plate), y_cov, z0), kOutline);
    add_line(ms, Point(x(ring), y0, z0), Point(x(plate), y_cov, z0), kOutline);
    add_line(ms, Point(x(0), y_top, z0), Point(x(plate), y_top, z0), kOutline);
    add_line(ms, Point(x(plate), y_cov, z0), Point(x(plate), y_top, z0), kOutline);
    // The vertical pairs are centred on the bolt axis at distance B. For M24X3 they are at 35 and
    // 75 through the cover plate, 30 and 80 for the pad, and 41.5 and 68.5 inside it.
    add_line(ms, Point(x(B - s.d3 / 2), y_cov, 0), Point(x(B - s.d3 / 2), y_top, 0), kOutline);
    add_line(ms, Point(x(B + s.d3 / 2), y_cov, 0), Point(x(B + s.d3 / 2), y_top, 0), kOutline);
    add_line(ms, Point(x(B - s.l4 / 2), y_top, 0), Point(x(B - s.l4 / 2), y_pad, 0), kOutline);
    add_line(ms, Point(x(B - s.l4 / 2), y_pad, 0), Point(x(B + s.l4 / 2), y_pad, 0), kOutline);
    add_line(ms, Point(x(B + s.l4 / 2), y_pad, 0), Point(x(B + s.l4 / 2), y_top, 0), kOutline);
    add_line(ms, Point(x(B - s.d2 / 2), y_top, 0), Point(x(B - s.d2 / 2), y_pad, 0), kOutline);
    add_line(ms, Point(x(B + s.d2 / 2), y_top, 0), Point(x(B + s.d2 / 2), y_pad, 0), kOutline);
    draw_centerline(ms, Point(x(B), y_pad + 50, 0), Point(x(B), y0 - tb - 50, 0));
}

// Draws the ring's sides and underside but not its top edge: the foot line of draw_skirt() and the
// ring line of draw_anchor_bolt() lie at that height and close it when they are given the same ts
// and tb.
void draw_basic_ring_plate(Block &ms, double R, double H_Cylinder, double Ha, const AnchorBolt &s,
                           double ts, double tb)
{
    const double w = (s.D - ts) / 2;
    const double top = -H_Cylinder - (Ha - tb), bottom = top - tb;
    auto vertical = [&](double x) {
        add_line(ms, Point(x, top, 0), Point(x, bottom, 0), kOutline);
    };
    vertical(-R - w - ts);
    vertical(R + w + ts);
    add_line(ms, Point(-R - w - ts, bottom, 0), Point(R + w + ts, bottom, 0), kOutline);
    vertical(-R + w + ts);
    vertical(R - w - ts);
    // Measured inwards from the outer edge. For M24X3 with ts 12 that edge is at R + 86 and this
    // line at R + 48.5.
    vertical(-R - ts - w + s.G);
    vertical(R + ts + w - s.G);
}

// ================================================================== trays and openings

std::unique_ptr<Document> sketch_document()
{
    // Created without an application behind it, so parts can be drawn and measured without
    // touching the open sheet. The caller owns the document, and its blocks and entities must not
    // be used after it is gone.
    auto doc = std::make_unique<Document>(nullptr, QString());
    for (const QString &layer : {kOutline, kCenter, kDimension, kTextLayer, QStringLiteral("虚线")})
        doc->Layers().Add(layer);
    return doc;
}

vm::cad::MText *add_text(Block &ms, const Point &at, const QString &text)
{
    // A width of 0 leaves the text unwrapped.
    vm::cad::MText *t = ms.AddMText(at, 0, text);
    t->Height(kTextHeight);
    t->Layer(kTextLayer);
    return t;
}

// Draws the circle, its centreline, a dimension over the diameter and the label, for example "M3"
// for number 3. centerline_from_right only swaps the ends of the centreline; the line looks the
// same either way. Its half length is fixed at 300 whatever the radius.
void draw_opening(Block &ms, double yc, double R_RENKONG, int number, bool centerline_from_right)
{
    ms.AddCircle(Point(0.0, yc, 0), R_RENKONG)->Layer(kOutline);
    if (centerline_from_right)
        draw_centerline(ms, Point(300.0, yc, 0), Point(-300.0, yc, 0));
    else
        draw_centerline(ms, Point(-300.0, yc, 0), Point(300.0, yc, 0));
    draw_annotation(ms, Point(-R_RENKONG, yc, 0), Point(R_RENKONG, yc, 0), Point(0.0, yc, 0));
    add_text(ms, Point(50.0, yc, 0), QStringLiteral("M") + int_text(number));
}

// Places the opening HD/2 below the top tangent line and returns the number for the next one.
int draw_top_manhole(Block &ms, double HD, double R_RENKONG, int RK_bianhao)
{
    draw_opening(ms, -HD / 2, R_RENKONG, RK_bianhao, true);
    return RK_bianhao + 1;
}

// Draws one tray and its number. tb_bse_pos is the point on the wall at deck level. Without tray
// sizes a ready-made block is inserted; with them the tray is drawn line by line, either flat or
// with a recessed inlet.
void draw_tb_in_cond(Block &ms, double /*R*/, double /*Y_N_NOW*/, int N_NOW, double HT, double D,
                     const Point &tb_bse_pos, const QString &block_name, const Point &text_bse_pos,
                     const std::optional<TraySizes> &tbcc, const QString &jld_Or_tld)
{
    const QString number = int_text(N_NOW);
    if (!tbcc) {
        // The block is drawn in a 10 × 10 box, so the scales are a tenth of the real sizes: D 2400
        // and HT 450 give 240 and 45. The factors are made whole numbers by int_of().
        ms.InsertBlock(tb_bse_pos, block_name, double(int_of(D / 10)), double(int_of(HT / 10)), 1.0,
                       0.0);
        add_text(ms, text_bse_pos, number);
        return;
    }
    // The direction has to match the blocks: "偶数板" runs from the wall towards positive x, the
    // other one towards negative x.
    const double k = block_name == u"偶数板" ? 1 : -1;
    const double W = tbcc->size(QStringLiteral("Wd"), jld_Or_tld);
    const double x0 = tb_bse_pos.x, y0 = tb_bse_pos.y, z0 = tb_bse_pos.z;
    // Position of the outlet weir and downcomer, a distance W short of the opposite wall. With D
    // 2000 and W 300 it is 1700 from the base point.
    const double xo = x0 + k * (D - W);
    auto line = [&ms, z0](double xa, double ya, double xb, double yb) {
        add_line(ms, Point(xa, ya, z0), Point(xb, yb, z0), kOutline);
    };
    if (tbcc->syplx == u"平形") {
        if (tbcc->IF_jky) {
            // The inlet weir stands Ls beyond the width W, with Ls stepping up with the diameter.
            // For D 2000 and W 300 it is 370 from the wall.
            const double Ls = D <= 1000 ? 50 : (D <= 2000 ? 70 : 80);
            const double xi = x0 + k * (W + Ls);
            line(xi, y0 + tbcc->size(QStringLiteral("hw"), jld_Or_tld), xi, y0);
        }
        const double hw = tbcc->size(QStringLiteral("hw"), jld_Or_tld);
        line(x0, y0, xo, y0);
        line(xo, y0, xo, y0 + hw);
        // The downcomer stops h0 above the next tray, which lies HT lower: with HT 450 and h0 40
        // it ends 410 below the deck.
        line(xo, y0, xo, y0 - (HT - tbcc->size(QStringLiteral("h0"), jld_Or_tld)));
        add_text(ms, text_bse_pos, number);
        return;
    }
    // Any type other than "平形" is drawn with a recess: the inlet part stays at y0 and the rest of
    // the deck is raised by this depth.
    const double h_ao_syp = 55;
    const double Ls = D <= 1000 ? 80 : (D <= 2000 ? 120 : 140);
    const double xi = x0 + k * (W + Ls);
    const double hw = tbcc->size(QStringLiteral("hw"), jld_Or_tld);
    line(x0, y0, xi, y0);
    line(xi, y0, xi, y0 + h_ao_syp);
    line(xi, y0 + h_ao_syp, xo, y0 + h_ao_syp);
    line(xo, y0 + h_ao_syp, xo, y0 + h_ao_syp + hw);
    // The lower end is still measured from the next tray's recessed level, y0 - HT, so the
    // downcomer reaches into that recess and is longer than on a flat tray by the 55 of the raised
    // deck.
    line(xo, y0 + h_ao_syp, xo, (y0 - HT) + tbcc->size(QStringLiteral("h0"), jld_Or_tld));
    // The number is lifted by the same amount, to keep its distance from the raised deck.
    add_text(ms, Point(text_bse_pos.x, text_bse_pos.y + h_ao_syp, text_bse_pos.z), number);
}

// Counts the entries strictly below N_FEED; one equal to it is not counted. For 5, 12 and 20 with
// N_FEED 12 the result is 1. The list need not be sorted, and an empty one gives 0.
int cal_SR1(const std::vector<long long> &N_RENKONG_int, int N_FEED)
{
    int SR1 = 0;
    for (long long x : N_RENKONG_int)
        if (x < N_FEED)
            ++SR1;
    return SR1;
}

}  // namespace vm::tab1
