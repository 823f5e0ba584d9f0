#pragma once
// The sheet rule of the condition diagram: the scale factors, the factor the column's height
// gives on its sheet, the drawing at one factor on its sheet (the same steps for the trial
// drawings and the drawing itself), the first factor at which it fits and reads, else the one
// that leaves the fewest texts to place by hand, and the refusals of a column too tall for its
// sheet or clean only on a larger one.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "cad/document.h"
#include "tab1_condition_diagram/tab1_elevation.h"
#include "tab1_condition_diagram/tab1_layout.h"
#include "tab1_condition_diagram/tab1_params.h"

namespace vm::tab1 {

// The scale factors a drawing may take, smallest first: 20, 25, … 100.
const std::array<int, 12> &scfactor_list();
// The sheets the condition template frames, smallest first ("A3", "A2", "A1").
const QStringList &tab1_sheets();
// Usable sheet length in millimetres (vm::cad::sheet_drawing_length) of "A1", "A2" or "A3";
// throws for any other text.
int sheet_length(const QString &sheet_size);
// The first factor of 20 … 100 whose drawn height H_TOTAL/factor lies within 0.5 … 0.8 of
// the sheet length. A column too short even at 20 is drawn at 20; one too tall even at 100
// has no factor and throws (the launch refuses it before any worker exists).
int choose_scfactor(const QString &sheet_size, double H_TOTAL);
// Why a column of that height cannot be drawn on the sheet (too tall even at 1:100), naming
// the smallest larger sheet that would hold it; none when a factor fits or the column is
// only short.
std::optional<QString> scale_refusal(const QString &sheet_size, double H_TOTAL);
// The refusal of a column of that height on the sheet: "use <larger>" when a larger sheet
// holds it, else that it exceeds what the largest sheet holds at 1:100.
QString sheet_refusal(const QString &sheet_size, double H_TOTAL,
                      const std::optional<QString> &larger);

// The tab-1 template beside the program (the drawing opens it, the launch and the trial
// drawings read it, the save dialog refuses it as a target), and its bytes; CadError when it
// is missing.
inline const QString kConditionTemplate = QStringLiteral("kovex//c - COPY.dxf");
QByteArray condition_template();

// The diagram at one factor on its sheet, in a document opened from the template: the
// dimension style of the factor, the sheet with its title block, the elevation full size,
// reduced to the sheet, its texts arranged. Reports 35 after the title block, then what
// draw_elevation reports, 80 and 90 after the arrangement.
struct SheetDrawing {
    Elevation elevation;
    SheetRoom room;
    size_t arranged_end = 0;  // the slots the arrangement saw; numbers' leaders, the axis's
                              // pieces follow
};
// Where an arrangement left every point it may move, from the elevation's first slot on: a
// dimension's text position, a text's insertion, a leader's points. The drawing of the same
// set at the same factor takes them over instead of arranging again.
struct Arranged {
    std::vector<std::vector<vm::cad::Point>> points;  // per slot; empty for what it leaves
    // The tray numbers and opening marks on leaders: the label and its leader.
    std::vector<std::pair<size_t, std::array<vm::cad::Point, 2>>> leads;
    // The dimensions' texts moved off their lines: the slot (from the elevation's first) and
    // where the text's middle stands.
    std::vector<std::pair<size_t, vm::cad::Point>> moved_texts;
    // The dimensions' texts set nearer their lines: the slot and the gap; and those whose
    // extension lines stop short: the slot and their extension past the line.
    std::vector<std::pair<size_t, double>> close_gaps, short_exts;
};
// `given`: the arrangement of a trial drawing of this same set at this factor.
SheetDrawing draw_on_sheet(vm::cad::Document &doc, const Tab1Params &p, const WorkingValues &w,
                           int SCfactor, DrawProgress &progress, const Arranged *given = nullptr);

// What the sheet rule decides for a column: the factor it is drawn at (with the arrangement
// its trial found there) and the texts left to place by hand there, or why it cannot be.
struct SheetChoice {
    std::optional<int> SCfactor;
    std::optional<QString> refusal;
    std::shared_ptr<const Arranged> arranged;
    // The texts of a drawing made all the same that no place reads clean for, named as a
    // refusal names parts, in drawing order: a draftsman places them by hand (a warning after
    // the drawing).
    std::vector<QString> by_hand;
    int trials = 0;  // the trial drawings the choice made
};
// How many factors past the first whose texts fail a search still tries: texts that fail at a
// factor mostly fail worse at the larger ones, where they grow against the column (three
// keeps every answer of the unbounded search on the sweeps' columns).
inline constexpr int kFactorsPastFailure = 3;
// The choice for a column on its sheet. Too tall for it at 1:100: refused for the height,
// naming the smallest larger sheet that holds it and reads clean (searched as below), else the
// smallest that holds it, else the largest sheet's limit. Else the factors from the band's
// first upwards, each drawn: the first that reads clean is taken; one with a part outside the
// sheet's room is passed over; the search ends kFactorsPastFailure factors past the first
// whose texts fail. No clean factor: refused when a larger sheet (searched the same way)
// reads clean, naming each failing factor's own cause; else drawn at the factor whose misfits
// name the fewest texts (the smaller factor on a tie), those texts in by_hand; refused only
// when a part stands outside at every factor. Each try draws the column into a document made
// from template_dxf. `stopped`, asked between trials, ends the search early (no factor, no
// refusal).
SheetChoice choose_sheet(const QByteArray &template_dxf, const Tab1Params &p,
                         const WorkingValues &w, const std::function<bool()> &stopped = {});
// The factor alone, and the refusal alone, of the same choice.
std::optional<int> fitting_scfactor(const QByteArray &template_dxf, const Tab1Params &p,
                                    const WorkingValues &w);
std::optional<QString> layout_refusal(const QByteArray &template_dxf, const Tab1Params &p,
                                      const WorkingValues &w);
// The one wording of the texts left to place by hand, for the board after the drawing and
// the check before it: "注意：以下文字无处清楚标注，请在图中手工调整：第35块塔板、件号13".
QString by_hand_warning(const std::vector<QString> &texts);

// The latest choice with the set and template it was made for: the check, the launch and
// the worker of one click (and later clicks while the form is unchanged) share one choice.
class SheetMemo {
public:
    SheetChoice of(const QByteArray &template_dxf, const Tab1Params &p);
    // The choice kept for this set, without making one.
    std::optional<SheetChoice> known(const QByteArray &template_dxf, const Tab1Params &p) const;
    // Keeps a choice made elsewhere (off the GUI thread) for this set.
    void keep(const QByteArray &template_dxf, const Tab1Params &p, SheetChoice choice);
    // How many choices it made or was given (each with its trial drawings) rather than handed
    // on.
    int made() const { return m_made; }

private:
    int m_made = 0;
    struct Entry {
        QByteArray template_dxf;
        Tab1Params p;
        SheetChoice choice;
    };
    std::optional<Entry> m_last;
};

}  // namespace vm::tab1
