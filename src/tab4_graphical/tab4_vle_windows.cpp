/*
 * Two modal windows put equilibrium points into the table of their parent window. The chooser
 * looks the selected system up in a map filled from the built-in list and writes its points as
 * texts. The import window reads a worksheet in the chosen arrangement, validates it, turns it
 * into one x row and one y row without headers, and writes those. Both find the table with
 * vle_table_of and write it with fill_vle_table. The end of the code holds the replaceable
 * factories through which such windows are created.
 */
#include "tab4_graphical/tab4_vle_windows.h"

#include "UI/vle_import_ui.h"
#include "core/guard.h"
#include "widgets/seams.h"
#include "core/textnum.h"
#include "tab4_graphical/tab4_log.h"
#include "tab4_graphical/tab4_vle_table.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include <stdexcept>

namespace vm::tab4 {

namespace {

// The reading and the later reshaping both compare the combo box's text with these constants, so
// they have to equal the form's entries character for character.
const QString kVertical = QStringLiteral("垂直");
const QString kHorizontal = QStringLiteral("水平");

// Reads the message as UTF-8, the encoding toStdString() writes, so the Chinese texts thrown below
// survive the trip through what().
QString what_text(const std::exception &e) { return QString::fromUtf8(e.what()); }

// Logs the message at ERROR, then fails with it.
[[noreturn]] void refuse(const QString &message)
{
    logger().error(message);
    throw std::runtime_error(message.toStdString());
}

// Keeps the order of the cells, so index c of the result becomes column c of the table.
QStringList texts(const QList<vm::office::XlsxValue> &row)
{
    QStringList out;
    for (const auto &v : row)
        out << v.text;
    return out;
}

}  // namespace

// Built at the first call and shared from then on. A name is both the combo box entry and the key
// of vle_data, so names have to be unique: a repeated one would replace the earlier system in the
// map. Each list runs from (0, 0) to (1, 1) with x and y rising, which the solver's lookup relies
// on, as it matches rising segments. The first list meets the diagonal at 0.8943, the azeotrope,
// and from there to 1 its interpolation is simply y = x.
const std::vector<BuiltinVleSystem> &builtin_vle_systems()
{
    static const std::vector<BuiltinVleSystem> systems{
        {QStringLiteral("乙醇水"),
         {{0.0, 0.0},
          {0.019, 0.17},
          {0.0721, 0.3891},
          {0.0966, 0.4375},
          {0.1238, 0.4704},
          {0.1661, 0.5089},
          {0.2337, 0.5445},
          {0.2608, 0.558},
          {0.3273, 0.5826},
          {0.3965, 0.6122},
          {0.5079, 0.6564},
          {0.5198, 0.6599},
          {0.5732, 0.6841},
          {0.6763, 0.7385},
          {0.7472, 0.7815},
          {0.8943, 0.8943},
          {1.0, 1.0}},
         QStringLiteral("化学工程手册")},
        {QStringLiteral("甲醇水"),
         {{0.0, 0.0},
          {0.02, 0.134},
          {0.04, 0.23},
          {0.06, 0.304},
          {0.08, 0.365},
          {0.1, 0.418},
          {0.15, 0.517},
          {0.2, 0.579},
          {0.3, 0.665},
          {0.4, 0.729},
          {0.5, 0.779},
          {0.6, 0.825},
          {0.7, 0.87},
          {0.8, 0.915},
          {0.9, 0.958},
          {0.95, 0.979},
          {1.0, 1.0}},
         QStringLiteral("化学工程手册。")},
        {QStringLiteral("苯甲苯"),
         {{0.0, 0.0},
          {0.0333, 0.0714},
          {0.078, 0.1625},
          {0.1136, 0.2323},
          {0.2056, 0.3757},
          {0.2588, 0.4511},
          {0.3179, 0.524},
          {0.3731, 0.5858},
          {0.3952, 0.6049},
          {0.4616, 0.6761},
          {0.5326, 0.7375},
          {0.6125, 0.7935},
          {0.6742, 0.8353},
          {0.7193, 0.8622},
          {0.7832, 0.9002},
          {0.8732, 0.943},
          {0.9315, 0.97},
          {0.9767, 0.99},
          {1.0, 1.0}},
         QStringLiteral("Huaxue Gongcheng, 1991, 19, 56-60 Vapor-liquid equilibrium of binary and "
                        "ternary systems comprising benzene, toluene and p-xylene")},
        {QStringLiteral("苯氯苯"),
         {{0.0, 0.0},
          {0.09, 0.259},
          {0.193, 0.483},
          {0.279, 0.612},
          {0.391, 0.717},
          {0.462, 0.782},
          {0.549, 0.83},
          {0.6, 0.856},
          {0.71, 0.9},
          {0.801, 0.935},
          {0.884, 0.967},
          {0.922, 0.974},
          {0.972, 0.985},
          {1.0, 1.0}},
         QStringLiteral(
             "J. Chem. Eng. Data, 2001, 46, 256-260 Vapor-Liquid Equilibria of Binary and "
             "Ternary Mixtures of Benzene, Cyclohexane, and Chlorebenzene at 40 kPa and "
             "101.3 kPa")},
    };
    return systems;
}

// ------------------------------------------------------------------ chooser

VLESystemSelectWindow::VLESystemSelectWindow(QWidget *parent) : QMainWindow(parent)
{
    setup_ui();
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(450, 230);
    setWindowTitle(QStringLiteral("选择内置的VLE数据"));
    for (const auto &s : builtin_vle_systems())
        vle_data.insert(s.name, {s.points, s.source});
    // Comes after the map is filled, because it also shows the source of the initial selection,
    // which is looked up in vle_data.
    bind_signals();
}

void VLESystemSelectWindow::setup_ui()
{
    auto *central = new QWidget;
    // The window takes ownership of the central widget, and the layouts make the controls its
    // children, so none of the member pointers is deleted by hand.
    setCentralWidget(central);
    auto *layout = new QVBoxLayout(central);
    layout->setSpacing(15);
    layout->setContentsMargins(25, 25, 25, 25);

    label = new QLabel(QStringLiteral("请选择二元物系："));
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);

