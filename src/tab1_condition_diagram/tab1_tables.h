#pragma once
// Constant lists of the tab-1 form: nozzle flange choices and the davit series used by the
// automatic davit choice.
#include <QString>
#include <QStringList>
#include <vector>

namespace vm::tab1 {

// Nominal pressures, in list order.
const QStringList &pn_list();
// "FF", "RF".
const QStringList &short_face_list();
// The eight faces of a hubbed slip-on flange above PN 6.
const QStringList &full_face_list();
// The 29 nominal diameters "10" ... "2000".
const QStringList &dn_series();
// Last nominal diameter the flange table holds for a flange type and PN text; "2000" for
// any pair it does not know (an empty PN among them).
QString dn_limit(const QString &flange_type, const QString &pn);
// The DN series up to and including dn_limit().
QStringList dn_list(const QString &flange_type, const QString &pn);

// One davit of the series: lifting mass W (kg), reach S (mm), and e (mm), the distance from
// the shell's outer face to the davit axis.
struct DavitRow {
    QString key;  // "常温吊柱W=500 S=800"
    int W;
    int S;
    int e;
};
// The 40 davits in table order.
const std::vector<DavitRow> &davit_table();
// Reach texts offered for a lifting mass: the 500 kg list for "500", else the 1000 kg list.
QStringList davit_reach_list(const QString &lifting_mass);

}  // namespace vm::tab1
