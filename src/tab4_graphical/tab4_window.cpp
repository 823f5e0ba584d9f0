#include "tab4_graphical/tab4_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QSet>
#include <QShortcut>
#include <QTableWidget>

#include <algorithm>
#include <cmath>

#include "core/logging.h"
#include "widgets/seams.h"
#include "core/textnum.h"
#include "core/worker.h"
#include "tab4_graphical/tab4_worker.h"
#include "tab4_graphical/tab4_colors.h"
#include "stages/stage_windows.h"
#include "ui_fig_stage_ui.h"

namespace vm::stages {

namespace {

vm::JobFactory<FigCADThread, std::shared_ptr<const FigCalSolution>, QString, bool> &factory()
{
    static vm::JobFactory<FigCADThread, std::shared_ptr<const FigCalSolution>, QString, bool> f(
        [](std::shared_ptr<const FigCalSolution> s, QString path, bool print) {
            return new FigCADThread(std::move(s), std::move(path), print);
        });
    return f;
}

QString framed(const char16_t *marker, const QString &text)
{
    return QStringLiteral("\n......") + QString::fromUtf16(marker) + text + QStringLiteral("......");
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

// Places a window not yet shown over the middle of `over`, kept on over's screen. Only at
// the first show: later shows keep where the user moved it.
void centre_over(QWidget *window, const QWidget *over)
{
    QRect r(QPoint(0, 0), window->size());
    r.moveCenter(over->frameGeometry().center());
    if (const QScreen *screen = over->screen()) {
        const QRect area = screen->availableGeometry();
        r.moveLeft(std::max(area.left(), std::min(r.left(), area.right() + 1 - r.width())));
        r.moveTop(std::max(area.top(), std::min(r.top(), area.bottom() + 1 - r.height())));
    }
    window->move(r.topLeft());
}

}  // namespace

void setup_fig_logging()
{
    QDir().mkpath(QStringLiteral("Log"));
    vm::log::basic_config(QStringLiteral("Log//kwmain.log"));
}

// ------------------------------------------------------------------ construction

vm::DrawingJobTexts fig_job_texts()
{
    vm::DrawingJobTexts t;
    t.default_name = QStringLiteral("图解理论板数.dxf");
    t.filter = QStringLiteral("图形文件(*.dxf)");
    t.template_path = kFigTemplate;
    t.choose_line.clear();  // the board keeps what the check and the solve wrote
    t.chosen_line = QStringLiteral("\n......ℹ️选择完成......");
    t.check_failed_line.clear();  // the check writes its own report
    t.check_passed_line = QStringLiteral("\n......✅数据检查通过......");
    t.progress_dialog = false;  // the board tells the job's progress
    return t;
}

FigMainWindow::FigMainWindow()
    : QMainWindow(nullptr),
      job(fig_job_texts(),
          {[this] { return ui->centralwidget->window(); }, [this]() -> QObject * { return this; },
           [this] { return ui->fig_plainTextEdit_display; }, [this](int mode) { set_btn_is_disable(mode); }},
          fig_path)
{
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
    for (int c = 0; c <= 13; ++c)
        t->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    t->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(t, &QTableWidget::customContextMenuRequested, this, [this](const QPoint &p) { show_context_menu(p); });
    t->setSelectionMode(QAbstractItemView::ExtendedSelection);
    t->setSelectionBehavior(QAbstractItemView::SelectItems);
    t->setShowGrid(true);
    t->setGridStyle(Qt::SolidLine);
    t->setStyleSheet(table_style_sheet());

    auto *corner = new QLabel(QStringLiteral("VLE"), t);
    corner->setAlignment(Qt::AlignCenter);
    corner->setStyleSheet(QStringLiteral("background-color: #f0f0f0; border: 1px solid #c0c0c0; font-weight: bold"));
    QFont f = corner->font();
    f.setPointSize(9);
    corner->setFont(f);
    const int h = t->horizontalHeader()->height();
    const int w = t->verticalHeader()->width();
    corner->setGeometry(0, 0, w, h);
    corner->raise();

    connect(t, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) { check_and_add_column(item); });
}

void FigMainWindow::bind_signal()
{
    connect(ui->fig_pushButton_fig_solve, &QPushButton::clicked, this, [this] { on_pushButton_fig_solve_clicked(); });
    connect(ui->fig_pushButton_savefig_data, &QPushButton::clicked, this, [this] { on_savedocx(); });
    connect(ui->fig_pushButton_upld_vle_by_xlsx, &QPushButton::clicked, this, [this] { on_upload_vle_by_xlsx(); });
    connect(ui->fig_pushButton_choose_crt_vle, &QPushButton::clicked, this, [this] { on_choose_crt_vle(); });
    connect(ui->fig_pushButton_exit, &QPushButton::clicked, this, [] { exit_with(0); });
}

void FigMainWindow::on_pushButton_fig_solve_clicked() { on_cal_start(); }

void FigMainWindow::append(const QString &text) { ui->fig_plainTextEdit_display->appendPlainText(text); }

// ------------------------------------------------------------------ the two data windows

void FigMainWindow::open_data_window(QPointer<QMainWindow> &slot, VleWindowFactory factory)
{
    try {
        if (!slot) {
            slot = factory(this);
            if (!slot)
                return;
            // This window is never on screen itself; the page's window is.
            centre_over(slot, ui->centralwidget->window());
        }
        slot->show();
    } catch (const std::exception &e) {
        vm::log::Logger::get(QStringLiteral("moudule_fig")).error(QStringLiteral("打开VLE数据窗口时出错: ") +
                                                                  QString::fromUtf8(e.what()));
    } catch (...) {
    }
}

void FigMainWindow::on_upload_vle_by_xlsx() { open_data_window(vle_import_window, vle_importer_factory()); }

void FigMainWindow::on_choose_crt_vle() { open_data_window(vle_system_select_window, vle_chooser_factory()); }

// ------------------------------------------------------------------ table editing

void FigMainWindow::check_and_add_column(QTableWidgetItem *item)
{
    vm::stages::check_and_add_column(*ui->tableWidget, item);
}

void FigMainWindow::copy_selected_cells()
{
    QTableWidget *t = ui->tableWidget;
    const QList<QTableWidgetSelectionRange> ranges = t->selectedRanges();
    if (ranges.isEmpty())
        return;
    QString text;
    for (const QTableWidgetSelectionRange &r : ranges) {
        for (int row = r.topRow(); row <= r.bottomRow(); ++row) {
            QStringList cells;
            for (int col = r.leftColumn(); col <= r.rightColumn(); ++col) {
                const QTableWidgetItem *it = t->item(row, col);
                cells << (it ? it->text() : QString());
            }
            text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
        }
    }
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
    if (r0 < 0 || c0 < 0)
        return;
    for (int i = 0; i < lines.size(); ++i) {
        if (is_blank(lines[i]))
            continue;
        const QStringList cells = lines[i].split(QLatin1Char('\t'));
        for (int j = 0; j < cells.size(); ++j) {
            const int row = r0 + i;
            const int col = c0 + j;
            if (row >= t->rowCount())
                continue;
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
    auto *copy = new QAction(QStringLiteral("复制"), this);
    connect(copy, &QAction::triggered, this, [this] { copy_selected_cells(); });
    menu.addAction(copy);
    auto *paste = new QAction(QStringLiteral("粘贴"), this);
    connect(paste, &QAction::triggered, this, [this] { paste_from_clipboard(); });
    menu.addAction(paste);
    auto *clear = new QAction(QStringLiteral("清除"), this);
    connect(clear, &QAction::triggered, this, [this] { clear_selected_cells(); });
    menu.addAction(clear);
    menu.exec(QCursor::pos());
    // Nothing refers to the actions once the menu has closed.
    delete copy;
    delete paste;
    delete clear;
}

bool FigMainWindow::eventFilter(QObject *obj, QEvent *event)
{
    if (ui && obj == ui->tableWidget && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->modifiers() == Qt::ControlModifier && key->key() == Qt::Key_V) {
            paste_from_clipboard();
            return true;
        }
        if (key->modifiers() == Qt::ControlModifier && key->key() == Qt::Key_C) {
            copy_selected_cells();
            return true;
        }
        if (key->key() == Qt::Key_Delete) {
            clear_selected_cells();
            return true;
        }
        if (key->key() == Qt::Key_Backspace) {
            handle_backspace();
            return true;
        }
    }
    return QMainWindow::eventFilter(obj, event);
}

void FigMainWindow::setup_shortcuts()
{
    QTableWidget *t = ui->tableWidget;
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
        const auto op = b.op;
        connect(shortcut, &QShortcut::activated, this, [this, op] { (this->*op)(); });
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
            row << (it ? it->text() : QString());
        }
        out.push_back(row);
    }
    return out;
}

