/*
 * Supplies the fixed choice lists of the form and derives two of them from other tables. Each list
 * is a function-local static, built on first call and handed out by reference, so callers share
 * one copy for the life of the program. The nozzle path runs from flange type and PN through
 * dn_limit() to dn_list(), which cuts the shared DN series at that limit.
 */
#include "tab1_condition_diagram/tab1_tables.h"

#include "tab1_condition_diagram/tab1_davit_table.h"
#include "tab1_condition_diagram/tab1_flange_table.h"
#include "core/textnum.h"

namespace vm::tab1 {

const QStringList &pn_list()
{
    static const QStringList l = {"2.5", "6", "10", "16", "25"};
    return l;
}

const QStringList &short_face_list()
{
    static const QStringList l = {"FF", "RF"};
    return l;
}

const QStringList &full_face_list()
{
    static const QStringList l = {"FF",    "RF",    "MF(M)",   "MF(F)",
                                  "TG(T)", "TG(G)", "OSG(OS)", "OSG(OG)"};
    return l;
}

const QStringList &dn_series()
{
    static const QStringList l = {"10",   "15",   "20",   "25",   "32",  "40",  "50",  "65",
                                  "80",   "100",  "125",  "150",  "200", "250", "300", "350",
                                  "400",  "450",  "500",  "600",  "700", "800", "900", "1000",
                                  "1200", "1400", "1600", "1800", "2000"};
    return l;
}

QString dn_limit(const QString &flange_type, const QString &pn)
{
    const std::vector<double> dns = falan_PN_db().dns(flange_type, pn);
    // back() is the greatest DN only while the flange table keeps its diameters in ascending
    // order.
    return dns.empty() ? QStringLiteral("2000") : int_text((long long)dns.back());
}

QStringList dn_list(const QString &flange_type, const QString &pn)
{
    const QStringList &all = dn_series();
    // A limit of "600" sits at index 19, so the first 20 entries are returned. A limit missing
    // from the series gives index -1 and therefore an empty list.
    return all.mid(0, all.indexOf(dn_limit(flange_type, pn)) + 1);
}

namespace {
const QList<int> kReach500 = {800,  900,  1000, 1100, 1200, 1300, 1400, 1500, 1600,
                              1800, 2000, 2200, 2400, 2600, 2800, 3000, 3200, 3400,
                              3600, 3800, 4000, 4200, 4400, 4600, 4800, 5000};
const QList<int> kReach1000 = {1000, 1100, 1200, 1300, 1400, 1500, 1600,
                               1800, 2000, 2200, 2400, 2600, 2800, 3000};

QStringList texts(const QList<int> &values)
{
    QStringList l;
    for (int v : values)
        l << int_text(v);
    return l;
}
}  // namespace

const std::vector<DavitRow> &davit_table()
{
    static const std::vector<DavitRow> rows = [] {
        std::vector<DavitRow> r;
        // The int casts drop any fraction of the source values.
        for (const DavitEntry &d : david_sta_size())
            r.push_back({d.first, int(d.second.W), int(d.second.S), int(d.second.e)});
        return r;
    }();
    return rows;
}

QStringList davit_reach_list(const QString &lifting_mass)
{
    static const QStringList l500 = texts(kReach500), l1000 = texts(kReach1000);
    return lifting_mass == QLatin1String("500") ? l500 : l1000;
}

}  // namespace vm::tab1
