#pragma once
// The flange dimension table every nozzle flange is drawn from: flange type ("PL" plate
// flange, "SO" hubbed slip-on flange) → PN text → DN → one row of millimetres.
#include <QString>
#include <QStringList>
#include <array>
#include <utility>
#include <vector>

namespace vm::tab1 {

// One flange row, read by position. "PL" rows hold four fields (D, C, d, f1), "SO" rows
// eleven (D, C, d, f1, H, N, r, f2, X, f4, Z).
class FlangeRow {
public:
    FlangeRow() = default;
    template <size_t N> explicit FlangeRow(const std::array<double, N> &v) : m_n(int(N))
    {
        static_assert(N <= 11);
        for (size_t i = 0; i < N; ++i)
            m_v[i] = v[i];
    }
    int size() const { return m_n; }
    // Fails with CalcError past the row's end.
    double at(int field) const;

private:
    std::array<double, 11> m_v{};
    int m_n = 0;
};

class FlangeTable {
public:
    struct PnRows {
        QString pn;
        std::vector<std::pair<double, FlangeRow>> rows;  // by ascending DN
    };
    struct TypeRows {
        QString type;
        std::vector<PnRows> pns;  // in table order
    };

    // The row of a flange type and PN (exact texts) and a DN matched by numeric value
    // (10 finds 10.0, 100.5 finds nothing). No nearest match: a missing key fails with
    // CalcError "法兰尺寸表中没有该法兰: SO PN2.5 DN100.0".
    const FlangeRow &row(const QString &type, const QString &pn, double dn) const;
    // The DN keys of a flange type and PN, ascending; empty for a pair the table lacks.
    std::vector<double> dns(const QString &type, const QString &pn) const;
    // The PN keys of a flange type in table order; empty for an unknown type.
    QStringList pns(const QString &type) const;
    const std::vector<TypeRows> &types() const { return m_types; }

    explicit FlangeTable(std::vector<TypeRows> types) : m_types(std::move(types)) {}

private:
    const PnRows *find(const QString &type, const QString &pn) const;
    std::vector<TypeRows> m_types;
};

// The one constant table, built on first use.
const FlangeTable &falan_PN_db();

}  // namespace vm::tab1