TextMatrix FigMainWindow::process_table_data(const TextMatrix &raw_data)
{
    if (raw_data.empty() || raw_data.front().isEmpty())
        return {};
    const int rows = int(raw_data.size());
    const int cols = int(raw_data.front().size());
    auto has_content = [&](int c) {
        for (int r = 0; r < rows; ++r)
            if (c < raw_data[size_t(r)].size() && !is_blank(raw_data[size_t(r)][c]))
                return true;
        return false;
    };
    int first = -1;
    for (int c = 0; c < cols && first < 0; ++c)
        if (has_content(c))
            first = c;
    if (first < 0)
        return {};
    int last = first;
    for (int c = cols - 1; c >= 0; --c)
        if (has_content(c)) {
            last = c;
            break;
        }
    TextMatrix out;
    for (const QStringList &row : raw_data)
        out.push_back(row.mid(first, last - first + 1));
    return out;
}

bool FigMainWindow::has_duplicates_except(const QStringList &lst, const QString &exclude_element)
{
    QStringList kept;
    for (const QString &s : lst)
        if (s != exclude_element)
            kept << s;
    return kept.size() != QSet<QString>(kept.begin(), kept.end()).size();
}

TextMatrix FigMainWindow::standard_process(TextMatrix m)
{
    if (m.size() < 2)
        return m;
    bool is_increasing = true;
    bool is_decreasing = true;
    for (const QStringList &row : m) {
        std::vector<double> valid_numbers;
        for (int c = 0; c < 3; ++c) {
            const QString cell = c < row.size() ? row[c] : QString();
            if (!is_blank(cell) && is_number(cell))
                valid_numbers.push_back(vm::to_float(cell));
        }
        for (size_t k = 1; k < valid_numbers.size(); ++k) {
            if (valid_numbers[k] <= valid_numbers[k - 1])
                is_increasing = false;
            if (valid_numbers[k] >= valid_numbers[k - 1])
                is_decreasing = false;
        }
    }
    if (!is_increasing && !is_decreasing)
        return m;
    // Both ends of rows 0 and 1 must equal the corner's value, else both rows get it.
    auto end_is = [&](bool front, double target) {
        for (int r = 0; r < 2; ++r) {
            const QStringList &row = m[size_t(r)];
            if (row.isEmpty())
                return false;
            const QString &cell = front ? row.front() : row.back();
            if (!is_number(cell) || vm::to_float(cell) != target)
                return false;
        }
        return true;
    };
    const double front_value = is_increasing ? 0.0 : 1.0;
    const double back_value = is_increasing ? 1.0 : 0.0;
    const QString front_text = is_increasing ? QStringLiteral("0") : QStringLiteral("1");
    const QString back_text = is_increasing ? QStringLiteral("1") : QStringLiteral("0");
    if (!end_is(true, front_value)) {
        m[0].prepend(front_text);
        m[1].prepend(front_text);
    }
    if (!end_is(false, back_value)) {
        m[0].append(back_text);
        m[1].append(back_text);
    }
    return m;
}

