#pragma once
// The dimension lines of the reduced elevation: which dimensions share a line, the room kept
// between vertical lines side by side, the overall height's line stepped out for the chain
// along the right wall, and each dimension's span (its line between its extension lines), by
// which a text reads as its own dimension's.
#include <optional>
#include <utility>
#include <vector>

#include "cad/dimlayout.h"
#include "cad/document.h"
#include "tab1_condition_diagram/tab1_elevation.h"

namespace vm::tab1::layout {

// Whether no other dimension shares the line of `d`: its text is the arrangement's to move.
bool alone_on_line(const vm::cad::Block &ms, const Elevation &e, const vm::cad::Dimension &d);

// Vertical dimension lines side by side keep room between them for a text and its gaps on
// both sides, so that a text between two lines reads as the nearer one's: a dimension alone
// on its line farther from the column's axis steps outward from one whose span it shares.
void space_dimension_lines(const Elevation &e, const std::vector<const vm::cad::Dimension *> &dims);
// The chain along the right wall measures from beyond the right-hand nozzles and their
// marks: its extension lines start clear of them, and the chain (with the overall height's
// line beyond it) steps out where that leaves its extension lines too short to read. The
// marks then stand beside their nozzles outside the dimensions' zone. Sheet millimetres.
void start_chain_past_nozzles(vm::cad::Block &ms, const Elevation &e);
// Where the chain's extension lines start (the least x of its measured points); none without
// a chain.
std::optional<double> chain_start(const vm::cad::Block &ms, const Elevation &e);
// The dimensions' zone on the right of the column: from where the chain's extension lines
// start to the outermost of its line and the overall height's, over the heights they span.
// Balloons stand out of it where they can: in it they read as the chain's. Empty without a
// chain.
vm::cad::Box dimension_zone(const vm::cad::Block &ms, const Elevation &e);
// Steps the overall height's dimension line outward, by rows of the chain's texts, while the
// chain beside it cannot stagger its texts on the far side of its line: from where it is,
// the first place at which the chain reads best.
void clear_chain(vm::cad::Block &ms, const Elevation &e);

// A dimension's span: its dimension line between the extension lines.
std::pair<vm::cad::Point, vm::cad::Point> span_of(const vm::cad::Dimension &d);

// The spans of a set of dimensions, each found again only once its points have moved.
class Spans {
public:
    explicit Spans(const std::vector<const vm::cad::Dimension *> &dims) : m_dims(dims) {}
    size_t size() const { return m_dims.size(); }
    const vm::cad::Dimension *dim(size_t k) const { return m_dims[k]; }
    const std::pair<vm::cad::Point, vm::cad::Point> &span(size_t k) const
    {
        if (m_at.size() < m_dims.size())
            m_at.resize(m_dims.size());
        const vm::cad::Dimension &d = *m_dims[k];
        Entry &e = m_at[k];
        if (!e.found || e.ext1 != d.ext1 || e.ext2 != d.ext2 || e.line != d.line_point)
            e = {true, d.ext1, d.ext2, d.line_point, span_of(d)};
        return e.span;
    }

private:
    struct Entry {
        bool found = false;
        vm::cad::Point ext1, ext2, line;
        std::pair<vm::cad::Point, vm::cad::Point> span;
    };
    const std::vector<const vm::cad::Dimension *> &m_dims;
    mutable std::vector<Entry> m_at;
};

// Whether the middle of the box lies nearer the dimension line of `own` as drawn (on under a
// text beyond an extension line) than the span of any other dimension.
bool nearest_own(const vm::cad::Box &text, const vm::cad::Dimension &own,
                 const vm::cad::Annotation &drawn, const Spans &spans);
bool nearest_own(const vm::cad::Box &text, const vm::cad::Dimension &own,
                 const vm::cad::TextPlace &place,
                 const std::vector<const vm::cad::Dimension *> &dims);

// How far a text's box stands past the ends of a span, along it: 0 where it reaches over it.
double past_span(const vm::cad::Box &text, const std::pair<vm::cad::Point, vm::cad::Point> &span);

// Whether the dimension's text stands where its dimension puts it: between its extension
// lines, or clear outside them (then its own arrowheads too).
bool where_given(const vm::cad::Dimension &dim, const vm::cad::Annotation &a);

}  // namespace vm::tab1::layout
