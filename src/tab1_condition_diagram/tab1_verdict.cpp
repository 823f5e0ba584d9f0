// The verdict on the reduced elevation: every reading of the table asked in its order, the
// first misfit found named by its parts.
#include "tab1_condition_diagram/tab1_labels.h"
#include "tab1_condition_diagram/tab1_layout.h"
#include "tab1_condition_diagram/tab1_readings.h"

namespace vm::tab1 {

using layout::SheetText;
using layout::Verdict;
using vm::cad::Annotation;
using vm::cad::Block;
using vm::cad::Box;
using vm::cad::Dimension;
using vm::cad::Entity;
using vm::cad::Kind;
using vm::cad::MLeader;
using vm::cad::MText;

namespace {

QString both(const QString &a, const QString &b)
{
    return a == b || b.isEmpty() ? a : (a.isEmpty() ? b : a + QStringLiteral("与") + b);
}

// The rooms a refusal advises for a part: its own, and those of every part whose name begins
// its own (件号13 takes 件号1's, 人孔M12 人孔M1's), as the remedies were first matched to the
// start of a part's name; kept so that no refusal's advice changes.
Places advised(const Elevation &e, const Part &part)
{
    Places where = part.where;
    for (const Part &p : e.parts)
        // A strictly shorter name that begins it (a longer one or its own cannot).
        if (p.name.size() < part.name.size() && part.name.startsWith(p.name))
            where |= p.where;
    return where;
}

// Gathers the entity of the slot into the verdict: its layout and box, its text.
void gather(Verdict &v, size_t i)
{
    const Entity *x = v.ms.entries()[i].get();
    const auto *dim = layout::is_dimension(x) ? static_cast<const Dimension *>(x) : nullptr;
    v.laid = dim ? vm::cad::layout_dimension(*dim, vm::cad::place_of(v.places, *dim))
                 : (x->kind() == Kind::MLeader
                        ? vm::cad::layout_mleader(*static_cast<const MLeader *>(x))
                        : Annotation());
    const Annotation &a = v.laid;
    v.box = dim || x->kind() == Kind::MLeader ? a.bbox() : vm::cad::wide_box(*x);
    if (dim) {
        v.texts.push_back({vm::cad::text_of(a), i, dim->TextHeight()});
        v.dims.push_back(dim);
        v.dim_texts.push_back(v.texts.back());
    } else if (x->kind() == Kind::MLeader) {
        // A tray number's leader carries no text of its own.
        if (const Box t = vm::cad::text_of(a); !t.empty())
            v.texts.push_back({t, i, a.text_height});
        v.leaders.push_back(i);
    } else if (x->kind() == Kind::MText) {
        v.texts.push_back({vm::cad::mark_box(*static_cast<const MText *>(x)), i,
                           static_cast<const MText *>(x)->height});
    }
}

}  // namespace

Misfit Verdict::misfit(Misfit::Kind kind, size_t a, size_t b) const
{
    Misfit m{kind, both(e.part_of(a), e.part_of(b)), {}, {a}};
    if (b != a)
        m.entities.push_back(b);
    for (const size_t slot : {a, b})
        if (const Part *p = e.part_at(slot))
            m.places.push_back(advised(e, *p));
    return m;
}

namespace {

// The misfits of the sheet: the first, or all of them into *all.
std::optional<Misfit> judge(const Block &ms, const Elevation &e, const SheetRoom &room,
                            std::vector<Misfit> *all)
{
    Verdict v{ms,
              e,
              vm::cad::grown(room.border, -layout::kSheetClear),
              vm::cad::grown(room.tables, layout::kSheetClear),
              vm::cad::chain_places(ms),
              {},
              {},
              {},
              {},
              {},
              {}};
    layout::Found found{all, std::nullopt};
    const auto &items = ms.entries();
    for (size_t i = e.first; i < items.size(); ++i) {
        if (items[i]->erased())
            continue;
        gather(v, i);
        for (const layout::Reading &r : layout::readings())
            if (r.judge_entity) {
                r.judge_entity(v, i, found);
                if (found.first && !all)
                    return found.first;
            }
    }
    for (const layout::Reading &r : layout::readings())
        if (r.judge_sheet) {
            r.judge_sheet(v, found);
            if (found.first && !all)
                return found.first;
        }
    return found.first;
}

}  // namespace

std::optional<Misfit> sheet_misfit(const Block &ms, const Elevation &e, const SheetRoom &room)
{
    return judge(ms, e, room, nullptr);
}

std::vector<Misfit> sheet_misfits(const Block &ms, const Elevation &e, const SheetRoom &room)
{
    std::vector<Misfit> all;
    judge(ms, e, room, &all);
    return all;
}

}  // namespace vm::tab1