EquilData FigMainWindow::convert_to_equilibrium_format(const TextMatrix &m)
{
    EquilData out;
    if (m.size() < 2)
        return out;
    const QStringList &xs = m[0];
    const QStringList &ys = m[1];
    const int n = int(std::min(xs.size(), ys.size()));
    for (int c = 0; c < n; ++c) {
        if (is_number(xs[c]) && is_number(ys[c]))
            out.emplace_back(vm::to_float(xs[c]), vm::to_float(ys[c]));
    }
    return out;
}

bool FigMainWindow::is_number(const QString &s) { return vm::is_number(s); }

// ------------------------------------------------------------------ the input check

bool FigMainWindow::check_data()
{
    std::vector<QString> problems;
    auto record = [&](const char16_t *m) { problems.push_back(QString::fromUtf16(m)); };

    const QString xd_t = ui->fig_lineEdit_XD_LK->text();
    const QString xw_t = ui->fig_lineEdit_XW_LK->text();
    const QString dk_t = ui->fig_lineEdit_distill_k->text();
    const QString db_t = ui->fig_lineEdit_distill_b->text();
    const QString sk_t = ui->fig_lineEdit_stripping_k->text();
    const QString sb_t = ui->fig_lineEdit_stripping_b->text();

    if (!is_number(xd_t))
        record(u"塔顶组成xd中含有非数字(或空)");
    else if (vm::to_float(xd_t) == 1.0)
        record(u"塔顶组成xd不能等于1");
    if (is_number(xw_t) && vm::to_float(xw_t) == 0.0)
        record(u"塔顶组成xw不能等于O");
    if (!is_number(xw_t))
        record(u"塔底组成xw中含有非数字(或空)");
    if (!is_number(dk_t))
        record(u"精馏线斜率中含有非数字(或空)");
    if (!is_number(db_t))
        record(u"精馏线截距中含有非数字(或空)");
    if (!is_number(sk_t))
        record(u"提馏线斜率中含有非数字(或空)");
    if (!is_number(sb_t))
        record(u"提馏线截距中含有非数字(或空)");
    if (is_number(dk_t) && is_number(sk_t) && vm::to_float(dk_t) == vm::to_float(sk_t))
        record(u"操作线斜率不能相等");

    const TextMatrix vle_data_processed = process_table_data(get_table_raw_data());
    if (vle_data_processed.empty())
        record(u"VLE数据为空白，请填入");
    for (const QStringList &row : vle_data_processed) {
        if (row.size() <= 2)
            record(u"VLE数据：数据点过少");
        for (const QString &cell : row) {
            if (!is_number(cell)) {
                record(u"VLE数据中含有非数字(或空)，注：每一列数据之间不可以有空白列");
            } else {
                const double v = vm::to_float(cell);
                if (!(0.0 <= v && v <= 1.0))
                    record(u"VLE中存在小于0或大于1的数据，注：0~1，不是百分比");
            }
        }
        if (has_duplicates_except(row))
            record(u"VLE数据：x或y数据行中含有重复值，请检查数据");
    }
    if (is_number(xd_t) && is_number(xw_t) && vm::to_float(xw_t) >= vm::to_float(xd_t))
        record(u"轻组分xw不能大于等于xd");

    if (problems.empty()) {
        const double xd = vm::to_float(xd_t);
        const double distill_k = vm::to_float(dk_t);
        const double distill_b = vm::to_float(db_t);
        const double strip_k = vm::to_float(sk_t);
        const double strip_b = vm::to_float(sb_t);
        const double xe = vm::round_to((distill_b - strip_b) / (strip_k - distill_k), 3);
        equalibru_data = convert_to_equilibrium_format(standard_process(vle_data_processed));
        const EquilData &data = *equalibru_data;
        // Below xe at the top no rectifying step exists: the stage counts would be negative.
        if (xd < FigCalSolution::intersection_x(distill_k, distill_b, strip_k, strip_b)) {
            record(u"操作线交点xe不能大于塔顶组成xd");
        } else if (!std::isfinite(xe) || !FigCalSolution::fig_cal_y_from_phase_equilibrium_curve(data, xe)) {
            record(u"操作线数据或VLE数据有误，请核验");
        } else {
            for (const EquilPoint &p : data) {
                const double line = p.first >= xe ? distill_k * p.first + distill_b : strip_k * p.first + strip_b;
                if (vm::round_to(line, 6) >= p.second) {
                    record(u"操作线与相平衡线相交（R≤Rmin）");
                    break;
                }
            }
        }
    }

    if (problems.empty())
        return true;
    QString checked_message;
    for (size_t i = 0; i < problems.size(); ++i)
        checked_message += QStringLiteral("    ❌") + vm::int_text(qint64(i + 1)) + "." + problems[i] + "\n";
    ui->fig_plainTextEdit_display->setPlainText(vm::asctime_now() +
                                                QStringLiteral("\nℹ️数据检查完成，存在以下问题：\n") +
                                                checked_message);
    append(vm::asctime_now() + QStringLiteral("\n......❌数据检查不通过，无法计算......"));
    return false;
}

