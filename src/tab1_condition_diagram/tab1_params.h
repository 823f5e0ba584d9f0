#pragma once
// The drawing parameter set of tab 1: everything the condition diagram needs of the form,
// read once when a drawing starts and handed to the drawing worker by value. Nothing of
// the drawing looks at the form again.
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

#include "core/textnum.h"
#include "tab1_condition_diagram/tab1_fittings.h"

namespace vm::tab1 {

class Tab1Form;

// The five main nozzles: N1 bottom outlet, N2 feed, N3 reflux, N4 top vapour outlet,
// N5 bottom vapour inlet.
struct MainNozzles {
    FlangedNozzle N1, N2, N3, N4, N5;
    std::array<const FlangedNozzle *, 5> all() const { return {&N1, &N2, &N3, &N4, &N5}; }
    bool operator==(const MainNozzles &) const = default;
};

// Tray sizes; suffix 1 the rectifying section (above the feed tray), 2 the stripping one.
struct TraySizes {
    bool IF_no_tbcc = false;
    QString yiliushu;
    bool base_wd = true, base_lw = false;
    QString jyglx, syplx;
    bool IF_jky = false;
    double Wd1 = 0, Wd2 = 0, lw1 = 0, lw2 = 0, hw1 = 0, hw2 = 0, h01 = 0, h02 = 0;

    // An entry by its stem ("Wd", "lw", "hw", "h0") and section key ("1", "2"); throws on
    // any other key, as the tray drawing must not go on with a made-up size.
    double size(const QString &stem, const QString &section) const
    {
        const bool first = section == u"1", second = section == u"2";
        if (first || second) {
            if (stem == u"Wd")
                return first ? Wd1 : Wd2;
            if (stem == u"lw")
                return first ? lw1 : lw2;
            if (stem == u"hw")
                return first ? hw1 : hw2;
            if (stem == u"h0")
                return first ? h01 : h02;
        }
        throw CalcError(CalcError::Kind::Index,
                        ("no tray size '" + stem + section + "'").toStdString());
    }
    bool operator==(const TraySizes &) const = default;
};

struct Tab1Params {
    double D = 0, HT1 = 0, HT2 = 0, HD = 0, HW = 0;
    int NP = 0, SR = 0;
    double HF = 0;
    int N_FEED = 0;
    double HR = 0, R_RENKONG = 0, Ha = 0, H1 = 0, h1 = 0;
    QStringList N_RENKONG;  // tray numbers of the openings as typed
    bool is_manhole_checked = true;
    MainNozzles main_tube_flange;
    bool checkBox_IF_noDZ_isChecked = false;
    DavitSize david_size;
    QString sheet_size, anchor_bolt_spec;
    std::optional<TraySizes> tbcc;        // empty: the trays are drawn from the template blocks
    std::optional<WallThicknesses> bhsj;  // empty: the walls are drawn without thickness
    // The same set: the same drawing (a NaN, which no check lets through, is never the same).
    bool operator==(const Tab1Params &) const = default;
};

// Reads the form in the order of the set. A numeric text that does not convert, or a davit
// the davit table lacks, throws before anything is returned; a ticked "no tray sizes" or
// "no wall thicknesses" box leaves those texts unread. The only reader of the form for the
// drawing: the worker and the drawing see the set alone.
Tab1Params read_tab1_params(const Tab1Form &ui);

// The davit table's row for the davit the form names (its lifting mass and reach boxes),
// a copy of its own.
DavitSize get_david_size(const Tab1Form &ui);

}  // namespace vm::tab1
