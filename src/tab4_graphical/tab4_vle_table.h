#pragma once
// The tab-4 equilibrium table as the windows around it see it: the window that owns it,
// the column that grows as points are typed, the one writer of the two data windows and
// the factories of those windows.
#include <QStringList>
#include <functional>

class QMainWindow;
class QObject;
class QTableWidget;
class QTableWidgetItem;

namespace vm::tab4 {

// Implemented by the tab-4 window.
class VleTableOwner {
public:
    virtual QTableWidget *vle_table() = 0;

protected:
    ~VleTableOwner() = default;
};

// The table of `parent` when it is a VleTableOwner, else null.
QTableWidget *vle_table_of(QObject *parent);

// The table's itemChanged hook: a non-blank text in the last column adds one empty column
// at the right end, numbered in the header, sized to its contents. A null item does nothing.
void check_and_add_column(QTableWidget &table, QTableWidgetItem *item);

// Replaces the table's contents with the points: 2 rows, one column per point, row 0 the
// x texts then row 1 the y texts, each a new item (itemChanged fires for every write, so
// the column hook runs), every column sized to its contents. Throws std::invalid_argument,
// writing nothing, when there is no point or the two lists differ in length.
void fill_vle_table(QTableWidget &table, const QStringList &x, const QStringList &y);

// What the two data buttons of tab 4 create at their first click, given the tab-4 window:
// the chooser and the import window of vle_windows.h, unless a test set others. An empty
// factory restores the real one.
using VleWindowFactory = std::function<QMainWindow *(QMainWindow *)>;
void set_vle_window_factories(VleWindowFactory chooser, VleWindowFactory importer);
VleWindowFactory vle_chooser_factory();
VleWindowFactory vle_importer_factory();

}  // namespace vm::tab4