// ------------------------------------------------------------------ the solve road

void FigMainWindow::set_btn_is_disable(int mode)
{
    stages::set_btn_is_disable({ui->fig_pushButton_fig_solve, ui->fig_checkBox_output_pdf,
                                ui->fig_pushButton_savefig_data, ui->fig_pushButton_exit,
                                ui->fig_pushButton_upld_vle_by_xlsx, ui->fig_pushButton_choose_crt_vle},
                               mode);
}

void FigMainWindow::choose_fig_save_path() { job.choose_savepath(); }

void FigMainWindow::solve_failed(const QString &reason)
{
    job.on_launch_failed(framed(u"❌", QStringLiteral("图解失败：") + reason));
}

void FigMainWindow::on_cal_start()
{
    job.lock();
    try {
        // The check writes its own report; the runner the pass line, the dialog and its outcome.
        if (!job.check_before_draw(check_data())) {
            job.unlock();
            return;
        }
        FigParams p;
        p.xd = vm::to_float(ui->fig_lineEdit_XD_LK->text());
        p.xw = vm::to_float(ui->fig_lineEdit_XW_LK->text());
        p.equil_data = equalibru_data.value_or(EquilData());
        p.distill_k = vm::to_float(ui->fig_lineEdit_distill_k->text());
        p.distill_b = vm::to_float(ui->fig_lineEdit_distill_b->text());
        p.strip_k = vm::to_float(ui->fig_lineEdit_stripping_k->text());
        p.strip_b = vm::to_float(ui->fig_lineEdit_stripping_b->text());
        calsloution = std::make_shared<FigCalSolution>(std::move(p));
        calsloution->fig_cal();
        start_figcadthread(fig_path, ui->fig_checkBox_output_pdf->isChecked());
    } catch (const std::exception &e) {
        solve_failed(QString::fromUtf8(e.what()));
    } catch (...) {
        solve_failed(QStringLiteral("未知错误"));
    }
}

