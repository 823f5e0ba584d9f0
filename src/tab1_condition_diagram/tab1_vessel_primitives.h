#pragma once
// The drawing calls every part of the condition diagram goes through, and the parts of the
// column elevation drawn with them. Coordinates are full-size millimetres of the elevation
// (x 0 on the column axis, y 0 on the top tangent line, y negative downwards, z 0) and pass
// through unchanged; the drawing is reduced by 1/SCfactor only at its end. Everything here
// runs on the drawing worker's thread and keeps no state between calls. Unless a function
// says otherwise it catches nothing: a failure ends the caller's drawing, and what was drawn
// before stays in the document.
#include <QString>
#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "cad/cad.h"
#include "tab1_condition_diagram/tab1_params.h"

namespace vm::tab1 {

// Every text of the diagram is a multiline text of width 0 and this height.
inline constexpr double kTextHeight = 130;
// The least height of a text on the sheet, in millimetres: below it digits and letters no
// longer read.
inline constexpr double kLeastSheetTextHeight = 2.5;
// The full-size height of the diagram's texts at 1:SCfactor: kTextHeight while that is at
// least kLeastSheetTextHeight on the sheet (up to 1:52), else that least height.
double legible_text_height(int SCfactor);
// Thickness of the base ring under the skirt.
inline constexpr double kBaseRingThickness = 50;

// ---------------------------------------------------------------- the eight primitives

vm::cad::Line *add_line(vm::cad::Block &model_space, const vm::cad::Point &start,
                        const vm::cad::Point &end,
                        const QString &layer = QStringLiteral("设备轮廓线"));
void draw_centerline(vm::cad::Block &model_space, const vm::cad::Point &start,
                     const vm::cad::Point &end);
// Aligned dimension; its dimension line passes through text_pos.
void draw_annotation(vm::cad::Block &model_space, const vm::cad::Point &start,
                     const vm::cad::Point &end, const vm::cad::Point &text_pos);
void draw_dimrotatedannotation(vm::cad::Block &model_space, const vm::cad::Point &start,
                               const vm::cad::Point &end, const vm::cad::Point &text_pos,
                               double deg);
// An item balloon. Never fails its caller: a refused leader is simply missing, any other
// failure is written to the standard error stream.
void create_mleader(vm::cad::Document &doc, vm::cad::Block &model_space,
                    const vm::cad::Point &arrow_pos, const vm::cad::Point &base_endpt_pos,
                    const QString &text);
// Falls back to the zoom command when the application's zoom fails.
void zoom_extents(vm::cad::Application &acad, vm::cad::Document &doc);
// Scales every entity of the model space by 1/SCfactor about base_point.
void cad_scaling(vm::cad::Block &model_space, double SCfactor, const vm::cad::Point &base_point);
// The first text or multiline text of model space that contains find_text gets replace_text
// as its whole content; that text, or null when none or on a failure, which is logged
// ("工艺条件图-替换过程错误: …") and absorbed.
vm::cad::Entity *replace_text_in_cad(vm::cad::Document &doc, const QString &find_text,
                                     const QString &replace_text);

// ---------------------------------------------------------------- scale and title block

// Where the title block of the sheet is inserted; throws for an unknown sheet.
vm::cad::Point title_block_point(const QString &sheet_size, int SCfactor, double H_Cylinder,
                                 double Ha, double H1, double H_TOTAL);
// The 38 placeholder texts of the title block and their values, in replacement order.
std::vector<std::pair<QString, QString>>
title_block_texts(int SCfactor, const QStringList &N_RENKONG, bool is_manhole_checked,
                  const MainNozzles &main_tube_flange, double D);
// Inserts the sheet's frame and title block scaled by SCfactor, explodes it, fills its
// placeholders, each value fitted into its cell (narrowed, then lowered to no less than
// kLeastSheetTextHeight on the sheet), then explodes the notes block "qzt".
void set_tukuang_rep(int SCfactor, double H_Cylinder, double Ha, double H1,
                     vm::cad::Block &model_space, vm::cad::Document &doc, const QString &sheet_size,
                     double H_TOTAL, const QStringList &N_RENKONG, bool is_manhole_checked,
                     const MainNozzles &main_tube_flange, double D);

// ---------------------------------------------------------------- shell and heads

void draw_cylinder(vm::cad::Block &model_space, double R, double H_Cylinder,
                   const std::optional<WallThicknesses> &bhsj);
void draw_head(vm::cad::Block &model_space, double R, double h1, double H_Cylinder,
               const std::optional<WallThicknesses> &bhsj);
// Rise of the top head's outer contour across the wall of the top nozzle N4.
double cal_offset(double h1, double R, double head_th1, double N4_DO, double N4_Th);

// ---------------------------------------------------------------- skirt and its manholes

struct ExhaustHole {
    double d, H;  // diameter, and depth of its axis below the skirt's top
    int number;
};
ExhaustHole exhaust_hole_spec(double D);
// The height at which the skirt's inner wall meets the bottom head's outer contour.
double skirt_top(double R, double H_Cylinder, double h1, double head_th2);
void draw_skirt(vm::cad::Block &model_space, double R, double H_Cylinder, double Ha, double h1,
                const std::optional<WallThicknesses> &bhsj, double lo_ho_r_tbe_do, double bse_y_N1,
                double tb);
// Centre height of the skirt manhole, on the column axis.
double skirt_manhole_y(double H_Cylinder, double Ha);
// The bottom-space and the skirt manhole; returns RK_bianhao + 2.
int draw_bottom_skirt_manhole(vm::cad::Block &model_space, double H_Cylinder, double HW,
                              double R_RENKONG, double Ha, int RK_bianhao);

// ---------------------------------------------------------------- bottom piping and drain

// (outside diameter, wall) of the sleeve N1 leaves the skirt through; none between rows.
using SleeveSize = std::pair<double, double>;
std::optional<SleeveSize> choose_lo_ho_r_tbe_sze(double N1_DN, double skirt_th);
// Axis height of the outlet's horizontal leg, where N1 leaves through the skirt.
double outlet_axis_y(double R, double H_Cylinder, double h1, double N1_DO, double head_th2);
void draw_bottom_circ_pipe(double N1_DO, vm::cad::Block &model_space, double R, double H_Cylinder,
                           double h1, double skirt_th, double head_th2);
void draw_bottom_lead_out_hole(vm::cad::Block &model_space, const vm::cad::Point &bse_pt,
                               const SleeveSize &lo_ho_r_tbe_sze, double N1_DO, double skirt_th);
void draw_drain_port(vm::cad::Block &model_space, double H_Cylinder, double Ha, double tb);
// Whether the skirt manhole of radius R_RENKONG, where the drawing puts it, meets what the
// drawing puts into the skirt: the outlet pipe's leg, bend and horizontal run, its sleeve
// and the drain. The fittings are drawn with the routines above into a sketch.
bool skirt_manhole_meets_fittings(double R, double h1, double Ha, double R_RENKONG, double N1_DO,
                                  const SleeveSize &sleeve, double skirt_th, double head_th2);

// ---------------------------------------------------------------- anchor bolts and base ring

struct AnchorBolt {
    double A, B, C, D, D_D, l3, tg, tc, tz, l1, l5, l4, d2, d3, d4, L, G;
};
// The row of that bolt; the "M90X6" row for a name the table lacks.
AnchorBolt get_anchor_bolt_size(const QString &bolt_type = QStringLiteral("M48X5"));
void draw_anchor_bolt(vm::cad::Block &model_space, const vm::cad::Point &base_pt,
                      const QString &direction, const AnchorBolt &anchor_bolt_size, double Ts,
                      double tb);
void draw_basic_ring_plate(vm::cad::Block &model_space, double R, double H_Cylinder, double Ha,
                           const AnchorBolt &anchor_bolt_size, double ts, double tb);

// ---------------------------------------------------------------- trays and openings

// A document of no file with the layers the parts above draw on, for measuring what they draw.
std::unique_ptr<vm::cad::Document> sketch_document();

// A multiline text of the diagram (width 0, height 130, layer "文本").
vm::cad::MText *add_text(vm::cad::Block &model_space, const vm::cad::Point &at,
                         const QString &text);
// One inspection opening on the axis at height yc: circle, centre line 300 either side,
// diameter dimension and the mark "M<number>". The top manhole runs its centre line from
// the right, the others from the left.
void draw_opening(vm::cad::Block &model_space, double yc, double R_RENKONG, int number,
                  bool centerline_from_right = false);
// The manhole of the top space, "M" + RK_bianhao; returns RK_bianhao + 1.
int draw_top_manhole(vm::cad::Block &model_space, double HD, double R_RENKONG, int RK_bianhao);
void draw_tb_in_cond(vm::cad::Block &model_space, double R, double Y_N_NOW, int N_NOW, double HT,
                     double D, const vm::cad::Point &tb_bse_pos, const QString &block_name,
                     const vm::cad::Point &text_bse_pos, const std::optional<TraySizes> &tbcc,
                     const QString &jld_Or_tld = QStringLiteral("1"));
// How many opening tray numbers are smaller than N_FEED.
int cal_SR1(const std::vector<long long> &N_RENKONG_int, int N_FEED);

}  // namespace vm::tab1
