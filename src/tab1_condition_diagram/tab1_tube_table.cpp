/*
 * Holds the nozzle pipe table and looks rows up in it by nominal diameter. The table is a
 * function-local static that is never altered, so the pointer pipe_size() returns stays valid for
 * the rest of the program and must not be deleted.
 */
#include "tab1_condition_diagram/tab1_tube_table.h"

namespace vm::tab1 {

const std::vector<PipeSize> &tube_def_db()
{
    // Sizes are kept as text because the number of decimals belongs to the display: "610" and
    // "73.0" could not both be recovered from plain numbers.
    static const std::vector<PipeSize> rows = {
        {10, QStringLiteral("17.2"), QStringLiteral("2.3")},
        {15, QStringLiteral("21.3"), QStringLiteral("2.9")},
        {20, QStringLiteral("26.9"), QStringLiteral("2.9")},
        {25, QStringLiteral("33.7"), QStringLiteral("3.2")},
        {32, QStringLiteral("42.4"), QStringLiteral("3.6")},
        {40, QStringLiteral("48.3"), QStringLiteral("3.6")},
        {50, QStringLiteral("60.3"), QStringLiteral("4.0")},
        {65, QStringLiteral("73.0"), QStringLiteral("5.0")},
        {80, QStringLiteral("88.9"), QStringLiteral("5.6")},
        {100, QStringLiteral("114.3"), QStringLiteral("6.3")},
        {125, QStringLiteral("141.3"), QStringLiteral("6.3")},
        {150, QStringLiteral("168.3"), QStringLiteral("7.1")},
        {200, QStringLiteral("219.1"), QStringLiteral("8.0")},
        {250, QStringLiteral("273.0"), QStringLiteral("8.8")},
        {300, QStringLiteral("323.9"), QStringLiteral("10.0")},
        {350, QStringLiteral("355.6"), QStringLiteral("10.0")},
        {400, QStringLiteral("406.4"), QStringLiteral("10.0")},
        {450, QStringLiteral("457"), QStringLiteral("11.0")},
        {500, QStringLiteral("508"), QStringLiteral("12.5")},
        {600, QStringLiteral("610"), QStringLiteral("14.2")},
        {700, QStringLiteral("711"), QStringLiteral("14.2")},
        {800, QStringLiteral("813"), QStringLiteral("14.2")},
        {900, QStringLiteral("914"), QStringLiteral("14.2")},
        {1000, QStringLiteral("1016"), QStringLiteral("14.2")},
        {1200, QStringLiteral("1219"), QStringLiteral("14.2")},
        {1400, QStringLiteral("1422"), QStringLiteral("14.2")},
        {1600, QStringLiteral("1626"), QStringLiteral("16")},
        {1800, QStringLiteral("1829"), QStringLiteral("16")},
        {2000, QStringLiteral("2032"), QStringLiteral("16")},
    };
    return rows;
}

const PipeSize *pipe_size(double dn)
{
    for (const PipeSize &row : tube_def_db())
        if (static_cast<double>(row.dn) == dn)
            return &row;
    return nullptr;
}

}  // namespace vm::tab1
