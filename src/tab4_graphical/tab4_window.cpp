/*
 * The tab-4 window: it connects the buttons of the form, keeps the equilibrium table editable like
 * a spreadsheet and hands its contents on as text. Edits arrive by typing, by keys through an
 * event filter and shortcuts, and by a context menu, and the last three share the same copy, paste
 * and clear methods. Every change of a cell comes back through itemChanged, which may add a
 * column. The drawing job reaches the widgets only through callbacks, which read ui when they are
 * called.
 */
#include "tab4_graphical/tab4_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QShortcut>
#include <QTableWidget>

#include "core/guard.h"
#include "core/textnum.h"
#include "stages/stage_windows.h"
#include "tab4_graphical/tab4_colors.h"
#include "tab4_graphical/tab4_job.h"
#include "tab4_graphical/tab4_log.h"
#include "ui_fig_stage_ui.h"

namespace vm::tab4 {

namespace {

// The table's editing runs from its signal, keys, shortcuts and menu: a failure (a paste too
// large for memory) ends that edit only and is logged.
template <class F> void edit_guarded(F &&f)
{
    vm::guarded(std::forward<F>(f), [](const QString &reason) {
        logger().error(QStringLiteral("编辑数据表时出错: ") + reason);
    });
}

// The table's look: starts with a line feed and ends with eight blanks.
QString table_style_sheet()
{
    const QStringList lines = {
        QString(),
        QStringLiteral("            QTableWidget {"),
        QStringLiteral("                gridline-color: #d0d0d0;"),
        QStringLiteral("                border: 1px solid #c0c0c0;"),
        QStringLiteral("                background-color: white;"),
        QStringLiteral("            }"),
        QStringLiteral("            QTableWidget::item {"),
        QStringLiteral("                border: 1px solid #d0d0d0;"),
        QStringLiteral("                padding: 2px;"),
        QStringLiteral("            }"),
        QStringLiteral("            QTableWidget::item:selected {"),
        QStringLiteral("                background-color: #e6f3ff;"),
        QStringLiteral("                color: black;"),
        QStringLiteral("            }"),
        QStringLiteral("            QHeaderView::section {"),
        QStringLiteral("                border: 1px solid #c0c0c0;"),
        QStringLiteral("                background-color: #f0f0f0;"),
        QStringLiteral("                padding: 4px;"),
        QStringLiteral("            }"),
        QStringLiteral("        "),
    };
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

// ------------------------------------------------------------------ construction

FigMainWindow::FigMainWindow()
    : QMainWindow(nullptr),
      job(fig_job_texts(),
          {[this] { return ui->centralwidget->window(); }, [this]() -> QObject * { return this; },
           [this] { return ui->fig_plainTextEdit_display; },
           [this](int mode) { set_btn_is_disable(mode); }},
          fig_path)
{
    // The job member is already constructed at this point while ui is still null, so its callbacks
    // may run only after the form has been created below. The event filter and the shortcuts need
    // the table and therefore come last.
    setup_fig_logging();
    fig_color_manager();  // the process's one manager exists before the first job
    ui = std::make_unique<fig_stage_ui::Ui_MainWindow>();
    ui->setupUi(this);
    ui_init();
    bind_signal();
    ui->tableWidget->installEventFilter(this);
    setup_shortcuts();
}

FigMainWindow::~FigMainWindow() = default;

QTableWidget *FigMainWindow::vle_table() { return ui->tableWidget; }

void FigMainWindow::ui_init()
{
    QTableWidget *t = ui->tableWidget;
    // The resize mode belongs to each single column, so this covers the first fourteen; a column
    // appended by check_and_add_column gets its mode there.
    for (int c = 0; c <= 13; ++c)
        t->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    t->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(t, &QTableWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { show_context_menu(p); });
    t->setSelectionMode(QAbstractItemView::ExtendedSelection);
    t->setSelectionBehavior(QAbstractItemView::SelectItems);
    t->setShowGrid(true);
    t->setGridStyle(Qt::SolidLine);
    t->setStyleSheet(table_style_sheet());

    // A child label laid over the corner between the two headers. Its size is taken from the
    // headers once, here, and raise() puts it above the table's other children.
    auto *corner = new QLabel(QStringLiteral("VLE"), t);
    corner->setAlignment(Qt::AlignCenter);
    corner->setStyleSheet(
        QStringLiteral("background-color: #f0f0f0; border: 1px solid #c0c0c0; font-weight: bold"));
    QFont f = corner->font();
    f.setPointSize(9);
    corner->setFont(f);
    const int h = t->horizontalHeader()->height();
    const int w = t->verticalHeader()->width();
    corner->setGeometry(0, 0, w, h);
    corner->raise();

    // Connected after setupUi, so items the form creates do not trigger it. Typing, pasting and
    // clearing all do, since each sets an item or its text.
    connect(t, &QTableWidget::itemChanged, this,
            [this](QTableWidgetItem *item) { edit_guarded([&] { check_and_add_column(item); }); });
}

void FigMainWindow::bind_signal()
{
    connect(ui->fig_pushButton_fig_solve, &QPushButton::clicked, this,
            [this] { on_pushButton_fig_solve_clicked(); });
    connect(ui->fig_pushButton_savefig_data, &QPushButton::clicked, this,
            [this] { on_savedocx(); });
    connect(ui->fig_pushButton_upld_vle_by_xlsx, &QPushButton::clicked, this,
            [this] { on_upload_vle_by_xlsx(); });
    connect(ui->fig_pushButton_choose_crt_vle, &QPushButton::clicked, this,
            [this] { on_choose_crt_vle(); });
    connect(ui->fig_pushButton_exit, &QPushButton::clicked, this, [] { stages::exit_with(0); });
}

void FigMainWindow::append(const QString &text)
{
    ui->fig_plainTextEdit_display->appendPlainText(text);
}

void FigMainWindow::set_btn_is_disable(int mode)
{
    // The job calls this through the last callback given in the constructor, so these six widgets
    // switch together around a run.
    stages::set_btn_is_disable({ui->fig_pushButton_fig_solve, ui->fig_checkBox_output_pdf,
                                ui->fig_pushButton_savefig_data, ui->fig_pushButton_exit,
                                ui->fig_pushButton_upld_vle_by_xlsx,
                                ui->fig_pushButton_choose_crt_vle},
                               mode);
}

// ------------------------------------------------------------------ table editing

void FigMainWindow::check_and_add_column(QTableWidgetItem *item)
{
    // Qualified because the member hides the free function of the same name; an unqualified call
    // would find only the member.
    vm::tab4::check_and_add_column(*ui->tableWidget, item);
}

void FigMainWindow::copy_selected_cells()
{
    QTableWidget *t = ui->tableWidget;
    const QList<QTableWidgetSelectionRange> ranges = t->selectedRanges();
    // Leaves the clipboard as it is when nothing is selected.
    if (ranges.isEmpty())
        return;
    QString text;
    // Separate ranges are written one below the other, each as lines of tab-separated cells,
    // whatever their position in the table.
    for (const QTableWidgetSelectionRange &r : ranges) {
        for (int row = r.topRow(); row <= r.bottomRow(); ++row) {
            QStringList cells;
            for (int col = r.leftColumn(); col <= r.rightColumn(); ++col) {
                const QTableWidgetItem *it = t->item(row, col);
                // A cell never filled has no item; the empty text keeps the cells after it in
                // their columns.
                cells << (it ? it->text() : QString());
            }
            text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
        }
    }
    // Removes every trailing line feed, not only the last: a one-column selection of "a" and an
    // empty cell gives "a" and two line feeds, and is copied as just "a".
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    QApplication::clipboard()->setText(text);
}

void FigMainWindow::paste_from_clipboard()
{
    QTableWidget *t = ui->tableWidget;
    const QString text = QApplication::clipboard()->text();
    if (text.isEmpty())
        return;
    const QStringList lines = text.split(QLatin1Char('\n'));
    const int r0 = t->currentRow();
    const int c0 = t->currentColumn();
    // Without a current cell there is no place to start from.
    if (r0 < 0 || c0 < 0)
        return;
    for (int i = 0; i < lines.size(); ++i) {
        // A blank line writes nothing but still counts in i, so the line after it keeps its
        // distance: the third line goes to row r0 + 2 even if the second is blank.
        if (is_blank(lines[i]))
            continue;
        const QStringList cells = lines[i].split(QLatin1Char('\t'));
        for (int j = 0; j < cells.size(); ++j) {
            const int row = r0 + i;
            const int col = c0 + j;
            // The table grows to the right but never downwards: lines beyond the last row are
            // dropped.
            if (row >= t->rowCount())
                continue;
            // A non-blank text in the last column has already made the itemChanged hook add the
            // next one. This loop covers the other case, where the cell before was blank and the
            // hook added nothing.
            while (col >= t->columnCount())
                t->insertColumn(t->columnCount());
            t->setItem(row, col, new QTableWidgetItem(cells[j]));
        }
    }
}

void FigMainWindow::clear_selected_cells()
{
    QTableWidget *t = ui->tableWidget;
    const QList<QTableWidgetSelectionRange> ranges = t->selectedRanges();
    for (const QTableWidgetSelectionRange &r : ranges) {
        for (int row = r.topRow(); row <= r.bottomRow(); ++row) {
            for (int col = r.leftColumn(); col <= r.rightColumn(); ++col) {
                // Existing items are kept and emptied, and cells without one get an empty item.
                // Both raise itemChanged, but the hook ignores blank text, so clearing never adds
                // a column.
                if (QTableWidgetItem *it = t->item(row, col))
                    it->setText(QString());
                else
                    t->setItem(row, col, new QTableWidgetItem(QString()));
            }
        }
    }
}

void FigMainWindow::handle_backspace()
{
    QTableWidget *t = ui->tableWidget;
    QTableWidgetItem *current = t->currentItem();
    const int row = t->currentRow();
    const int col = t->currentColumn();
    // Unlike Delete, which empties the whole selection, this empties the current cell and then
    // opens it for typing. editItem needs an item, so a cell without one gets a new empty item
    // first.
    if (current) {
        current->setText(QString());
    } else {
        if (row < 0 || col < 0)
            return;
        current = new QTableWidgetItem(QString());
        t->setItem(row, col, current);
    }
    t->editItem(current);
}

void FigMainWindow::show_context_menu(const QPoint &)
{
    QMenu menu;
    QFont f = menu.font();
    f.setPointSize(9);
    menu.setFont(f);
    // The actions belong to the window, not to the local menu, so without the deletes below three
    // more would pile up at each opening.
    auto *copy = new QAction(QStringLiteral("复制"), this);
    connect(copy, &QAction::triggered, this,
            [this] { edit_guarded([this] { copy_selected_cells(); }); });
    menu.addAction(copy);
    auto *paste = new QAction(QStringLiteral("粘贴"), this);
    connect(paste, &QAction::triggered, this,
            [this] { edit_guarded([this] { paste_from_clipboard(); }); });
    menu.addAction(paste);
    auto *clear = new QAction(QStringLiteral("清除"), this);
    connect(clear, &QAction::triggered, this,
            [this] { edit_guarded([this] { clear_selected_cells(); }); });
    menu.addAction(clear);
    // Blocks until the menu closes, and a chosen action runs within this call. QCursor::pos() is
    // already in screen coordinates, so the table position passed in is not needed.
    menu.exec(QCursor::pos());
    // Nothing refers to the actions once the menu has closed.
    delete copy;
    delete paste;
    delete clear;
}

bool FigMainWindow::eventFilter(QObject *obj, QEvent *event)
{
    // The KeyPress type is what makes the cast below valid.
    if (ui && obj == ui->tableWidget && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Compares the modifiers exactly, so Ctrl+Shift+V is passed on. Returning true ends the
        // event, which keeps the table's own key handling from acting as well.
        if (key->modifiers() == Qt::ControlModifier && key->key() == Qt::Key_V) {
            edit_guarded([this] { paste_from_clipboard(); });
            return true;
        }
        if (key->modifiers() == Qt::ControlModifier && key->key() == Qt::Key_C) {
            edit_guarded([this] { copy_selected_cells(); });
            return true;
        }
        // Looks at the key alone, so Delete and Backspace work with any modifier held.
        if (key->key() == Qt::Key_Delete) {
            edit_guarded([this] { clear_selected_cells(); });
            return true;
        }
        if (key->key() == Qt::Key_Backspace) {
            edit_guarded([this] { handle_backspace(); });
            return true;
        }
    }
    return QMainWindow::eventFilter(obj, event);
}

void FigMainWindow::setup_shortcuts()
{
    QTableWidget *t = ui->tableWidget;
    // The same four operations as in eventFilter. A key taken by a shortcut is not delivered as a
    // key press too, so one stroke does not run an operation twice.
    const struct {
        const char *keys;
        void (FigMainWindow::*op)();
    } bindings[] = {
        {"Ctrl+V", &FigMainWindow::paste_from_clipboard},
        {"Ctrl+C", &FigMainWindow::copy_selected_cells},
        {"Delete", &FigMainWindow::clear_selected_cells},
        {"Backspace", &FigMainWindow::handle_backspace},
    };
    for (const auto &b : bindings) {
        auto *shortcut = new QShortcut(QKeySequence(QLatin1String(b.keys)), t);
        // Only while the table has the focus: in the line edits and the display these keys
        // keep their own meaning.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        // Copied because the lambda outlives both the loop variable and the local array.
        const auto op = b.op;
        connect(shortcut, &QShortcut::activated, this,
                [this, op] { edit_guarded([this, op] { (this->*op)(); }); });
    }
}

// ------------------------------------------------------------------ reading the table

TextMatrix FigMainWindow::get_table_raw_data() const
{
    const QTableWidget *t = ui->tableWidget;
    const int rows = t->rowCount();
    const int cols = t->columnCount();
    TextMatrix out;
    for (int r = 0; r < rows; ++r) {
        QStringList row;
        for (int c = 0; c < cols; ++c) {
            const QTableWidgetItem *it = t->item(r, c);
            // Cells without an item become empty texts, so every row has the same number of
            // entries and a column index means the same point in each. The spare column at the
            // right end is included.
            row << (it ? it->text() : QString());
        }
        out.push_back(row);
    }
    return out;
}

TextMatrix FigMainWindow::process_table_data(const TextMatrix &raw_data)
{
    // Qualified for the same reason as in check_and_add_column: the member's name hides the free
    // function that does the work.
    return tab4::process_table_data(raw_data);
}

bool FigMainWindow::has_duplicates_except(const QStringList &lst, const QString &exclude_element)
{
    return tab4::has_duplicates_except(lst, exclude_element);
}

TextMatrix FigMainWindow::standard_process(TextMatrix vle_data_processed)
{
    return tab4::standard_process(std::move(vle_data_processed));
}

EquilData FigMainWindow::convert_to_equilibrium_format(const TextMatrix &vle_data_standard)
{
    return tab4::convert_to_equilibrium_format(vle_data_standard);
}

// Without vm:: this would call itself.
bool FigMainWindow::is_number(const QString &s) { return vm::is_number(s); }

}  // namespace vm::tab4