    combobox_system = new QComboBox;
    QStringList names;
    for (const auto &s : builtin_vle_systems())
        names << s.name;
    combobox_system->addItems(names);
    // Selects the default by name, so it stays the same if the list is reordered. No signal is
    // connected yet, so this does not reach on_system_changed.
    combobox_system->setCurrentText(QStringLiteral("乙醇水"));
    combobox_system->setMinimumHeight(30);
    layout->addWidget(combobox_system);

    lineedit_source = new QTextEdit;
    lineedit_source->setReadOnly(true);
    lineedit_source->setPlaceholderText(QStringLiteral("数据来源"));
    lineedit_source->setMinimumHeight(45);
    lineedit_source->setMaximumHeight(80);
    lineedit_source->setAlignment(Qt::AlignLeft);
    lineedit_source->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QPalette palette = lineedit_source->palette();
    palette.setColor(QPalette::PlaceholderText, QColor(128, 128, 128));
    palette.setColor(QPalette::Text, QColor(128, 128, 128));
    lineedit_source->setPalette(palette);
    lineedit_source->setStyleSheet(QStringLiteral(
        "\n            QTextEdit {\n                padding: 5px;\n"
        "                border: 1px solid #c0c0c0;\n                background-color: white;\n"
        "                border-radius: 2px;\n            }\n        "));
    layout->addWidget(lineedit_source);

    auto *buttons = new QHBoxLayout;
    // This stretch and the one after the buttons share the spare width and keep the pair centred.
    buttons->addStretch();
    pushbutton_confirm = new QPushButton(QStringLiteral("确认"));
    pushbutton_confirm->setFixedSize(100, 35);
    buttons->addWidget(pushbutton_confirm);
    pushbutton_cancel = new QPushButton(QStringLiteral("取消"));
    pushbutton_cancel->setFixedSize(100, 35);
    buttons->addWidget(pushbutton_cancel);
    buttons->addStretch();
    layout->addLayout(buttons);
}

