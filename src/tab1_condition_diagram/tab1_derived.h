#pragma once
// The values the tab-1 form derives while the user types, free of widgets: the standard
// head, the automatic manhole trays, the total height, the downcomer chord relation and the
// davit choice; and the reading of the manhole list that the check and the parameter set share.
// The form handlers read the widgets and call these.
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace vm::tab1 {

inline const QString kIncomplete = QStringLiteral("输入不完整");
inline const QString kNoRealRoot = QStringLiteral("无实数解");

// Items of a manhole list: "," and "，" stripped at both ends, "，" read as ",", split at
// every ","; items are not trimmed, adjacent commas give an empty item, "" gives one item "".
QStringList manhole_items(const QString &text);
// The list text with every "," and "，" removed.
QString without_commas(const QString &text);
// The check's number test of a manhole list: the text without its commas reads as a number,
// or as a whole number of any length (the joined digits of a long list pass the double
// range, which is no fault of the list).
bool manhole_list_is_number(const QString &text);

// Standard 2:1 elliptical head for a column diameter: straight flange h1 and total depth H1.
struct HeadSize {
    int h1;
    int H1;
};
HeadSize standard_head(int D);

// Trays that carry a main manhole when they are placed automatically, ascending.
std::vector<int> cal_manhole_trays(int NP, int NF);
// The list as the form shows it: "2,10,18".
QString tray_list_text(const std::vector<int> &trays);

// Everything the total height is made of, as the form holds it.
struct TotalHeightInput {
    QString HT1, HT2, HD, HB, H2, H1, h1;
    QString manholes;
    int NP = 0, NF = 0, NR = 0;
    QString HF, HR;  // combo texts
};
// The total column height as text, or kIncomplete. Throws vm::CalcError when an item passes
// the completeness test but is no whole number (the display then keeps its old text).
QString cal_total_h(const TotalHeightInput &in);

// A typed length in plain decimal notation (ASCII digits, no leading zero on a whole
// number, blanks or tabs around): its value; no value for any other text, including texts
// that is_number accepts.
std::optional<double> plain_decimal(const QString &text);
// Weir length from downcomer width, and downcomer width from weir length, for a segmental
// downcomer in a column of diameter D: the value rounded to three decimals as text, or
// kNoRealRoot. The typed text must have passed is_number; throws vm::CalcError when it is
// not plain decimal notation or its square overflows (the derived field keeps its text).
QString chord_lw_text(double D, const QString &Wd);
QString chord_wd_text(double D, const QString &lw);

// Automatic davit for a column diameter: lifting mass W and reach S.
struct DavitChoice {
    int W;
    int S;
};
DavitChoice auto_davit(int D);

}  // namespace vm::tab1
