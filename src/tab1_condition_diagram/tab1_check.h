#pragma once
// The input check of the tab-1 form, free of widgets: the form's texts and states in, the
// problems found (in the order the tests run) and the default-size warning out. The handlers
// read the widgets into the input and write the report to the board.
#include <QString>
#include <array>
#include <optional>

#include "core/problems.h"

namespace vm::tab1 {

struct CheckInput {
    QString HT1, HT2, HD, HB, H2;
    QString h1;  // straight flange of the heads
    QString manholes;
    QString D, DR, HR, HF;  // combo texts (whole numbers)
    int NP = 0, NF = 0, NR = 0;
    bool manway = true;
    std::array<QString, 5> DO, Th, DN;
    // The rows' flange type, rating and face, as the form starts.
    std::array<QString, 5> flange_type{"PL", "PL", "PL", "PL", "PL"};
    std::array<QString, 5> PN{"2.5", "2.5", "2.5", "2.5", "2.5"};
    std::array<QString, 5> face{"FF", "FF", "FF", "FF", "FF"};
    bool no_tray_sizes = false;  // "不指定塔板尺寸" ticked: the tray fields are not checked
    QString Wd1, Wd2, lw1, lw2, hw1, hw2, h01, h02;
    // Which of Wd and lw the form derives from the other (radioButton_base_wd / _base_lw):
    // a derived field without a number is reported by the typed field it follows from.
    bool lw_derived = false, wd_derived = false;
    QString pan_type = QStringLiteral("平形");  // 受液盘: "平形" or "凹形"
    bool inlet_weir = true;
    bool no_wall_thickness = false;  // "不体现壁厚" ticked: the wall fields are not checked
    QString cylinder_th, head_th1, head_th2, skirt_th;
    QString H1;  // the heads' total depth, for the total height; empty: not known
    QString anchor_bolt_spec = QStringLiteral("M48X5");
};

struct CheckResult {
    vm::Problems problems;  // in the order found; numbered from 1 in the report
    QString prompt;         // the default-size warning, or empty

    bool ok() const { return problems.empty(); }
    // "       ✅数据合理\n", or the problems' numbered lines.
    QString body() const;
};

inline const QString kDefaultDnPrompt = QStringLiteral(
    "    ⚠️提示：【主要接管】接管的公称直径均为默认值,请确认");

CheckResult run_checks(const CheckInput &in);

// Whether the skirt holds the bottom outlet's sleeve and the skirt manhole where the drawing
// puts them, and both at once (the manhole clear of the outlet pipe, its sleeve and the
// drain); none while a value they depend on is missing or wrong (its own line reports it).
struct SkirtRoom {
    bool outlet = true, manhole = true, both = true;
};
std::optional<SkirtRoom> skirt_room(const CheckInput &in);

}  // namespace vm::tab1