void VLESystemSelectWindow::bind_signals()
{
    connect(pushbutton_confirm, &QPushButton::clicked, this, [this] { on_confirm_clicked(); });
    connect(pushbutton_cancel, &QPushButton::clicked, this, &QWidget::close);
    connect(combobox_system, &QComboBox::currentTextChanged, this,
            [this](const QString &text) { on_system_changed(text); });
    // The signal reports later changes only, so the source of the system already selected is shown
    // here.
    update_source_display();
}

void VLESystemSelectWindow::on_confirm_clicked()
{
    vm::guarded(
        [this] {
            const QString name = combobox_system->currentText();
            const auto it = vle_data.constFind(name);
            // Returns before close(), so the window stays open for another choice when the name
            // has no entry.
            if (it == vle_data.constEnd()) {
                logger().warning(QStringLiteral("未找到系统 ") + name + QStringLiteral(" 的数据"));
                return;
            }
            // This call handles its own failures, so the window closes afterwards even if nothing
            // could be written.
            set_vle_data_to_main_table(it->first);
            close();
        },
        // Nothing above is expected to throw; the event loop must never see it.
        [](const QString &) {});
}

void VLESystemSelectWindow::on_system_changed(const QString &) { update_source_display(); }

void VLESystemSelectWindow::update_source_display()
{
    const auto it = vle_data.constFind(combobox_system->currentText());
    // A name without an entry clears both the box and its tooltip instead of leaving the previous
    // system's source. The tooltip carries the full text, as the box is at most 80 pixels high and
    // may need scrolling.
    const QString source = it == vle_data.constEnd() ? QString() : it->second;
    lineedit_source->setToolTip(source);
    lineedit_source->setPlainText(source);
}

QString VLESystemSelectWindow::get_selected_system() const
{
    return combobox_system->currentText();
}

void VLESystemSelectWindow::set_vle_data_to_main_table(const EquilibriumPoints &equilibrium_data)
{
    vm::guarded(
        [&] {
            QTableWidget *table = vle_table_of(parent());
            if (!table)
                return;
            // Handled here because fill_vle_table throws on an empty list; the columns stay and
            // only their contents go.
            if (equilibrium_data.empty()) {
                table->clearContents();
                return;
            }
            // Splits the pairs into two text lists of equal length, as fill_vle_table demands; the
            // points pass through text just like typed ones.
            QStringList x, y;
            for (const auto &[xi, yi] : equilibrium_data) {
                x << vm::float_text(xi);
                y << vm::float_text(yi);
            }
            fill_vle_table(*table, x, y);
        },
        [](const QString &reason) {
            logger().error(QStringLiteral("设置VLE数据到表格时出错: ") + reason);
        });
}

// ------------------------------------------------------------------ import window

VLEImportWindow::VLEImportWindow(QWidget *parent)
    : QMainWindow(parent), ui(std::make_unique<vm::vle_import_ui::Ui_VLEImportWindow>())
{
    // Has to come first: the lines below and bind_signals use the widgets it creates.
    ui->setupUi(this);
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(400, 200);
    ui->combobox_data_arrangement->setCurrentText(kVertical);
    bind_signals();
}

// Defined here, where Ui_VLEImportWindow is a complete type. The header only declares it, and
// unique_ptr needs the full type to delete it.
VLEImportWindow::~VLEImportWindow() = default;

void VLEImportWindow::bind_signals()
{
    connect(ui->pushbutton_upld_xlsx, &QPushButton::clicked, this,
            [this] { on_select_excel_file(); });
    connect(ui->pushbutton_cancel, &QPushButton::clicked, this, &QWidget::close);
}

