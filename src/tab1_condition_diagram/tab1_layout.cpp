// The public face of the sheet's arrangement: the room the sheet leaves, and the arrangement
// itself (tab1_arranger.h); the verdict is in tab1_verdict.cpp, its readings in
// tab1_readings.h.
#include "tab1_condition_diagram/tab1_layout.h"

#include <algorithm>

#include "cad/sheetkit.h"
#include "tab1_condition_diagram/tab1_arranger.h"

namespace vm::tab1 {

SheetRoom sheet_room(const vm::cad::Block &ms, const Elevation &e)
{
    // The border is the heavy frame; what stands inside it besides is tables and notes, as
    // drawn (their placeholders replaced).
    const auto &items = ms.entries();
    std::vector<const vm::cad::Entity *> sheet;
    for (size_t i = 0; i < std::min(e.first, items.size()); ++i)
        if (!items[i]->erased())
            sheet.push_back(items[i].get());
    const vm::cad::SheetFrame f = vm::cad::frame_of(sheet, vm::cad::wide_box);
    return {f.border, f.inner};
}

bool arrange_labels(vm::cad::Block &ms, const Elevation &e, const SheetRoom &room)
{
    return layout::Arranger(ms, e, room).run();
}

}  // namespace vm::tab1
