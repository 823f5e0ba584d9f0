#pragma once
// The labels of the reduced elevation as its arrangement and its verdict handle them: the box
// of each text where it stands, its height, the point a move shifts, what it must keep off
// and the space it must stay in. Lengths are sheet millimetres, as in tab1_layout.h.
#include "cad/dimlayout.h"
#include "cad/document.h"
#include "cad/sheetkit.h"
#include "tab1_condition_diagram/tab1_elevation.h"

namespace vm::tab1::layout {

inline bool is_dimension(const vm::cad::Entity *e) { return vm::cad::is_dimension(e->kind()); }

inline bool is_balloon(const Label &l)
{
    return l.role == Label::Role::Balloon || l.role == Label::Role::StackedBalloon;
}

// The box of a label's text where it stands now; a balloon's with its landing, so that no
// other text sits on the short line that leads into its number.
vm::cad::Box label_box(const Label &l, const vm::cad::TextPlaces &places);
// The text box of a dimension at the place the chains give it, laid out afresh when its text
// does not stand between its extension lines (its place then depends on the others).
vm::cad::Box dimension_text(const vm::cad::Dimension &dim, const vm::cad::TextPlaces &places);

// Height of a label's text.
inline double text_height(const Label &l)
{
    if (l.role == Label::Role::Dimension)
        return static_cast<const vm::cad::Dimension *>(l.text)->TextHeight();
    if (l.text->kind() == vm::cad::Kind::MLeader)
        return static_cast<const vm::cad::MLeader *>(l.text)->text_height;
    return static_cast<const vm::cad::MText *>(l.text)->height;
}

// The balloon's landing, the point its leader ends in.
inline vm::cad::Point &landing(const Label &l)
{
    return static_cast<vm::cad::MLeader *>(l.text)->vertices.back();
}

// The point a move shifts: a text's insertion, a balloon's landing, a dimension's text
// position.
inline vm::cad::Point &anchor(const Label &l)
{
    if (l.role == Label::Role::Dimension)
        return static_cast<vm::cad::Dimension *>(l.text)->line_point;
    if (is_balloon(l))
        return landing(l);
    return static_cast<vm::cad::MText *>(l.text)->insertion;
}

// A dimension's text moved off its line (Dimension::text_moved_to), which a move of its
// anchor leaves where it is; none for any other label.
inline std::optional<vm::cad::Point> *moved_text(const Label &l)
{
    if (l.role != Label::Role::Dimension)
        return nullptr;
    return &static_cast<vm::cad::Dimension *>(l.text)->text_moved_to;
}

// A dimension's own gap between its text and its line (Dimension::gap_override, < 0 its
// style's), which the arrangement may close up; none for any other label.
inline double *own_gap(const Label &l)
{
    if (l.role != Label::Role::Dimension)
        return nullptr;
    return &static_cast<vm::cad::Dimension *>(l.text)->gap_override;
}
// Its own extension past its line (Dimension::ext_override), which a value set closer may
// take to nothing; none for any other label.
inline double *own_ext(const Label &l)
{
    if (l.role != Label::Role::Dimension)
        return nullptr;
    return &static_cast<vm::cad::Dimension *>(l.text)->ext_override;
}

// Moves a label's text by d: a balloon by its landing, its arrow staying; a dimension by its
// text position along its own line.
inline void move(const Label &l, const vm::cad::Point &d) { anchor(l) = anchor(l) + d; }

// The box of what a label must keep off, empty when nothing.
vm::cad::Box avoid_box(const vm::cad::Block &ms, const Label &l);
// The space a label must stay in (Label::within) on the sheet; empty: anywhere.
vm::cad::Box space_of(const Label &l, const Elevation &e);

}  // namespace vm::tab1::layout