void VLEImportWindow::on_select_excel_file()
{
    DataMatrix rows;
    // Stays false when the file dialog is cancelled or a step throws; the table is then left as it
    // was and the window stays open.
    bool read = false;
    vm::guarded(
        [&] {
            const QString file_path =
                vm::dialogs::open_file_name(this, QStringLiteral("选择Excel文件"), QString(),
                                            QStringLiteral("Excel文件 (*.xlsx)"));
            if (file_path.isEmpty())
                return;
            DataMatrix data_matrix = read_excel_to_matrix(file_path);
            validate_data_matrix(data_matrix);
            const QString arrangement = ui->combobox_data_arrangement->currentText();
            if (arrangement == kVertical) {
                // Validation has made sure of at least two rows of equal width, so a data row
                // remains after the header goes and r[k] stays in range. The loop then turns
                // columns into rows: (0, 0), (0.5, 0.7), (1, 1) become 0, 0.5, 1 and 0, 0.7, 1.
                data_matrix.removeFirst();  // the header row
                for (qsizetype k = 0; k < data_matrix.first().size(); ++k) {
                    QList<vm::office::XlsxValue> line;
                    for (const auto &r : data_matrix)
                        line << r[k];
                    rows << line;
                }
            } else {
                // The horizontal sheet already has x and y as rows, so only the label at the start
                // of each is dropped.
                rows = data_matrix;
                if (rows.first().size() > 1)
                    for (auto &r : rows)
                        r.removeFirst();  // the labels
            }
            read = true;
        },
        [this](const QString &reason) {
            show_failure(QStringLiteral("处理Excel文件时出错: ") + reason);
        });
    // Done outside the guard because the call reports its own failures with a different prefix and
    // closes the window itself.
    if (read)
        set_data_to_tablewidget_matrix(rows);
}

DataMatrix VLEImportWindow::read_excel_to_matrix(const QString &file_path)
{
    try {
        vm::office::XlsxLimits limits;
        limits.text_total = kMaxTextChars;
        vm::office::XlsxReader reader(file_path, limits);
        const QString arrangement = ui->combobox_data_arrangement->currentText();
        DataMatrix data_matrix;
        vm::office::XlsxRow row;
        // Each worksheet row gives its leading run of values, at most `width` of them; the
        // reader passes over the columns beyond, so a wide row costs nothing here.
        auto leading = [&row](int width) {
            QList<vm::office::XlsxValue> values;
            for (int c = 0; c < width; ++c) {
                // The first empty cell ends the run, so 0.1, empty, 0.3 gives one value. A gap
                // thus shows up as a shorter row, which validation refuses, rather than as points
                // shifted to the left.
                const vm::office::XlsxValue *v = row.at(c);
                if (!v)
                    break;
                values << *v;
            }
            return values;
        };
        if (arrangement == kVertical) {
            reader.keep_columns(2);
            // The header and one row past the most points allowed, which the check refuses.
            while (data_matrix.size() < kMaxPoints + 2 && reader.next_row(row)) {
                const auto values = leading(2);
                // A row whose first cell is empty ends the data, so anything further down the
                // sheet is not read.
                if (values.isEmpty())
                    break;
                data_matrix << values;
            }
        } else if (arrangement == kHorizontal) {
            // One label, 1000 points and one more: 1002 columns. A row that fills them all has
            // 1001 points, which the validation can then tell from an allowed 1000.
            reader.keep_columns(kMaxPoints + 2);
            for (int r = 0; r < 2 && reader.next_row(row); ++r) {
                const auto values = leading(kMaxPoints + 2);
                if (values.isEmpty())
                    break;
                data_matrix << values;
            }
        }
        // Still empty if the arrangement text equals neither constant; the validation then refuses
        // it as a file without data.
        return data_matrix;
    } catch (const std::exception &e) {
        // The prefix tells a workbook that cannot be read from one whose contents are refused. The
        // caller puts its own prefix in front when it shows the failure.
        const QString line = QStringLiteral("读取Excel文件失败: ") + what_text(e);
        logger().error(line);
        throw std::runtime_error(line.toStdString());
    }
}

