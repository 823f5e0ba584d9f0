#pragma once
// The tab-4 input check, free of widgets: the form's texts and the equilibrium table's cell
// texts in, the problems out in the order the display numbers them, together with the
// equilibrium points the table gives. Also the steps that turn the table's texts into
// those points.
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "core/problems.h"
#include "tab4_graphical/tab4_params.h"

namespace vm::tab4 {

// The table read as rows of cell texts (row 0 x, row 1 y), untrimmed; "" for a cell
// without an item.
using TextMatrix = std::vector<QStringList>;

// The rows cut to the columns from the first to the last one with a non-blank cell; empty
// when there is none.
TextMatrix process_table_data(const TextMatrix &raw_data);
// Whether the list holds a text twice, leaving exclude_element out.
bool has_duplicates_except(const QStringList &lst, const QString &exclude_element = QString());
// A rising (falling) table gets the corner (0, 0) in front and (1, 1) behind (the reverse)
// where rows 0 and 1 do not already start and end there.
TextMatrix standard_process(TextMatrix vle_data_processed);
// The (x, y) points of the columns whose two cells are both numbers.
EquilData convert_to_equilibrium_format(const TextMatrix &vle_data_standard);

// The form's texts as typed and the table's cells.
struct Tab4Inputs {
    QString xd, xw;
    QString distill_k, distill_b, strip_k, strip_b;
    TextMatrix table;
};

struct Tab4Check {
    vm::Problems problems;
    // The table's points once the texts have passed; the pinch tests that follow may still
    // find problems.
    std::optional<EquilData> equilibrium;
};

Tab4Check check_tab4(const Tab4Inputs &in);

}  // namespace vm::tab4
