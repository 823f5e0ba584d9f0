#pragma once
// The tray drawing parameter set: the tray record, the hole record, the sheet size and the
// centre, read from the form once when a job starts and handed to the worker by value.
// read_tab2_params is the only reader of the form for the drawing.
#include <QMap>
#include <QString>

#include <array>

namespace vm::tab2 {

class Tab2Form;

// The piece-count item of a tray in one piece; the other items are the counts themselves.
inline const QString kOnePiece = QStringLiteral("整块式");

// The number of tray pieces a piece-count item stands for; throws vm::CalcError for a text
// that is neither kOnePiece nor a whole number.
int piece_count(const QString &pieces);

// The tray geometry: diameter, edge-zone and downcomer widths, the two calming-zone widths
// (outlet side Ws1, inlet side Ws2) and the number of pieces.
struct TrayGeometry {
    double D = 0, Wc = 0, Wd = 0, Ws1 = 0, Ws2 = 0;
    int taban_kuaishu = 1;
};

// One arrangement record; the equilateral records use hole_space, the isosceles one
// row_space (t') and col_space (h').
struct HoleRecord {
    double hole_space = 0, hole_diameter = 0, row_space = 0, col_space = 0;
    QString hole_cat;
};

struct HolesParams {
    QString arrangement;
    QMap<QString, HoleRecord> records;  // all three arrangements, by their texts
};

struct TrayDrawParams {
    TrayGeometry taban;
    HolesParams holes;
    QString sheetsize = QStringLiteral("A1");
    std::array<double, 3> center{0, 0, 0};
    QString savepath;  // the output file, copied from taban_path when the job is made
};

// Reads the form; throws vm::CalcError when a field that is converted is not a number.
TrayDrawParams read_tab2_params(const Tab2Form &ui);

}  // namespace vm::tab2