void FigMainWindow::start_figcadthread(const QString &pdf_path, bool if_print)
{
    FigCADThread *worker = factory().make(calsloution, pdf_path, if_print);
    // The two PDF notices are tab 4's own; start and end go through the runner, which
    // follows fig_start, fig_successed and fig_failed.
    connect(worker, &FigCADThread::pdf_start, this, [this] { on_pdf_start(); });
    connect(worker, &FigCADThread::pdf_timeout, this, [this] { on_pdf_timeout(); });
    job.start(worker, {[this] { on_fig_start(); }, [this] { on_figcad_success(); }, [this] { on_figcad_failed(); }});
}

FigCADThread *FigMainWindow::fig_cad_thread() const { return qobject_cast<FigCADThread *>(job.thread.data()); }

FigMainWindow::CadThreadFactory FigMainWindow::set_cad_thread_factory(CadThreadFactory f)
{
    return factory().set(std::move(f));
}

// ------------------------------------------------------------------ the job's messages

void FigMainWindow::on_fig_start()
{
    append(vm::asctime_now() + framed(u"ℹ️", QStringLiteral("开始图解（约30s），请勿进行其他操作")));
}

void FigMainWindow::on_pdf_start()
{
    append(framed(u"ℹ️", QStringLiteral("开始输出PDF（约30s），请勿进行其他操作")));
}

void FigMainWindow::on_pdf_timeout()
{
    append(framed(u"ℹ️", QStringLiteral("PDF输出超时，可能未成功生成，请稍后再试")));
}

void FigMainWindow::on_figcad_success()
{
    if (calsloution) {
        const int d = calsloution->distill_stages;
        const int s = calsloution->strip_stages;
        append(vm::asctime_now() + QStringLiteral("\n......✅图解完成！......\n") + "理论板数(不包括再沸器)：" +
               vm::int_text(d + s) + "块,其中精馏段：" + vm::int_text(d) + "块,提馏段(包括进料板、不包括再沸器)：" +
               vm::int_text(s) + "块;进料板在第" + vm::int_text(d + 1) + "块");
        append(QStringLiteral("\n塔板分布如下：\n"));
        calsloution->distribution += calsloution->distribution_text();
        append(calsloution->distribution);
    }
    set_btn_is_disable(0);
}

void FigMainWindow::on_figcad_failed()
{
    append(QStringLiteral("......❌图解失败：可能有其他操作，请稍后重试......"));
    set_btn_is_disable(0);
}

// ------------------------------------------------------------------ the Word report

void FigMainWindow::choose_docx_save_path()
{
    docx_path = vm::dialogs::save_file_name(ui->centralwidget->window(), QStringLiteral("选择文件保存位置"),
                                            QStringLiteral("塔板组成分布.docx"), QStringLiteral("WORD文档 (*.docx)"));
    append(docx_path->isEmpty() ? framed(u"ℹ️", QStringLiteral("取消选择保存位置"))
                                : framed(u"ℹ️", QStringLiteral("选择完成")));
}

void FigMainWindow::on_savedocx()
{
    try {
        choose_docx_save_path();
        if (!docx_path || docx_path->isEmpty())
            return;
        if (calsloution && !calsloution->distribution.isEmpty()) {
            const QString mes = calsloution->fig_write_to_docx(*docx_path);
            docx_path.reset();
            append(framed(u"ℹ️", mes));
        } else {
            append(framed(u"ℹ️", QStringLiteral("无计算结果可以保存")));
        }
    } catch (...) {
        // fig_write_to_docx reports its own failures; nothing else here can fail.
    }
}

}  // namespace vm::stages
