#pragma once
// The tray input check, free of widgets: the form's texts in, the problems found out, in the
// order the board numbers them. The handler reads the widgets into the input, writes the
// report to the board and marks the zone pages.
#include <QString>

#include "core/problems.h"

namespace vm::tab2 {

// The texts of the form as typed or chosen.
struct Tab2Inputs {
    QString D;              // tray diameter (the combo box's text)
    QString d0, t, t1, h1;  // hole diameter, centre distance t, the isosceles base t' and height h'
    QString Wc, Ws, Ws2, lw, Wd;
    // Which of lw and Wd the form derives from the other (tb_radioButton_base_wd / _base_lw):
    // a derived field without a number is reported by the typed field it follows from.
    bool lw_derived = false, wd_derived = false;
    QString layout;  // the hole arrangement
    QString cat;     // the pattern variant at the tray centre, "A" or "B"
    QString pieces;  // the piece-count item
};

// Throws vm::CalcError when the diameter is not a number.
vm::Problems check_tab2(const Tab2Inputs &in);

}  // namespace vm::tab2
