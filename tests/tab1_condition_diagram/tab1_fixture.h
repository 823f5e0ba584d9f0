#pragma once
// A tab-1 form as the main window builds it, a column that passes every check, and the
// drawing parameters of the worked column.
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QSpinBox>

#include "tab1_condition_diagram/tab1_handlers.h"
#include "tab1_condition_diagram/tab1_check.h"
#include "tab1_condition_diagram/tab1_davit_table.h"
#include "tab1_condition_diagram/tab1_params.h"

namespace tab1_test {

using vm::tab1::CheckInput;
using vm::tab1::Tab1Form;

// The form on a plain host window, started and wired.
struct Form {
    QMainWindow window;
    Tab1Form *ui;
    Form() : ui(Tab1Form::setup_on(&window))
    {
        vm::tab1::init_main_ui(*ui);
        vm::tab1::bind_control(*ui);
    }
};

// A column that passes every check.
inline CheckInput good_input()
{
    CheckInput in;
    in.HT1 = in.HT2 = "450";
    in.HD = "1200";
    in.HB = "1500";
    in.H2 = "3000";
    in.h1 = "25";  // the standard head of D 1200, as the form derives it
    in.manholes = "2,10,18";
    in.D = "1200";
    in.DR = "450";
    in.HR = "800";
    in.HF = "800";
    in.NP = 20;
    in.NF = 10;
    in.NR = 3;
    in.manway = true;
    for (int n = 0; n < 5; ++n) {
        in.DO[n] = "60.3";
        in.Th[n] = "4.0";
        in.DN[n] = "50";
    }
    in.Wd1 = in.Wd2 = "150";
    in.lw1 = in.lw2 = "793.725";
    in.hw1 = in.hw2 = "50";
    in.h01 = in.h02 = "40";
    in.cylinder_th = in.head_th1 = in.head_th2 = in.skirt_th = "10";
    return in;
}

// A column of 200 trays that passes every check and that no factor of A1 draws with every
// text clear: the rectifying trays 100 apart, 1 mm on the sheet under their 2.5 mm numbers.
inline CheckInput crowded_input()
{
    CheckInput in = good_input();
    in.HT1 = "100";
    in.HT2 = "400";
    in.HR = "600";
    in.NP = 200;
    in.NF = 100;
    return in;
}

// The form with `in` typed in; the form's own handlers run as for a user.
inline void fill(Tab1Form &ui, const CheckInput &in)
{
    ui.lineEdit_HT_1->setText(in.HT1);
    ui.lineEdit_HT_2->setText(in.HT2);
    ui.lineEdit_HD->setText(in.HD);
    ui.lineEdit_HB->setText(in.HB);
    ui.lineEdit_H2->setText(in.H2);
    ui.spinBox_NP->setValue(in.NP);
    ui.spinBox_NF->setValue(in.NF);
    ui.spinBox_NR->setValue(in.NR);
    ui.lineEdit_RK_FBU->setText(in.manholes);
    ui.comboBox_HR->setCurrentText(in.HR);
    ui.comboBox_HF->setCurrentText(in.HF);
    QLineEdit *dos[] = {ui.lineEdit_tubeN1_DO, ui.lineEdit_tubeN2_DO, ui.lineEdit_tubeN3_DO,
                        ui.lineEdit_tubeN4_DO, ui.lineEdit_tubeN5_DO};
    QLineEdit *ths[] = {ui.lineEdit_tubeN1_Th, ui.lineEdit_tubeN2_Th, ui.lineEdit_tubeN3_Th,
                        ui.lineEdit_tubeN4_Th, ui.lineEdit_tubeN5_Th};
    QComboBox *dns[] = {ui.comboBox_tubeN1_DN, ui.comboBox_tubeN2_DN, ui.comboBox_tubeN3_DN,
                        ui.comboBox_tubeN4_DN, ui.comboBox_tubeN5_DN};
    for (int n = 0; n < 5; ++n) {
        dos[n]->setText(in.DO[n]);
        ths[n]->setText(in.Th[n]);
        dns[n]->setCurrentText(in.DN[n]);
    }
    ui.lineEdit_Wd1->setText(in.Wd1);
    ui.lineEdit_Wd2->setText(in.Wd2);
    ui.lineEdit_hw1->setText(in.hw1);
    ui.lineEdit_hw2->setText(in.hw2);
    ui.lineEdit_h01->setText(in.h01);
    ui.lineEdit_h02->setText(in.h02);
    ui.lineEdit_cylinder_th->setText(in.cylinder_th);
}

// The worked column as the drawing takes it: D 1200, 20 trays, feed 10, openings at 2, 10
// and 18, walls 10 thick unless walls is false.
inline vm::tab1::Tab1Params fixture_params(bool walls = true)
{
    using namespace vm::tab1;
    Tab1Params p;
    p.D = 1200;
    p.HT1 = p.HT2 = 450;
    p.HD = 1200;
    p.HW = 1500;
    p.NP = 20;
    p.SR = 3;
    p.HF = 800;
    p.N_FEED = 10;
    p.HR = 800;
    p.R_RENKONG = 225;
    p.Ha = 3000;
    p.H1 = 325;
    p.h1 = 25;
    p.N_RENKONG = {"2", "10", "18"};
    FlangedNozzle t{50, 60.3, 4.0, "2.5", "PL", "FF"};
    p.main_tube_flange = {t, t, t, t, t};
    p.sheet_size = "A1";
    p.anchor_bolt_spec = "M48X5";
    if (walls)
        p.bhsj = WallThicknesses{10, 10, 10, 10};
    p.david_size = davit_row(davit_key(500, 800));
    return p;
}

}  // namespace tab1_test
