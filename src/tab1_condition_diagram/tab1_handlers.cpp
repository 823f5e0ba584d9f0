/*
 * Connects the widgets of the form to the calculation rules: a widget signal normally passes
 * through a vm::guarded boundary into a handler, which rereads the fields it needs and writes
 * derived values back. Those writes emit signals in turn, so one edit can run through several
 * handlers, and the base radio buttons decide which side of a derived pair may be written. A click
 * on draw locks the panel, checks the input, settles the sheet and passes a continuation on to the
 * worker launch. The Tab1Form object is the shared state: the check leaves its outcome in
 * is_data_right and the sheet choice in sheet_memo.
 */
#include "tab1_condition_diagram/tab1_handlers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSvgWidget>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTabWidget>

#include <array>
#include <functional>
#include <memory>

#include "core/guard.h"
#include "core/worker.h"
#include "core/textnum.h"
#include "tab1_condition_diagram/tab1_derived.h"
#include "tab1_condition_diagram/tab1_elevation.h"
#include "tab1_condition_diagram/tab1_job.h"
#include "tab1_condition_diagram/tab1_sheet.h"
#include "tab1_condition_diagram/tab1_log.h"
#include "tab1_condition_diagram/tab1_params.h"
#include "tab1_condition_diagram/tab1_tables.h"
#include "tab1_condition_diagram/tab1_tube_table.h"
#include "tab1_condition_diagram/tab1_worker.h"
#include "widgets/app.h"
#include "widgets/help_hook.h"
#include "widgets/resources_manager.h"
#include "widgets/seams.h"

