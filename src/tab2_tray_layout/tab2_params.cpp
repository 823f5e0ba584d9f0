/*
 * Turns the form's texts into one self-contained value set for the worker. The tray fields are
 * converted first, then the hole fields fill a record for each arrangement, keyed by its text, and
 * the chosen arrangement is stored beside them. A text that fails to convert ends the read by
 * exception, so no partial set is returned.
 */
#include "tab2_tray_layout/tab2_params.h"

#include <QComboBox>
#include <QLineEdit>

#include "core/textnum.h"
#include "tab2_tray_layout/tab2_form.h"
#include "tab2_tray_layout/tab2_holes.h"

namespace vm::tab2 {

// For example "整块式" gives 1 and "3" gives 3.
int piece_count(const QString &pieces) { return pieces == kOnePiece ? 1 : int(vm::to_int(pieces)); }

TrayDrawParams read_tab2_params(const Tab2Form &ui)
{
    TrayDrawParams p;
    p.taban.D = vm::to_float(ui.tb_comboBox_D->currentText());
    p.taban.Wc = vm::to_float(ui.tb_lineEdit_Wc->text());
    p.taban.Wd = vm::to_float(ui.tb_lineEdit_Wd->text());
    p.taban.Ws1 = vm::to_float(ui.tb_lineEdit_yly_frt_Ws->text());
    p.taban.Ws2 = vm::to_float(ui.tb_lineEdit_jky_behd_Ws->text());
    p.taban.taban_kuaishu = piece_count(ui.tb_comboBox_taban_fenkuai->currentText());

    // Hole fields: an empty text stands for 0, anything else must be a number.
    const auto hole = [](const QString &s) { return s.isEmpty() ? 0.0 : vm::to_float(s); };
    p.holes.arrangement = ui.tb_comboBox_hole_layout->currentText();
    const QString cat = ui.tb_comboBox_yxckp_ab->currentText();
    for (const QString &name : {kLayoutStaggered, kLayoutInLine}) {
        HoleRecord r;
        r.hole_space = hole(ui.tb_lineEdit_hole_dstnce->text());
        r.hole_diameter = hole(ui.tb_lineEdit_hole_d0->text());
        r.hole_cat = cat;
        p.holes.records.insert(name, r);
    }
    // Filled whichever arrangement is chosen, so a non-numeric t' or h' stops the read even under
    // an equilateral one; hole_space stays 0 here.
    HoleRecord iso;
    iso.hole_diameter = hole(ui.tb_lineEdit_hole_d0->text());
    iso.row_space = hole(ui.tb_lineEdit_dysjx_di->text());
    iso.col_space = hole(ui.tb_lineEdit_dysjx_h->text());
    iso.hole_cat = cat;
    p.holes.records.insert(kLayoutIsosceles, iso);

    p.sheetsize = ui.tb_comboBox_sheetsize->currentText();
    p.center = {0, 0, 0};
    return p;
}

}  // namespace vm::tab2
