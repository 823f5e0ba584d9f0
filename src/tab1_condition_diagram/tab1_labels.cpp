/*
 * Measures a label for the arrangement: the box its text fills now, the box it must keep off and
 * the room it may use, computed on each call, so a box taken before a move no longer fits after
 * it.
 */
#include "tab1_condition_diagram/tab1_labels.h"

namespace vm::tab1::layout {

using vm::cad::Box;
using vm::cad::Kind;
using vm::cad::MLeader;
using vm::cad::MText;
using vm::cad::text_of;

Box label_box(const Label &l, const vm::cad::TextPlaces &places)
{
    if (l.role == Label::Role::Dimension)
        return dimension_text(*static_cast<const vm::cad::Dimension *>(l.text), places);
    if (l.text->kind() == Kind::MText)
        return vm::cad::mark_box(*static_cast<const MText *>(l.text));
    // Past this test the text can only be a leader, which the cast below relies on.
    if (l.text->kind() != Kind::MLeader)
        return l.text->bbox();
    const auto *m = static_cast<const MLeader *>(l.text);
    Box b = text_of(vm::cad::layout_mleader(*m));
    b.add(m->vertices.back());
    return b;
}

Box dimension_text(const vm::cad::Dimension &dim, const vm::cad::TextPlaces &places)
{
    return text_of(vm::cad::layout_dimension(dim, vm::cad::place_of(places, dim)));
}

Box avoid_box(const vm::cad::Block &ms, const Label &l)
{
    Box b;
    const auto &items = ms.entries();
    // The range is half-open and cut at the block's end; equal bounds give an empty box.
    for (size_t i = l.avoid_first; i < l.avoid_end && i < items.size(); ++i) {
        const vm::cad::Entity *x = items[i].get();
        if (!x->erased() && x != l.text && x->kind() != Kind::MText)
            b.add(x->bbox());
    }
    return b;
}

Box space_of(const Label &l, const Elevation &e)
{
    Box room;
    if (l.within.empty())
        return room;
    // Brings the room to sheet size: with SCfactor 50, an edge at 2000 lands at 40.
    const double k = 1.0 / e.SCfactor;
    room.add(vm::cad::Point(l.within.x0 * k, l.within.y0 * k));
    room.add(vm::cad::Point(l.within.x1 * k, l.within.y1 * k));
    return room;
}

}  // namespace vm::tab1::layout
