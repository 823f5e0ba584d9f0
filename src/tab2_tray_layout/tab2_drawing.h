#pragma once
// The fixed part of the tray drawing in the model space of a document opened from the tray
// template: the primitives, the outline drawn full size, the choice of scale factor and text
// height, the reduction to the sheet and the title block. Also the rules that tell, before
// anything is drawn, whether the outline and the hole layout can be drawn at all.
#include <QString>
#include <QStringList>

#include "tab2_tray_layout/tab2_holes.h"

namespace vm::cad {
class Block;
class Document;
class Line;
class DimAligned;
struct Point;
}  // namespace vm::cad

namespace vm::tab2 {

// ---- primitives: points are plain triples; the line and the dimension stay on the
// current layer, the three others go to "中心线" or "标注".
vm::cad::Line *add_line(vm::cad::Block &model_space, const Triple &start, const Triple &end);
vm::cad::DimAligned *add_dim_aliged(vm::cad::Block &model_space, const Triple &point1,
                                    const Triple &point2, const Triple &dim_point);
void tb_draw_centerline(vm::cad::Block &model_space, const Triple &start, const Triple &end);
void tb_draw_annotation(vm::cad::Block &model_space, const Triple &start, const Triple &end,
                        const Triple &text_pos);
// deg is handed on as it is: radians.
void tb_draw_dimrotatedannotation(vm::cad::Block &model_space, const Triple &start,
                                  const Triple &end, const Triple &text_pos, double deg);

// ---- outline

// The lines of the outline across the x axis and what their half lengths are the roots
// of; the outline and the check both take them from here.
struct OutlineLines {
    double R = 0, R_small = 0;
    double chord_right = 0, chord_left = 0;  // downcomer chords
    double calm_right = 0, calm_left = 0;    // calming-zone lines (Ws2 side, Ws1 side)
    double chord_radicand = 0, right_radicand = 0, left_radicand = 0;
};
OutlineLines outline_lines(double D, double Wc, double Wd, double Ws1, double Ws2);

// Gap between tray pieces for the tray radius: 10, 15 or 20 (0 for a radius that is no number).
int joint_gap(double R);

struct OutlinePair {
    double yy = 0;  // ordinate of the lower end of the Ws1-side calming-zone line
    int jiange = 0;
};
// The pair the outline answers, without drawing; fails where the outline would.
OutlinePair outline_pair(double D, double Wc, double Wd, double Ws1);

// Draws the outline full size about center_array and gives every aligned dimension of the
// model space the text height text_h. Fails before a line whose half length has a negative
// radicand; what was drawn stays.
OutlinePair draw_tb_base(double D, double Wc, double Wd, vm::cad::Block &model_space,
                         const vm::cad::Point &center_array, vm::cad::Document &doc,
                         int taban_kuaishu, double Ws1, double Ws2, double text_h);

// ---- scale and title block

// The first factor of 2 … 70 whose reduced length is 0.15 to 0.6 of the sheet; 50 when
// none is. Fails for a sheet size other than "A1" … "A4".
int tb_choose_scfactor(const QString &sheetsize, double l_total);
int tb_choose_text_height(const QString &sheetsize);
// Reduces every entity of the model space by 1/SCfactor about base_point.
void tb_cad_scaling(vm::cad::Block &model_space, int SCfactor, const Triple &base_point);
// Inserts the sheet's frame block at scale 1, explodes and deletes it, and fills "factor"
// with "1:<factor>" and "XX" with "26".
void tb_set_tukuang_rep(vm::cad::Document &doc, vm::cad::Block &model_space,
                        const QString &sheetsize, int SCfactor);
// Gives every text of the model space that contains find_text the content replace_text.
// A failure ends the pass silently.
void tb_replace_text_in_cad(vm::cad::Document &doc, const QString &find_text,
                            const QString &replace_text);

// ---- what can be drawn

inline const QString kOutletCalmingOff =
    QStringLiteral("【安定区】溢流堰前安定区边线超出开孔区，须满足Wc<Wd+Ws<D-Wc");
inline const QString kInletCalmingOff =
    QStringLiteral("【安定区】进口堰后安定区边线超出开孔区，须满足Wc<Wd+Ws'<D-Wc");
inline const QString kCalmingLinesCross =
    QStringLiteral("【安定区】两侧安定区边线重合或交叉，须满足2Wd+Ws+Ws'<D");
inline const QString kIsoscelesOverlap =
    QStringLiteral("【开孔区】等腰三角形排列的相邻孔中心距不能小于等于孔直径d0");

// The check lines for a tray whose outline or holes cannot be drawn, in this order: a
// calming-zone line off the perforable circle (each side), the two lines meeting or
// crossing, overlapping isosceles holes; then, when count_holes is set and nothing else
// was found, more holes than kMaxHoles. Empty when the tray can be drawn.
QStringList tray_drawing_problems(double D, double Wc, double Wd, double Ws1, double Ws2,
                                  int taban_kuaishu, const HoleValues &holes, bool count_holes);

}  // namespace vm::tab2
