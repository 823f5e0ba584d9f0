/*
 * Finds the equilibrium table through a window's parent, replaces its contents and grows it by one
 * column when the last one is used. Filling sets off the growth through itemChanged, so a filled
 * table ends with one spare column.
 */
#include "tab4_graphical/tab4_vle_table.h"

#include <QHeaderView>
#include <QMainWindow>
#include <QTableWidget>

#include <stdexcept>

#include "core/textnum.h"

namespace vm::tab4 {

QTableWidget *vle_table_of(QObject *parent)
{
    // Casts sideways from QObject to an interface unrelated to it, which static_cast cannot do; a
    // null parent gives null.
    auto *owner = dynamic_cast<VleTableOwner *>(parent);
    return owner ? owner->vle_table() : nullptr;
}

void check_and_add_column(QTableWidget &table, QTableWidgetItem *item)
{
    if (!item)
        return;
    const int n = table.columnCount();
    if (item->column() != n - 1)
        return;
    if (vm::is_blank(item->text()))
        return;
    table.insertColumn(n);
    table.setHorizontalHeaderItem(n, new QTableWidgetItem(vm::int_text(n + 1)));
    table.horizontalHeader()->setSectionResizeMode(n, QHeaderView::ResizeToContents);
}

void fill_vle_table(QTableWidget &table, const QStringList &x, const QStringList &y)
{
    if (x.isEmpty() || x.size() != y.size())
        throw std::invalid_argument("VLE数据为空或x、y个数不一致");
    table.clearContents();
    table.setRowCount(2);
    table.setColumnCount(int(x.size()));
    for (int c = 0; c < x.size(); ++c)
        table.setItem(0, c, new QTableWidgetItem(x[c]));
    for (int c = 0; c < y.size(); ++c)
        table.setItem(1, c, new QTableWidgetItem(y[c]));
    // Reads columnCount() again because the hook may have added a column meanwhile.
    for (int c = 0; c < table.columnCount(); ++c)
        table.horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
}

}  // namespace vm::tab4
