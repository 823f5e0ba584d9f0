#pragma once
// The room a drawing may take along a sheet, per sheet size: the drawings choose their scale
// from it and the templates place their frames by it, so both read it here.
#include <QStringView>

#include <optional>

namespace vm::cad {

struct SheetLength {
    const char16_t *size;
    int length;  // mm along the sheet
};

inline constexpr SheetLength kSheetLengths[] = {
    {u"A1", 821},
    {u"A2", 580},
    {u"A3", 410},
    {u"A4", 280},
};

// The room along a sheet of that size ("A1" … "A4", as written), or none for any other text.
inline std::optional<int> sheet_drawing_length(QStringView size)
{
    for (const SheetLength &s : kSheetLengths)
        if (size == QStringView(s.size))
            return s.length;
    return std::nullopt;
}

}  // namespace vm::cad
