/*
 * Turns the form's widgets into one value set: measures go through to_float, spin boxes give
 * integers directly, and table keys stay text. read_tab1_params fills a local set from top to
 * bottom, taking the nozzles through read_tube and the davit through get_david_size. It returns
 * only at the end, so a throw on the way leaves the caller no half-filled set.
 */
#include "tab1_condition_diagram/tab1_params.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

#include "core/textnum.h"
#include "tab1_condition_diagram/tab1_davit_table.h"
#include "tab1_condition_diagram/tab1_derived.h"
#include "tab1_condition_diagram/tab1_form.h"

namespace vm::tab1 {

namespace {

// PN and the two type names stay text because draw_tube_fl looks the flange up and picks its face
// by them; DO and Th must be numbers, as the bore is DO - 2 * Th.
FlangedNozzle read_tube(const NozzleRow &row)
{
    FlangedNozzle t;
    t.DN = to_float(row.dn->currentText());
    t.DO = to_float(row.outside->text());
    t.Th = to_float(row.wall->text());
    t.PN = row.pn->currentText();
    t.flange_type = row.fllx->currentText();
    t.mfm_type = row.mfmlx->currentText();
    return t;
}

}  // namespace

DavitSize get_david_size(const Tab1Form &ui)
{
    return davit_row(ui.comboBox_DZ_W->currentText(), ui.comboBox_DZ_S->currentText());
}

Tab1Params read_tab1_params(const Tab1Form &ui)
{
    Tab1Params p;
    p.D = to_float(ui.comboBox_D->currentText());
    p.HT1 = to_float(ui.lineEdit_HT_1->text());
    p.HT2 = to_float(ui.lineEdit_HT_2->text());
    p.HD = to_float(ui.lineEdit_HD->text());
    p.HW = to_float(ui.lineEdit_HB->text());
    p.NP = ui.spinBox_NP->value();
    p.SR = ui.spinBox_NR->value();
    p.HF = to_float(ui.comboBox_HF->currentText());
    p.N_FEED = ui.spinBox_NF->value();
    p.HR = to_float(ui.comboBox_HR->currentText());
    // The form holds a diameter, the set a radius: 500 becomes 250.
    p.R_RENKONG = to_float(ui.comboBox_DR->currentText()) / 2;
    p.Ha = to_float(ui.lineEdit_H2->text());
    p.H1 = to_float(ui.lineEdit_H1->text());
    p.h1 = to_float(ui.lineEdit_h1->text());
    p.N_RENKONG = manhole_items(ui.lineEdit_RK_FBU->text());
    p.is_manhole_checked = ui.radioButton_manhole->isChecked();

    MainNozzles &m = p.main_tube_flange;
    // Rows are matched by position alone, so nozzle_rows() must keep the order N1 to N5; a swap
    // would still compile.
    const auto rows = ui.nozzle_rows();
    m.N1 = read_tube(rows[0]);
    m.N2 = read_tube(rows[1]);
    m.N3 = read_tube(rows[2]);
    m.N4 = read_tube(rows[3]);
    m.N5 = read_tube(rows[4]);

    p.checkBox_IF_noDZ_isChecked = ui.checkBox_IF_noDZ->isChecked();
    // Looked up even without a davit, so a davit the table lacks is never drawn later.
    p.david_size = get_david_size(ui);
    p.sheet_size = ui.comboBox_sheetsize->currentText();
    p.anchor_bolt_spec = ui.comboBox_anchor_bolt_spec->currentText();

    if (!ui.checkBox_IF_no_tbcc->isChecked()) {
        TraySizes t;
        // Always false here, as this branch runs only with the box clear.
        t.IF_no_tbcc = ui.checkBox_IF_no_tbcc->isChecked();
        t.yiliushu = ui.comboBox_yiliushu->currentText();
        t.base_wd = ui.radioButton_base_wd->isChecked();
        t.base_lw = ui.radioButton_base_lw->isChecked();
        t.jyglx = ui.comboBox_jyglx->currentText();
        t.syplx = ui.comboBox_syplx->currentText();
        t.IF_jky = ui.checkBox_IF_jky->isChecked();
        t.Wd1 = to_float(ui.lineEdit_Wd1->text());
        t.Wd2 = to_float(ui.lineEdit_Wd2->text());
        t.lw1 = to_float(ui.lineEdit_lw1->text());
        t.lw2 = to_float(ui.lineEdit_lw2->text());
        t.hw1 = to_float(ui.lineEdit_hw1->text());
        t.hw2 = to_float(ui.lineEdit_hw2->text());
        t.h01 = to_float(ui.lineEdit_h01->text());
        t.h02 = to_float(ui.lineEdit_h02->text());
        p.tbcc = t;
    }
    // With the box ticked bhsj stays empty, which differs from thicknesses of zero.
    if (!ui.checkBox_IF_no_th->isChecked()) {
        WallThicknesses w;
        w.cylinder_th = to_float(ui.lineEdit_cylinder_th->text());
        w.head_th1 = to_float(ui.lineEdit_head_th1->text());
        w.head_th2 = to_float(ui.lineEdit_head_th2->text());
        w.skirt_th = to_float(ui.lineEdit_skirt_th->text());
        p.bhsj = w;
    }
    return p;
}

}  // namespace vm::tab1