namespace vm::tab1 {

namespace {

// The report of a slot's boundary (vm::guarded): a failure ends this handler call only and
// is logged; the form stays usable.
void log_handler_failure(const QString &why)
{
    logger().error(QStringLiteral("工艺条件图：界面操作出错: ") + why);
}

// Connects a widget's signal to a handler of the form; the value the signal carries is not used.
template <class W, class Signal, class F>
void wire(Tab1Form &ui, W *widget, Signal signal, F handler)
{
    // The widget is also the context object, so the connection ends with it. The lambda captures
    // the form by reference and takes no arguments, which lets one template serve signals carrying
    // a text, a number or a bool.
    QObject::connect(widget, signal, widget,
                     [&ui, handler] { vm::guarded([&] { handler(ui); }, log_handler_failure); });
}

// The same for the handlers that take the box's checked state, read when the slot runs.
template <class W, class Signal>
void wire_state(Tab1Form &ui, W *box, Signal signal, void (*handler)(Tab1Form &, bool))
{
    QObject::connect(box, signal, box, [&ui, box, handler] {
        vm::guarded([&] { handler(ui, box->isChecked()); }, log_handler_failure);
    });
}

// The host is looked up from the central widget at click time. Without one, the user gets a
// message box on the form's own window instead of a silent button.
void show_help(Tab1Form &ui, const QString &section, const QString &anchor)
{
    QWidget *window = ui.centralwidget->window();
    if (HelpHost *host = help_host_of(ui.centralwidget)) {
        host->show_help_window(section, anchor);
        return;
    }
    vm::dialogs::information(window, QStringLiteral("提示"), QStringLiteral("帮助功能不可用"));
}

// Clears a combo box and fills it with `items`; the text shown before stays when the new
// list holds it, otherwise the first item is shown. Every step emits its text change.
void refill(QComboBox *combo, const QStringList &items)
{
    // Must be read before clear(), which empties the current text. The slots connected to the
    // combo also run while it is empty, so a handler of its text change has to cope with "" in
    // between.
    const QString shown = combo->currentText();
    combo->clear();
    combo->addItems(items);
    if (items.contains(shown))
        combo->setCurrentText(shown);
    else
        combo->setCurrentIndex(0);
}

// The chord conversions take the diameter as a real number; the head and davit rules read the same
// box with to_int.
double diameter(Tab1Form &ui) { return to_float(ui.comboBox_D->currentText()); }

void set_page_icon(Tab1Form &ui, int index, const QString &path)
{
    // A QIcon does not tell which picture it came from, so the path is also stored as a property
    // on the page widget, where the page's status can be read back. Icon and property have to
    // change together.
    ui.tabWidget->setTabIcon(index, PicManager::get_icon(path));
    ui.tabWidget->widget(index)->setProperty(kStatusIconProperty, path);
}

}  // namespace

// ------------------------------------------------------------------ message board

QString time_prefix() { return asctime_now(); }

void append_board(Tab1Form &ui, const QString &text)
{
    ui.plainTextEdit_messageboard->appendPlainText(text);
}

void load_svg(QSvgWidget *widget, const QString &path) { vm::show_svg(widget, path); }

// ------------------------------------------------------------------ start-up and wiring

void init_main_ui(Tab1Form &ui)
{
    // The failure is only noted inside the boundary and acted on after it: an ExitRequest thrown
    // within the guarded body would have to pass the very boundary that turns failures into log
    // entries.
    bool failed = false;
    vm::guarded(
        [&ui] {
            ui.checkBox_sta_FT->setDisabled(true);
            if (ui.checkBox_sta_FT->isChecked()) {
                ui.lineEdit_H1->setDisabled(true);
                ui.lineEdit_h1->setDisabled(true);
                ui.lineEdit_H->setDisabled(true);
            }
            if (ui.checkBox_IF_autoDZ->isChecked()) {
                ui.comboBox_DZ_useT->setDisabled(true);
                ui.comboBox_DZ_W->setDisabled(true);
                ui.comboBox_DZ_S->setDisabled(true);
            }
            // The defaults go in before the three updates below, which read them. With the
            // automatic head on, D = 1200 gives h1 = 25 and H1 = 25 + 1200 / 4 = 325. Calling the
            // updates explicitly makes the derived fields right even if a default was already
            // shown and so emitted no change.
            ui.comboBox_HF->setCurrentText(QStringLiteral("800"));
            ui.comboBox_DR->setCurrentText(QStringLiteral("450"));
            ui.comboBox_HR->setCurrentText(QStringLiteral("800"));
            ui.comboBox_D->setCurrentText(QStringLiteral("1200"));
            ui.comboBox_anchor_bolt_spec->setCurrentText(QStringLiteral("M48X5"));
            // The head comes before the total height because cal_total_h reads the H1 and h1
            // fields that update_ft writes.
            update_ft(ui);
            update_total_h(ui);
            update_david(ui);
            load_svg(ui.label_tbsvg, PicManager::taban_lw_wd);
            load_svg(ui.label_jygsvg, PicManager::taban_jyg2);
        },
        [&failed](const QString &why) {
            failed = true;
            logger().error(QStringLiteral("错误: ") + why);
        });
    // The one handler whose failure ends the program.
    if (failed)
        throw vm::ExitRequest(1);
}

void bind_control(Tab1Form &ui)
{
    // The choice of signal matters for check boxes: clicked comes from the user alone, toggled
    // also from setChecked in code. Boxes that other handlers tick or untick, such as
    // checkBox_IF_autoDZ and checkBox_IF_jky, are therefore bound to toggled, so their dependants
    // follow.
    wire_state(ui, ui.checkBox_sta_FT, &QCheckBox::clicked, checkbox_sta_ft_on_clicked);
    wire(ui, ui.comboBox_D, &QComboBox::currentTextChanged, combobox_d_on_textchanged);
    wire_state(ui, ui.checkBox_RKSK_NUMFBU, &QCheckBox::clicked, checkbox_rksk_numfbu_on_clicked);
    wire_state(ui, ui.checkBox_IF_noDZ, &QCheckBox::clicked, checkbox_if_nodz_on_clicked);
    wire_state(ui, ui.checkBox_IF_autoDZ, &QCheckBox::toggled, checkbox_if_autodz_on_toggled);
    wire(ui, ui.comboBox_DZ_W, &QComboBox::currentTextChanged, combobox_dz_w_on_textchanged);
    wire(ui, ui.spinBox_NP, &QSpinBox::valueChanged, spinbox_np_on_value_changed);
    wire(ui, ui.spinBox_NF, &QSpinBox::valueChanged, spinbox_nf_on_value_changed);
    wire(ui, ui.comboBox_HF, &QComboBox::currentTextChanged, combobox_hf_on_value_changed);
    wire(ui, ui.lineEdit_HT_1, &QLineEdit::textChanged, lineedit_ht_on_text_changed);
    wire(ui, ui.lineEdit_HT_2, &QLineEdit::textChanged, lineedit_ht_on_text_changed);
    wire(ui, ui.lineEdit_HD, &QLineEdit::textChanged, lineedit_hd_on_text_changed);
    wire(ui, ui.lineEdit_HB, &QLineEdit::textChanged, lineedit_hb_on_text_changed);
    wire(ui, ui.lineEdit_H2, &QLineEdit::textChanged, lineedit_h2_on_text_changed);
    wire(ui, ui.lineEdit_H1, &QLineEdit::textChanged, lineedit_H1_on_text_changed);
    wire(ui, ui.lineEdit_h1, &QLineEdit::textChanged, lineedit_h1_on_text_changed);
    wire(ui, ui.spinBox_NR, &QSpinBox::valueChanged, spinbox_nr_on_value_changed);
    wire(ui, ui.comboBox_HR, &QComboBox::currentTextChanged, combobox_hr_on_value_changed);
    wire(ui, ui.lineEdit_RK_FBU, &QLineEdit::textChanged, lineEdit_RK_FBU_on_changed);
    wire(ui, ui.pushButton_draw, &QPushButton::clicked, pushbutton_draw_on_clicked);
    wire(ui, ui.pushButton_check, &QPushButton::clicked, pushbutton_check_on_clicked);
    QObject::connect(ui.pushButton_exit, &QPushButton::clicked, ui.pushButton_exit,
                     [] { vm::exit_program(0); });
    wire(ui, ui.pushButton_opendrawpic, &QPushButton::clicked, pushbutton_opendrawpic_on_clicked);

    setup_DN_updaters(ui);
    setup_PN_updaters(ui);
    setup_fllx_pn_updaters(ui);

    wire(ui, ui.pushButton_how_set_kfbb, &QPushButton::clicked, pushbutton_how_set_kfbb_on_clicked);
    wire(ui, ui.pushButton_how_H, &QPushButton::clicked, pushButton_how_H_on_clicked);
    wire(ui, ui.pushButton_how_tube, &QPushButton::clicked, pushButton_how_tube_on_clicked);
    wire(ui, ui.pushButton_how_taban, &QPushButton::clicked, pushButton_how_taban_on_clicked);
    wire(ui, ui.radioButton_base_lw, &QRadioButton::toggled, radioButton_base_lw_on_toggled);
    wire(ui, ui.comboBox_syplx, &QComboBox::currentTextChanged, comboBox_syplx_on_textchanged);
    wire(ui, ui.checkBox_IF_jky, &QCheckBox::toggled, checkBox_IF_jky_toggled);
    wire(ui, ui.checkBox_IF_no_tbcc, &QCheckBox::toggled, checkBox_IF_no_tbcc_toggled);
    wire(ui, ui.checkBox_IF_Wdsame, &QCheckBox::toggled, checkBox_IF_Wdsame_toggled);
    wire(ui, ui.checkBox_IF_lwsame, &QCheckBox::toggled, checkBox_IF_lwsame_toggled);
    wire(ui, ui.lineEdit_Wd1, &QLineEdit::textChanged, lineEdit_Wd1_textChanged);
    wire(ui, ui.lineEdit_Wd2, &QLineEdit::textChanged, lineEdit_Wd2_textChanged);
    wire(ui, ui.lineEdit_lw1, &QLineEdit::textChanged, lineEdit_lw1_textChanged);
    wire(ui, ui.lineEdit_lw2, &QLineEdit::textChanged, lineEdit_lw2_textChanged);
    wire(ui, ui.checkBox_IF_no_th, &QCheckBox::toggled, checkBox_IF_no_th_toggled);
    wire(ui, ui.checkBox_IF_Thsame, &QCheckBox::toggled, checkBox_IF_Thsame_toggled);
    wire(ui, ui.lineEdit_cylinder_th, &QLineEdit::textChanged, lineEdit_cylinder_th_changed);
    wire(ui, ui.pushButton_clean_input, &QPushButton::clicked, pushButton_clean_input_clicked);
    wire(ui, ui.radioButton_manhole, &QRadioButton::toggled, radioButton_manhole_toggled);
}

// ------------------------------------------------------------------ simple field handlers

void spinbox_np_on_value_changed(Tab1Form &ui)
{
    // Manholes first, since the height reads their count and tray list. The second call is needed
    // when the automatic manholes are off: update_rk_num_fbu then returns without touching a
    // field, yet the height still depends on NP.
    update_rk_num_fbu(ui);
    update_total_h(ui);
}

void spinbox_nf_on_value_changed(Tab1Form &ui)
{
    // Same order as for NP: the feed tray also enters both the manhole trays and the height.
    update_rk_num_fbu(ui);
    update_total_h(ui);
}

// The handlers from here to lineEdit_RK_FBU_on_changed recompute the whole height from the fields
// rather than adjusting the old value, so the order in which fields change does not affect the
// final result.
void combobox_hf_on_value_changed(Tab1Form &ui) { update_total_h(ui); }
void lineedit_ht_on_text_changed(Tab1Form &ui) { update_total_h(ui); }
void lineedit_hd_on_text_changed(Tab1Form &ui) { update_total_h(ui); }
void lineedit_hb_on_text_changed(Tab1Form &ui) { update_total_h(ui); }
void lineedit_h2_on_text_changed(Tab1Form &ui) { update_total_h(ui); }
void lineedit_H1_on_text_changed(Tab1Form &ui) { update_total_h(ui); }
void lineedit_h1_on_text_changed(Tab1Form &ui) { update_total_h(ui); }
void spinbox_nr_on_value_changed(Tab1Form &ui) { update_total_h(ui); }
void combobox_hr_on_value_changed(Tab1Form &ui) { update_total_h(ui); }
void lineEdit_RK_FBU_on_changed(Tab1Form &ui) { update_total_h(ui); }

// ------------------------------------------------------------------ operation panel

namespace {

// Runs a step of the launch: a failure, or a column refused before any worker exists, ends
// it in the failure line (the reason in place of the generic line for a refusal) and the
// panel comes back.
void launch_step(Tab1Form &ui, const std::function<void()> &step)
{
    const QString launch_failed = QStringLiteral("工艺条件图：启动绘图出错: ");
    QString failure_line;  // set when no worker could be started
    vm::guarded(
        [&] {
            // DrawRefused is caught inside the boundary, because vm::guarded would otherwise
            // report it through the generic line and lose the refusal's own board line.
            try {
                step();
            } catch (const DrawRefused &e) {
                logger().error(launch_failed + e.reason());
                failure_line = e.board_line();
            }
        },
        [&](const QString &why) {
            // No worker runs: report like a failed drawing, cause included, so the user can
            // correct and retry.
            logger().error(launch_failed + why);
            // An empty cause leaves the generic line alone, without a dangling cause heading.
            failure_line = kDrawFailedLine + (why.isEmpty() ? QString() : kCauseHead + why);
        });
    // An empty line means that the step returned without failing, not that the drawing is
    // finished: a worker or a sheet trial may still be running, so the panel is left as it is.
    if (!failure_line.isEmpty())
        ui.job.on_launch_failed(failure_line);
}

}  // namespace

void pushbutton_draw_on_clicked(Tab1Form &ui)
{
    // Locked before the check starts, so that a second click cannot begin another launch while the
    // sheet trial runs. choose_then also recognises a draw click by the disabled button and keeps
    // the lock when the trial ends.
    set_control_ifdisabled(ui, 2);
    launch_step(ui, [&ui] {
        // The continuation needs a launch_step of its own: when the trial outlasts the wait, it is
        // called from the event loop after the outer launch_step has returned, and a failure there
        // would no longer reach the failure line.
        check_before_draw(ui, [&ui](bool go) {
            // At once, or when the sheet's trial drawings end off the GUI thread.
            launch_step(ui, [&ui, go] {
                // On true the panel stays locked and passes to the worker launch; on false nothing
                // is going to run, so it must be released here.
                if (go)
                    start_cad_thread(ui);
                else
                    set_control_ifdisabled(ui, 0);
            });
        });
    });
}

void pushbutton_check_on_clicked(Tab1Form &ui) { check_data(ui); }

void pushbutton_opendrawpic_on_clicked(Tab1Form &ui) { start_opendrawpic(ui); }

void pushbutton_how_set_kfbb_on_clicked(Tab1Form &ui)
{
    show_help(ui, QStringLiteral("3.2"), QStringLiteral("_1.4"));
}

void pushButton_how_H_on_clicked(Tab1Form &ui)
{
    show_help(ui, QStringLiteral("3.3"), QStringLiteral("_1"));
}

void pushButton_how_tube_on_clicked(Tab1Form &ui)
{
    show_help(ui, QStringLiteral("3.2"), QStringLiteral("_2"));
}

void pushButton_how_taban_on_clicked(Tab1Form &ui)
{
    show_help(ui, QStringLiteral("3.2"), QStringLiteral("_3"));
}

void pushButton_clean_input_clicked(Tab1Form &ui)
{
    // Each clear() of a filled field emits textChanged, so the total height is recomputed along
    // the way and needs no call of its own here. Diameter, tray counts, spacings and the nozzle
    // combo boxes keep their values.
    for (QLineEdit *e :
         {ui.lineEdit_HT_1, ui.lineEdit_HT_2, ui.lineEdit_HD, ui.lineEdit_HB, ui.lineEdit_H2})
        e->clear();
    // With the automatic manholes on, this list is derived from NP and NF, which are not cleared;
    // emptying it would leave it out of step with the manhole count.
    if (!ui.checkBox_RKSK_NUMFBU->isChecked())
        ui.lineEdit_RK_FBU->clear();
    const auto rows = ui.nozzle_rows();
    for (const NozzleRow &r : rows)
        r.outside->clear();
    for (const NozzleRow &r : rows)
        r.wall->clear();
    // Only the typed pair is cleared. The derived pair belongs to the handlers of the typed one,
    // which run on the resulting text changes.
    if (ui.radioButton_base_wd->isChecked()) {
        ui.lineEdit_Wd1->clear();
        ui.lineEdit_Wd2->clear();
    } else {
        ui.lineEdit_lw1->clear();
        ui.lineEdit_lw2->clear();
    }
    for (QLineEdit *e : {ui.lineEdit_hw1, ui.lineEdit_hw2, ui.lineEdit_h01, ui.lineEdit_h02,
                         ui.lineEdit_cylinder_th, ui.lineEdit_head_th1, ui.lineEdit_head_th2,
                         ui.lineEdit_skirt_th})
        e->clear();
}

// ------------------------------------------------------------------ head, manholes, total height

void update_ft(Tab1Form &ui)
{
    // With the automatic head off, H1 and h1 belong to the user and must not be overwritten when D
    // changes.
    if (!ui.checkBox_sta_FT->isChecked())
        return;
    const long long D = to_int(ui.comboBox_D->currentText());
    // h1 is written first because H1 is computed from the text read back from it. D = 2000 gives
    // h1 = 25 and H1 = 25 + 500 = 525; D = 2400 gives 40 and 40 + 600 = 640. The division is an
    // integer one: D = 1250 gives 25 + 312 = 337. Clearing first makes setText emit a change even
    // when the value is the same as before.
    ui.lineEdit_h1->clear();
    ui.lineEdit_h1->setText(D <= 2000 ? QStringLiteral("25") : QStringLiteral("40"));
    ui.lineEdit_H1->clear();
    const long long h1 = to_int(ui.lineEdit_h1->text());
    ui.lineEdit_H1->setText(int_text(h1 + D / 4));
}

// Ticking locks the two fields and fills them by the same rule as update_ft; the text changes
// carry the new values into the total height. Unticking only unlocks them, so the computed values
// stay as a starting point for typing.
void checkbox_sta_ft_on_clicked(Tab1Form &ui, bool checked)
{
    if (checked) {
        ui.lineEdit_H1->setDisabled(true);
        ui.lineEdit_h1->setDisabled(true);
        const long long D = to_int(ui.comboBox_D->currentText());
        ui.lineEdit_h1->clear();
        ui.lineEdit_h1->setText(D <= 2000 ? QStringLiteral("25") : QStringLiteral("40"));
        ui.lineEdit_H1->clear();
        const long long h1 = to_int(ui.lineEdit_h1->text());
        ui.lineEdit_H1->setText(int_text(h1 + D / 4));
    } else {
        ui.lineEdit_H1->setEnabled(true);
        ui.lineEdit_h1->setEnabled(true);
    }
}

// The count is the length of the tray list, so the two parts of the pair cannot disagree.
std::pair<int, std::vector<int>> cal_rk_num_fbu(Tab1Form &ui)
{
    std::vector<int> trays = cal_manhole_trays(ui.spinBox_NP->value(), ui.spinBox_NF->value());
    return {int(trays.size()), trays};
}

void update_rk_num_fbu(Tab1Form &ui)
{
    if (!ui.checkBox_RKSK_NUMFBU->isChecked())
        return;
    // NP and NF are the sole inputs of the list, so clearing the outputs first does not disturb
    // it. A changed count already triggers a height update while the list is still blank; the
    // setText below then triggers another one with both values in place, and that result stands.
    ui.spinBox_NR->clear();
    ui.lineEdit_RK_FBU->clear();
    const auto [count, trays] = cal_rk_num_fbu(ui);
    ui.spinBox_NR->setValue(count);
    ui.lineEdit_RK_FBU->setText(tray_list_text(trays));
}

void checkbox_rksk_numfbu_on_clicked(Tab1Form &ui, bool checked)
{
    // Ticking recomputes at once, since NP or NF may have changed while the fields were typed by
    // hand. Unticking keeps the last computed count and list and makes them editable.
    if (checked) {
        ui.spinBox_NR->setDisabled(true);
        ui.lineEdit_RK_FBU->setDisabled(true);
        update_rk_num_fbu(ui);
    } else {
        ui.spinBox_NR->setEnabled(true);
        ui.lineEdit_RK_FBU->setEnabled(true);
    }
}

// Gathers the form's fields for the overload that takes a TotalHeightInput and does the
// calculation. H1 and h1 differ only in case but are separate inputs: under the automatic head
// rule H1 already contains h1, being h1 + D / 4.
QString cal_total_h(Tab1Form &ui)
{
    TotalHeightInput in;
    in.HT1 = ui.lineEdit_HT_1->text();
    in.HT2 = ui.lineEdit_HT_2->text();
    in.HD = ui.lineEdit_HD->text();
    in.HB = ui.lineEdit_HB->text();
    in.H2 = ui.lineEdit_H2->text();
    in.H1 = ui.lineEdit_H1->text();
    in.h1 = ui.lineEdit_h1->text();
    in.manholes = ui.lineEdit_RK_FBU->text();
    in.NP = ui.spinBox_NP->value();
    in.NF = ui.spinBox_NF->value();
    in.NR = ui.spinBox_NR->value();
    in.HF = ui.comboBox_HF->currentText();
    in.HR = ui.comboBox_HR->currentText();
    return tab1::cal_total_h(in);
}

// No handler is connected to lineEdit_H here, so writing it ends the chain of updates instead of
// starting another round.
void update_total_h(Tab1Form &ui) { ui.lineEdit_H->setText(cal_total_h(ui)); }

void combobox_d_on_textchanged(Tab1Form &ui)
{
    // The diameter does not enter the height directly but through H1 and h1, hence the head first.
    // If h1 or H1 is typed by hand, update_ft leaves them alone and the height keeps their values.
    update_ft(ui);
    update_total_h(ui);
    update_david(ui);
    // A new diameter changes the relation between Wd and lw although neither was typed. Calling
    // all four handlers spares a look at the base here: the two for the derived side return from
    // their derive step without writing.
    lineEdit_Wd1_textChanged(ui);
    lineEdit_Wd2_textChanged(ui);
    lineEdit_lw1_textChanged(ui);
    lineEdit_lw2_textChanged(ui);
}

void radioButton_manhole_toggled(Tab1Form &ui)
{
    // The two lists share no value, so the earlier size is not carried over as refill would do;
    // the first entry becomes current, 450 with the manhole button checked and 100 otherwise.
    ui.comboBox_DR->clear();
    if (ui.radioButton_manhole->isChecked())
        ui.comboBox_DR->addItems({"450", "500", "600"});
    else
        ui.comboBox_DR->addItems({"100", "150", "200", "250"});
}

// ------------------------------------------------------------------ tray sizes, thicknesses

void radioButton_base_lw_on_toggled(Tab1Form &ui)
{
    // toggled fires when the button goes on and when it goes off, so this one handler covers both
    // bases.
    if (ui.radioButton_base_lw->isChecked()) {
        // The copy box of the side that becomes derived must be unticked. Left ticked, a change of
        // lw1 would derive Wd1, whose handler would copy it into Wd2 and overwrite the value
        // derived from lw2. The fields are disabled afterwards, whatever the box's own handler
        // did.
        ui.checkBox_IF_Wdsame->setChecked(false);
        ui.lineEdit_lw1->setEnabled(true);
        ui.lineEdit_lw2->setEnabled(true);
        ui.checkBox_IF_lwsame->setEnabled(true);
        ui.lineEdit_Wd1->setDisabled(true);
        ui.lineEdit_Wd2->setDisabled(true);
        ui.checkBox_IF_Wdsame->setDisabled(true);
    } else {
        // The mirror case: a ticked lw copy box would let the derived lw1 overwrite the lw2 that
        // comes from Wd2.
        ui.checkBox_IF_lwsame->setChecked(false);
        ui.lineEdit_Wd1->setEnabled(true);
        ui.lineEdit_Wd2->setEnabled(true);
        ui.checkBox_IF_Wdsame->setEnabled(true);
        ui.lineEdit_lw1->setDisabled(true);
        ui.lineEdit_lw2->setDisabled(true);
        ui.checkBox_IF_lwsame->setDisabled(true);
    }
}

void comboBox_syplx_on_textchanged(Tab1Form &ui)
{
    // Unticking emits toggled, but checkBox_IF_jky_toggled ignores it for any type other than
    // "平形", so the picture loaded here is not replaced.
    if (ui.comboBox_syplx->currentText() == QStringLiteral("凹形")) {
        ui.checkBox_IF_jky->setChecked(false);
        ui.checkBox_IF_jky->setDisabled(true);
        load_svg(ui.label_jygsvg, PicManager::taban_jyg3);
    } else {
        ui.checkBox_IF_jky->setEnabled(true);
        ui.checkBox_IF_jky->setChecked(true);
        // Loaded explicitly because setChecked(true) emits nothing when the box was already
        // ticked, and the picture of the other pan type would stay.
        load_svg(ui.label_jygsvg, PicManager::taban_jyg2);
    }
}

void checkBox_IF_jky_toggled(Tab1Form &ui)
{
    // The box chooses between two pictures for the flat type alone; for other types
    // comboBox_syplx_on_textchanged has set the picture.
    if (ui.comboBox_syplx->currentText() != QStringLiteral("平形"))
        return;
    load_svg(ui.label_jygsvg,
             ui.checkBox_IF_jky->isChecked() ? PicManager::taban_jyg2 : PicManager::taban_jyg1);
}

void checkBox_IF_no_tbcc_toggled(Tab1Form &ui)
{
    // Disabling the groups keeps their contents, so the sizes return when the box is unticked. The
    // check does not look at the greyed state; it learns of the choice through no_tray_sizes.
    const bool off = ui.checkBox_IF_no_tbcc->isChecked();
    ui.groupBox_tblx->setDisabled(off);
    ui.groupBox_ylzzcc->setDisabled(off);
}

void checkBox_IF_Wdsame_toggled(Tab1Form &ui)
{
    // While lw is the base, Wd2 is derived and disabled; without this return, unticking the box
    // from code would enable it for typing.
    if (!ui.radioButton_base_wd->isChecked())
        return;
    if (ui.checkBox_IF_Wdsame->isChecked()) {
        // Writing Wd2 also runs its own handler, so lw2 is derived again without a call here.
        // Unticking leaves the copied value in the field.
        ui.lineEdit_Wd2->setText(ui.lineEdit_Wd1->text());
        ui.lineEdit_Wd2->setDisabled(true);
    } else {
        ui.lineEdit_Wd2->setEnabled(true);
    }
}

void checkBox_IF_lwsame_toggled(Tab1Form &ui)
{
    // The same guard as for Wd, with the bases exchanged.
    if (!ui.radioButton_base_lw->isChecked())
        return;
    if (ui.checkBox_IF_lwsame->isChecked()) {
        ui.lineEdit_lw2->setText(ui.lineEdit_lw1->text());
        ui.lineEdit_lw2->setDisabled(true);
    } else {
        ui.lineEdit_lw2->setEnabled(true);
    }
}

namespace {
// Steps 2 to 4 of a typed chord field: derive the other quantity of the same section.
void derive_lw(Tab1Form &ui, QLineEdit *wd, QLineEdit *lw)
{
    // This test keeps the two derive functions from calling each other in a loop: writing lw runs
    // the lw handler, whose derive_wd returns because its own base button is not checked.
    if (!ui.radioButton_base_wd->isChecked())
        return;
    // While the typed text is no number, the derived field is emptied, so no result of an earlier
    // entry remains beside it.
    if (!is_number(wd->text())) {
        lw->setText(QString());
        return;
    }
    lw->setText(chord_lw_text(diameter(ui), wd->text()));
}

void derive_wd(Tab1Form &ui, QLineEdit *lw, QLineEdit *wd)
{
    // Counterpart of the test in derive_lw: Wd is written only while lw is the typed side.
    if (!ui.radioButton_base_lw->isChecked())
        return;
    if (!is_number(lw->text())) {
        wd->setText(QString());
        return;
    }
    wd->setText(chord_wd_text(diameter(ui), lw->text()));
}
}  // namespace

void lineEdit_Wd1_textChanged(Tab1Form &ui)
{
    // The copy goes first and runs Wd2's handler, which derives lw2; the call below then derives
    // lw1. Both sections therefore follow a single edit of Wd1.
    if (ui.checkBox_IF_Wdsame->isChecked())
        ui.lineEdit_Wd2->setText(ui.lineEdit_Wd1->text());
    derive_lw(ui, ui.lineEdit_Wd1, ui.lineEdit_lw1);
}

void lineEdit_Wd2_textChanged(Tab1Form &ui) { derive_lw(ui, ui.lineEdit_Wd2, ui.lineEdit_lw2); }

void lineEdit_lw1_textChanged(Tab1Form &ui)
{
    // As for Wd1: the copied lw2 derives Wd2 through its own handler before Wd1 is derived here.
    if (ui.checkBox_IF_lwsame->isChecked())
        ui.lineEdit_lw2->setText(ui.lineEdit_lw1->text());
    derive_wd(ui, ui.lineEdit_lw1, ui.lineEdit_Wd1);
}

void lineEdit_lw2_textChanged(Tab1Form &ui) { derive_wd(ui, ui.lineEdit_lw2, ui.lineEdit_Wd2); }

void checkBox_IF_no_th_toggled(Tab1Form &ui)
{
    // The thicknesses stay in the disabled group; the check is told to leave them out through
    // no_wall_thickness.
    ui.groupBox_6->setDisabled(ui.checkBox_IF_no_th->isChecked());
}

void checkBox_IF_Thsame_toggled(Tab1Form &ui)
{
    const std::array<QLineEdit *, 3> copies = {ui.lineEdit_head_th1, ui.lineEdit_head_th2,
                                               ui.lineEdit_skirt_th};
    // The copies are locked so that they cannot drift from the cylinder value;
    // lineEdit_cylinder_th_changed keeps them equal while the box stays ticked. Unticking only
    // unlocks them and keeps the copied texts.
    if (ui.checkBox_IF_Thsame->isChecked()) {
        for (QLineEdit *e : copies)
            e->setDisabled(true);
        for (QLineEdit *e : copies)
            e->setText(ui.lineEdit_cylinder_th->text());
    } else {
        for (QLineEdit *e : copies)
            e->setEnabled(true);
    }
}

void lineEdit_cylinder_th_changed(Tab1Form &ui)
{
    if (!ui.checkBox_IF_Thsame->isChecked())
        return;
    for (QLineEdit *e : {ui.lineEdit_head_th1, ui.lineEdit_head_th2, ui.lineEdit_skirt_th})
        e->setText(ui.lineEdit_cylinder_th->text());
}

// ------------------------------------------------------------------ nozzle rows

void setup_DN_updaters(Tab1Form &ui)
{
    for (const NozzleRow &r : ui.nozzle_rows()) {
        // activated is emitted for a choice by the user, not for a change made in code. A DN list
        // refilled after a PN change therefore leaves the outside diameter and wall in place,
        // including values typed by hand. The lambda holds a copy of the row's pointers, as the
        // array from nozzle_rows() is gone after the loop.
        QObject::connect(r.dn, &QComboBox::activated, r.dn, [r] {
            vm::guarded([&] { update_tube(r.dn, r.outside, r.wall); }, log_handler_failure);
        });
    }
}

void setup_PN_updaters(Tab1Form &ui)
{
    for (const NozzleRow &r : ui.nozzle_rows()) {
        // Follows changes made in code as well as by the user, because update_pn alters the PN
        // list itself and the DN list has to follow that too.
        QObject::connect(r.pn, &QComboBox::currentTextChanged, r.pn, [r] {
            vm::guarded([&] { update_dn(r.pn, r.fllx, r.dn); }, log_handler_failure);
        });
    }
}

void setup_fllx_pn_updaters(Tab1Form &ui)
{
    for (const NozzleRow &r : ui.nozzle_rows()) {
        // The face depends on flange type and PN together, so both signals lead to update_mfmlx.
        // Slots of one signal run in the order they were connected: a new flange type first
        // refills the faces with the old PN, then adjusts the PN list, and a PN that changes on
        // the way refills the faces again.
        QObject::connect(r.fllx, &QComboBox::currentTextChanged, r.fllx, [r] {
            vm::guarded([&] { update_mfmlx(r.fllx, r.pn, r.mfmlx); }, log_handler_failure);
        });
        QObject::connect(r.pn, &QComboBox::currentTextChanged, r.pn, [r] {
            vm::guarded([&] { update_mfmlx(r.fllx, r.pn, r.mfmlx); }, log_handler_failure);
        });
        QObject::connect(r.fllx, &QComboBox::currentTextChanged, r.fllx, [r] {
            vm::guarded([&] { update_pn(r.fllx, r.pn); }, log_handler_failure);
        });
    }
}

void update_mfmlx(QComboBox *fllx_combo, QComboBox *pn_combo, QComboBox *mfmlx_combo)
{
    const QString fllx = fllx_combo->currentText();
    // The full face list needs "SO" and a PN above 6: SO with 10 gets it, SO with 6 and any other
    // type get the short one. The order of the test matters too, as for "PL" the PN text is not
    // parsed, and it is empty for a moment while update_pn refills that box.
    const bool full = fllx == QLatin1String("SO") && to_float(pn_combo->currentText()) > 6;
    refill(mfmlx_combo, full ? full_face_list() : short_face_list());
}

void update_pn(QComboBox *fllx_combo, QComboBox *pn_combo)
{
    const QString fllx = fllx_combo->currentText();
    // "PL" restores the complete list, including an entry removed earlier. The refill passes
    // through an empty box, so the PN slots run and the DN list is rebuilt even if the same PN
    // ends up shown.
    if (fllx == QLatin1String("PL")) {
        refill(pn_combo, pn_list());
    } else if (fllx == QLatin1String("SO")) {
        // "SO" has no 2.5 entry, so just that item is taken out and the remaining choice is kept.
        // The lookup gives -1 once it is gone, which makes a repeated call harmless to the list.
        // If 2.5 was shown, its removal selects another PN and the PN slots follow.
        const int idx = pn_combo->findText(QStringLiteral("2.5"));
        if (idx >= 0)
            pn_combo->removeItem(idx);
    }
}

void update_dn(QComboBox *pn_combo, QComboBox *fllx_combo, QComboBox *dn_combo)
{
    // Both keys are needed because the DN range depends on flange type and PN. The DN shown stays
    // if the new list still holds it.
    refill(dn_combo, dn_list(fllx_combo->currentText(), pn_combo->currentText()));
}

void update_tube(QComboBox *dn_combo, QLineEdit *tube_do_line_edit, QLineEdit *tube_th_line_edit)
{
    const QString dn = dn_combo->currentText();
    // A text that is no number, or a DN without a pipe row, leaves both fields as they are, so
    // values typed by hand are not wiped.
    if (!is_number(dn))
        return;
    const PipeSize *row = pipe_size(to_float(dn));
    if (!row)
        return;
    tube_do_line_edit->setText(row->outside_diameter);
    tube_th_line_edit->setText(row->wall_thickness);
}

// ------------------------------------------------------------------ davit

void update_dz_s(Tab1Form &ui)
{
    // The reaches belong to the chosen W, so the old list is dropped whole and its first entry
    // becomes current. A caller that wants a particular reach must set it after this has run.
    ui.comboBox_DZ_S->clear();
    ui.comboBox_DZ_S->addItems(davit_reach_list(ui.comboBox_DZ_W->currentText()));
}

void combobox_dz_w_on_textchanged(Tab1Form &ui) { update_dz_s(ui); }

void update_david(Tab1Form &ui)
{
    const long long D = to_int(ui.comboBox_D->currentText());
    if (!ui.checkBox_IF_autoDZ->isChecked())
        return;
    const DavitChoice c = auto_davit(int(D));
    // The change of W runs combobox_dz_w_on_textchanged within this call. If W stays the same, no
    // signal comes and the list already fits.
    ui.comboBox_DZ_W->setCurrentText(int_text(c.W));
    // After W: a new W has refilled the reach list, and S is picked in the new list.
    ui.comboBox_DZ_S->setCurrentText(int_text(c.S));
}

void checkbox_if_nodz_on_clicked(Tab1Form &ui, bool checked)
{
    if (checked) {
        // Unticking must come before the disabling loop: it emits toggled, and
        // checkbox_if_autodz_on_toggled then enables the three davit boxes. In the reverse order
        // they would end up enabled although no davit is wanted.
        ui.checkBox_IF_autoDZ->setChecked(false);
        for (QWidget *w : std::initializer_list<QWidget *>{
                 ui.checkBox_IF_autoDZ, ui.comboBox_DZ_useT, ui.comboBox_DZ_W, ui.comboBox_DZ_S,
                 ui.comboBox_29, ui.comboBox_30})
            w->setDisabled(true);
    } else {
        // The unit boxes come back with the group; they only show "kg" and "mm".
        ui.comboBox_29->setEnabled(true);
        ui.comboBox_30->setEnabled(true);
        ui.checkBox_IF_autoDZ->setEnabled(true);
        // The three davit boxes are not enabled here because ticking the automatic choice disables
        // them again and fills them through update_david.
        ui.checkBox_IF_autoDZ->setChecked(true);
    }
}

void checkbox_if_autodz_on_toggled(Tab1Form &ui, bool checked)
{
    // The automatic choice and manual entry exclude each other. Unticking keeps the last automatic
    // values as a starting point.
    for (QWidget *w :
         std::initializer_list<QWidget *>{ui.comboBox_DZ_useT, ui.comboBox_DZ_W, ui.comboBox_DZ_S})
        w->setDisabled(checked);
    if (checked)
        update_david(ui);
}

// ------------------------------------------------------------------ input check

CheckInput read_check_input(Tab1Form &ui)
{
    // Takes a snapshot of the raw texts, without parsing, so that unreadable input reaches
    // run_checks as typed and can be reported there.
    CheckInput in;
    in.HT1 = ui.lineEdit_HT_1->text();
    in.HT2 = ui.lineEdit_HT_2->text();
    in.HD = ui.lineEdit_HD->text();
    in.HB = ui.lineEdit_HB->text();
    in.H2 = ui.lineEdit_H2->text();
    in.h1 = ui.lineEdit_h1->text();
    in.manholes = ui.lineEdit_RK_FBU->text();
    in.D = ui.comboBox_D->currentText();
    in.DR = ui.comboBox_DR->currentText();
    in.HR = ui.comboBox_HR->currentText();
    in.HF = ui.comboBox_HF->currentText();
    in.NP = ui.spinBox_NP->value();
    in.NF = ui.spinBox_NF->value();
    in.NR = ui.spinBox_NR->value();
    in.manway = ui.radioButton_manhole->isChecked();
    const auto rows = ui.nozzle_rows();
    // The index is the nozzle number less one: 0 is N1 and 4 is N5, in the order of nozzle_rows().
    for (int n = 0; n < 5; ++n) {
        in.DO[n] = rows[n].outside->text();
        in.Th[n] = rows[n].wall->text();
        in.DN[n] = rows[n].dn->currentText();
        in.flange_type[n] = rows[n].fllx->currentText();
        in.PN[n] = rows[n].pn->currentText();
        in.face[n] = rows[n].mfmlx->currentText();
    }
    in.pan_type = ui.comboBox_syplx->currentText();
    in.inlet_weir = ui.checkBox_IF_jky->isChecked();
    in.H1 = ui.lineEdit_H1->text();
    in.anchor_bolt_spec = ui.comboBox_anchor_bolt_spec->currentText();
    in.no_tray_sizes = ui.checkBox_IF_no_tbcc->isChecked();
    in.Wd1 = ui.lineEdit_Wd1->text();
    in.Wd2 = ui.lineEdit_Wd2->text();
    in.lw1 = ui.lineEdit_lw1->text();
    in.lw2 = ui.lineEdit_lw2->text();
    in.hw1 = ui.lineEdit_hw1->text();
    in.hw2 = ui.lineEdit_hw2->text();
    in.h01 = ui.lineEdit_h01->text();
    in.h02 = ui.lineEdit_h02->text();
    // The crossed names are intended: with Wd as the typed base, lw is the derived quantity, and
    // the other way round.
    in.lw_derived = ui.radioButton_base_wd->isChecked();
    in.wd_derived = ui.radioButton_base_lw->isChecked();
    in.no_wall_thickness = ui.checkBox_IF_no_th->isChecked();
    in.cylinder_th = ui.lineEdit_cylinder_th->text();
    in.head_th1 = ui.lineEdit_head_th1->text();
    in.head_th2 = ui.lineEdit_head_th2->text();
    in.skirt_th = ui.lineEdit_skirt_th->text();
    return in;
}

namespace {

// How long the check waits for the sheet's trial drawings before it lets them run on and
// says so: the window answers within this.
constexpr int kSheetPatienceMs = 100;

const QString kSheetTrialLine =
    QStringLiteral("\n......⏳正在按所选图幅试画工艺条件图，请稍候......");

// The check's continuation, with the sheet choice it reported (none when the form did not
// get that far, or the template or the form cannot be read: the drawing then reports what
// went wrong).
using CheckDone = std::function<void(const std::optional<SheetChoice> &)>;

// The check's report on the board, the page icons and the outcome, with the sheet rule's:
// a refusal as the problem of the sheet page, texts left to place by hand as its warning.
void report(Tab1Form &ui, CheckResult result, const std::optional<SheetChoice> &sheet)
{
    // The sheet's refusal counts only if the input itself passed. It is added before the outcome
    // and the body are read, so it turns is_data_right false and its tag marks the sheet page
    // below. result is this function's own copy, so the caller's stays unchanged.
    if (result.ok() && sheet && sheet->refusal)
        result.problems.add(QStringLiteral("【绘图设置】") + *sheet->refusal);
    ui.is_data_right = result.ok();
    const QString body = result.body();
    const QString warning = ui.is_data_right && sheet && !sheet->by_hand.empty()
                                ? kByHandCheckHead + by_hand_warning(sheet->by_hand) + u'\n'
                                : QString();

    // A page's state is read from the report text: a problem carries its page's tag in the body,
    // so a changed tag there would leave the page marked as right.
    const auto page = [&body](const char *tag) {
        return body.contains(QString::fromUtf8(tag)) ? PicManager::setup_err
                                                     : PicManager::setup_right;
    };
    set_page_icon(ui, 0, page("【主要尺寸】"));
    QString nozzles = PicManager::setup_right;
    // A problem outranks the reminder that the nozzle diameters are still defaults; the reminder
    // alone marks the page as changed, not as wrong.
    if (body.contains(QStringLiteral("【主要接管】")))
        nozzles = PicManager::setup_err;
    else if (result.prompt.contains(
                 QStringLiteral("提示：【主要接管】接管的公称直径均为默认值,请确认")))
        nozzles = PicManager::setup_changed;
    set_page_icon(ui, 1, nozzles);
    set_page_icon(ui, 2, page("【塔板尺寸】"));
    set_page_icon(ui, 3, PicManager::setup_right);
    set_page_icon(ui, 4, page("【壁厚设计】"));
    // The warning is non-empty only after a passed check, so it cannot cover an error mark.
    set_page_icon(ui, 5, warning.isEmpty() ? page("【绘图设置】") : PicManager::setup_changed);

    // Replaces the whole board, unlike append_board, so results of an earlier check do not remain
    // above this one.
    ui.plainTextEdit_messageboard->setPlainText(
        time_prefix() + QStringLiteral("\nℹ️数据检查完成,结果如下：\n") + body +
        warning + result.prompt);
}

// Declared ahead because the two functions call each other: check_then starts a trial through
// choose_then, which runs the check again after a long one.
void check_then(Tab1Form &ui, const CheckDone &done);

// The sheet rule's choice on a thread of its own. Waited for a moment; a choice that takes
// longer is reported when it ends: the board says that it tries meanwhile, the panel waits
// (and comes back as it was), and the check runs again then (the form may have changed),
// taking the choice from the memo.
void choose_then(Tab1Form &ui, const QByteArray &tmpl, const Tab1Params &p, const CheckDone &done)
{
    auto *t = new SheetChoiceThread(tmpl, p);
    // The slot may run after the thread object is gone; the QPointer is null then, where the raw
    // pointer would dangle.
    const QPointer<SheetChoiceThread> thread(t);
    // The choice can arrive by the wait below or by the signal, and must be used once. The flag is
    // shared because the slot can outlive this call.
    const auto taken = std::make_shared<bool>(false);
    // Read before the panel is locked below, so the slot can restore what it found: a draw click
    // arrives here already locked and stays so, a plain check gets its buttons back.
    const bool locked = !ui.pushButton_draw->isEnabled();
    // The context widget puts the slot on the GUI thread, so it cannot run during the wait. A
    // signal sent in that time is delivered later, finds the flag set and does nothing. Connecting
    // before the start ensures that no signal is missed.
    QObject::connect(t, &SheetChoiceThread::chosen, ui.centralwidget,
                     [&ui, thread, taken, locked, done] {
                         if (*taken || !thread)
                             return;
                         *taken = true;
                         vm::guarded(
                             [&] {
                                 // Kept under the template and parameters the thread worked on,
                                 // not those the form shows now. A failed choice is kept as an
                                 // empty one; otherwise the check below would not find it and
                                 // would start the same trial again, without end.
                                 ui.sheet_memo->keep(thread->template_dxf, thread->params,
                                                     thread->choice().value_or(SheetChoice{}));
                                 set_control_ifdisabled(ui, locked ? 2 : 0);
                                 check_then(ui, done);
                             },
                             log_handler_failure);
                     });
    vm::jobs::start(t);
    // Blocks the window for at most kSheetPatienceMs. When the thread ends in time, the report
    // follows within the same click and the board shows no interim line.
    if (t->wait(QDeadlineTimer(kSheetPatienceMs))) {
        *taken = true;
        const std::optional<SheetChoice> c = t->choice();
        ui.sheet_memo->keep(tmpl, p, c.value_or(SheetChoice{}));
        done(c);
        return;
    }
    // Not yet decided: the earlier outcome must not pass for the current form while the trial
    // runs. done is not called on this path; the slot hands it to the repeated check.
    ui.is_data_right = false;
    set_control_ifdisabled(ui, 2);
    ui.plainTextEdit_messageboard->setPlainText(time_prefix() + kSheetTrialLine);
}

void check_then(Tab1Form &ui, const CheckDone &done)
{
    const CheckResult result = run_checks(read_check_input(ui));
    // Holds the result by value because it may run after this function has returned. The report
    // comes before done, as the draw continuation reads the is_data_right set there. A plain check
    // passes an empty function, and calling that would throw, hence the test.
    const CheckDone finish = [&ui, result, done](const std::optional<SheetChoice> &sheet) {
        report(ui, result, sheet);
        if (done)
            done(sheet);
    };
    // Parameters are read and a sheet tried only for input that passed, since the trial drawings
    // need complete values.
    if (!result.ok())
        return finish(std::nullopt);
    QByteArray tmpl;
    Tab1Params p;
    try {
        tmpl = condition_template();
        p = read_tab1_params(ui);
    } catch (...) {
        return finish(std::nullopt);
    }
    // The memo answers for the same template and parameters only. An unchanged form is thus
    // reported without a new trial, and any edit that alters the parameters leads to one.
    if (const std::optional<SheetChoice> kept = ui.sheet_memo->known(tmpl, p))
        return finish(kept);
    choose_then(ui, tmpl, p, finish);
}

}  // namespace

void check_data(Tab1Form &ui) { check_then(ui, {}); }

// ------------------------------------------------------------------ draw preflight

void check_before_draw(Tab1Form &ui, const std::function<void(bool)> &then)
{
    // is_data_right is read inside the continuation, after the report has set it; read outside, it
    // could still hold the outcome of an earlier check. then is called with false as well, which
    // lets the caller unlock the panel.
    check_then(ui, [&ui, then](const std::optional<SheetChoice> &sheet) {
        const bool go = ui.job.check_before_draw(ui.is_data_right,
                                                 sheet ? by_hand_line(sheet->by_hand) : QString());
        then(go);
    });
}

void choose_savepath(Tab1Form &ui) { ui.job.choose_savepath(); }

}  // namespace vm::tab1