void VLEImportWindow::validate_data_matrix(const DataMatrix &data_matrix)
{
    // The order of the checks matters: first() below needs at least one row, and later steps rely
    // on the two rows and equal widths established here.
    if (data_matrix.isEmpty())
        refuse(QStringLiteral("Excel文件中没有有效数据"));
    if (data_matrix.size() < 2)
        refuse(QStringLiteral("数据行数不足，至少需要2行数据"));
    const qsizetype width = data_matrix.first().size();
    // Compares every row with the first. The message counts from 1 and includes the header, so
    // index 2 is reported as row 3.
    for (qsizetype i = 0; i < data_matrix.size(); ++i)
        if (data_matrix[i].size() != width)
            refuse(QStringLiteral("第") + vm::int_text(i + 1) +
                   QStringLiteral("行的列数与其他行不一致"));
    // Two rows with at least one point are all the table takes.
    if (width < 2)
        refuse(QStringLiteral("数据不足：需要x、y两组数据，请检查数据排列方式"));
    // The matrix still has the worksheet's orientation, so the points may lie along either side,
    // and one header row or label is subtracted. 1001 rows are 1000 points and pass; 1002 rows are
    // refused.
    if (data_matrix.size() - 1 > kMaxPoints || width - 1 > kMaxPoints)
        refuse(QStringLiteral("数据点超过1000个，请检查工作簿"));
}

QString VLEImportWindow::get_data_arrangement() const
{
    // Any text other than the vertical entry counts as horizontal here.
    return ui->combobox_data_arrangement->currentText() == kVertical ? QStringLiteral("vertical")
                                                                     : QStringLiteral("horizontal");
}

void VLEImportWindow::set_data_to_tablewidget_matrix(const DataMatrix &data_matrix)
{
    vm::guarded(
        [&] {
            QTableWidget *table = vle_table_of(parent());
            // Unlike the chooser, which quietly does nothing without a table, the import tells the
            // user.
            if (!table)
                refuse(QStringLiteral("未找到主窗口的tableWidget"));
            // Protects the access to data_matrix[1] below; differing lengths of the two rows are
            // left to fill_vle_table.
            if (data_matrix.size() != 2)
                throw std::invalid_argument("需要x、y两行数据");
            fill_vle_table(*table, texts(data_matrix[0]), texts(data_matrix[1]));
        },
        [this](const QString &reason) {
            show_failure(QStringLiteral("设置数据到tableWidget时出错: ") + reason);
        });
    // Outside the guard, so the window closes after a failed write too.
    close();
}

void VLEImportWindow::show_failure(const QString &line)
{
    // The log gets the same line as the user, prefix included.
    logger().error(line);
    vm::dialogs::warning(this, QStringLiteral("导入失败"), line);
}

void VLEImportWindow::closeEvent(QCloseEvent *event)
{
    // The window is kept and reused, so the arrangement is reset for the next opening. Doing it
    // here covers the cancel button, the close after an import and the title bar alike.
    ui->combobox_data_arrangement->setCurrentText(kVertical);
    QMainWindow::closeEvent(event);
}

// ------------------------------------------------------------------ what tab 4 opens

namespace {
QMainWindow *real_chooser(QMainWindow *tab4) { return new VLESystemSelectWindow(tab4); }
QMainWindow *real_importer(QMainWindow *tab4) { return new VLEImportWindow(tab4); }

// A static inside a function is initialised at its first use, so the factory is ready even if
// other static initialisers ask for it. The reference lets set_vle_window_factories assign to it.
VleWindowFactory &chooser()
{
    static VleWindowFactory f = real_chooser;
    return f;
}
VleWindowFactory &importer()
{
    static VleWindowFactory f = real_importer;
    return f;
}
}  // namespace

void set_vle_window_factories(VleWindowFactory c, VleWindowFactory i)
{
    // An empty std::function would throw when called, so it is replaced by the real factory and
    // the stored one can always be called.
    chooser() = c ? std::move(c) : VleWindowFactory(real_chooser);
    importer() = i ? std::move(i) : VleWindowFactory(real_importer);
}

// Returns a copy, so a later replacement does not affect a factory already fetched.
VleWindowFactory vle_chooser_factory() { return chooser(); }
VleWindowFactory vle_importer_factory() { return importer(); }

}  // namespace vm::tab4
