/*
 * Builds the tray tab's window: a form is set up, given its start-up state and then wired so that
 * its controls call free handler functions taking the form. Handlers bound through the local bind
 * helper run inside vm::guarded, which turns a failure into a log line carrying the handler's
 * name. The pictures of the two choosers are SVG texts assembled by macros at compile time, kept
 * in one shared map and handed to the combo box entries for the delegate to paint. Presses on the
 * two help labels arrive through an event filter and go to the main window's help host, or to a
 * notice when there is none.
 */
#include "tab2_tray_layout/tab2_window.h"

#include <QEvent>
#include <QPainter>
#include <QStandardItemModel>

#include "core/guard.h"
#include "widgets/app.h"
#include "widgets/help_hook.h"
#include "widgets/picture_entry.h"
#include "widgets/seams.h"
#include "tab2_tray_layout/tab2_handlers.h"
#include "tab2_tray_layout/tab2_holes.h"
#include "tab2_tray_layout/tab2_log.h"

namespace vm::tab2 {

// ------------------------------------------------------------------ picture choosers

namespace {

// The five pictures in the user units of their documents. Holes: light-blue rings of
// radius 30; dashed centre lines in black.
#define VM_HOLE(x, y)                                                                              \
    "<circle cx=\"" x "\" cy=\"" y                                                                 \
    "\" r=\"30\" fill=\"none\" stroke=\"#8ab4f8\" stroke-width=\"12\"/>"
// Arguments must be string literals, since adjacent literals are what joins the pieces into one
// constant; a bare number would not compile.
#define VM_DASH(x1, y1, x2, y2)                                                                    \
    "<line x1=\"" x1 "\" y1=\"" y1 "\" x2=\"" x2 "\" y2=\"" y2                                     \
    "\" stroke=\"#000\" stroke-width=\"2\" stroke-dasharray=\"10,5\"/>"
// All corners go in as one literal: its commas sit inside the quotes, so the preprocessor still
// sees a single argument.
#define VM_TRIANGLE(points)                                                                        \
    "<polygon points=\"" points "\" fill=\"none\" stroke=\"#8ab4f8\" stroke-width=\"4\"/>"
// The liquid-flow arrow under the three layout pictures; its tip points left.
#define VM_FLOW_ARROW                                                                              \
    "<line x1=\"320\" y1=\"370\" x2=\"250\" y2=\"370\" stroke=\"#000\" stroke-width=\"9\"/>"       \
    "<polygon points=\"280,350 200,370 280,390 250,370\" fill=\"#000\"/>"                          \
    "<text x=\"250\" y=\"345\" font-size=\"38\" fill=\"#000\" text-anchor=\"middle\" "             \
    "font-family=\"思源黑体, Source Han Sans SC, Noto Sans SC, sans-serif\">Liq.</text>"
// Opens the svg element without closing it, so each picture built on it has to end with "</svg>".
// The view box is 400 square, which puts the tray centre at 200,200.
#define VM_CENTRE_SVG                                                                              \
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"400\" viewBox=\"0 0 400 400\">"
// Shows x from 160 to 460 and y from 0 to 400. In the staggered picture the leftmost ring, centred
// at x = 200 with radius 30 and half a stroke of 6, reaches 164 and so stays in view.
#define VM_LAYOUT_SVG                                                                              \
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"300\" height=\"300\" viewBox=\"160 0 300 400\">"

// A: a hole on the tray centre, its six neighbours 100 away on a hexagon.
constexpr const char kSvgA[] = VM_CENTRE_SVG VM_DASH("0", "200", "400", "200")
    VM_DASH("200", "0", "200", "400") VM_DASH("180", "200", "220", "200")
        VM_DASH("200", "180", "200", "220") VM_HOLE("200", "200") VM_HOLE("200", "300")
            VM_HOLE("113.4", "250") VM_HOLE("113.4", "150") VM_HOLE("200", "100")
                VM_HOLE("286.6", "150") VM_HOLE("286.6", "250") "</svg>";

// B: the centre midway between two holes of the vertical centre line.
constexpr const char kSvgB[] = VM_CENTRE_SVG VM_DASH("0", "200", "400", "200")
    VM_DASH("200", "0", "200", "400") VM_HOLE("200", "142.3") VM_HOLE("200", "257.7")
        VM_HOLE("100", "200") VM_HOLE("300", "200") "</svg>";

// In line: the staggered triangle turned so that one side runs with the flow.
constexpr const char kSvgInLine[] =
    VM_LAYOUT_SVG "<g transform=\"translate(40,0) rotate(-90 200 200)\">" VM_TRIANGLE(
        "200,142.3 200,257.7 300,200") VM_HOLE("200", "142.3") VM_HOLE("200", "257.7")
        VM_HOLE("300", "200") "</g>" VM_FLOW_ARROW "</svg>";

// Staggered: one side across the flow, the opposite corner downstream.
constexpr const char kSvgStaggered[] = VM_LAYOUT_SVG VM_TRIANGLE("300,142.3 300,257.7 200,200")
    VM_HOLE("300", "142.3") VM_HOLE("300", "257.7") VM_HOLE("200", "200") VM_FLOW_ARROW "</svg>";

// Isosceles: base t' across the flow in orange, height h' along it in green.
constexpr const char kSvgIsosceles[] = VM_LAYOUT_SVG VM_TRIANGLE("330,142.3 330,257.7 200,200")
    VM_HOLE("330", "142.3") VM_HOLE("330", "257.7") VM_HOLE(
        "200",
        "200") "<line x1=\"330\" y1=\"142.3\" x2=\"330\" y2=\"257.7\" stroke=\"#ff7f0e\" stroke-width=\"6\"/>"
               "<line x1=\"200\" y1=\"200\" x2=\"330\" y2=\"200\" stroke=\"#2ca02c\" stroke-width=\"6\" "
               "stroke-dasharray=\"6,4\"/>" VM_FLOW_ARROW "</svg>";

#undef VM_HOLE
#undef VM_DASH
#undef VM_TRIANGLE
#undef VM_FLOW_ARROW
#undef VM_CENTRE_SVG
#undef VM_LAYOUT_SVG

// The keys have to equal the entry texts given in init_shape_combo, which looks pictures up by
// them. The texts are decoded as UTF-8 because the flow arrow's font list holds Chinese
// characters.
QMap<QString, QString> make_svg_data()
{
    QMap<QString, QString> m;
    m.insert(QStringLiteral("A"), QString::fromUtf8(kSvgA));
    m.insert(QStringLiteral("B"), QString::fromUtf8(kSvgB));
    m.insert(kLayoutInLine, QString::fromUtf8(kSvgInLine));
    m.insert(kLayoutStaggered, QString::fromUtf8(kSvgStaggered));
    m.insert(kLayoutIsosceles, QString::fromUtf8(kSvgIsosceles));
    return m;
}

}  // namespace

// The map is built on the first call and lives until the program ends, so the reference may be
// kept, and no other file's static initialisation depends on it being ready.
const QMap<QString, QString> &tb_svg_data()
{
    static const QMap<QString, QString> data = make_svg_data();
    return data;
}

// ------------------------------------------------------------------ window

const QString help_label_style = QStringLiteral(
    "\n                QLabel {\n                    color: #003e92;\n"
    "                    text-decoration: underline;\n                }\n"
    "                QLabel:hover {\n                    color: #0056b3;\n                }\n"
    "            ");

namespace {

// Shared by all windows of the tab; empty means vm::exit_program is used.
ExitFunction g_exit;

void end_program(int code)
{
    if (g_exit)
        g_exit(code);
    else
        vm::exit_program(code);
}

// The report of a handler's boundary (vm::guarded): a failure ends only this run and is
// logged with the handler's name.
auto log_failure_of(const char *name)
{
    // Only the pointer to the name is captured, so it must outlive the connection; the callers
    // here pass string literals. Both texts are filled in by one arg call, so a "%1" inside the
    // reason is left as it is.
    return [name](const QString &why) {
        logger().error(QStringLiteral("塔板布置图：%1 出错: %2").arg(QLatin1String(name), why));
    };
}

}  // namespace

// After the swap the parameter holds the former function, which is returned. Passing that result
// back in later restores the earlier state, even when it was empty.
ExitFunction set_exit_function(ExitFunction f)
{
    std::swap(g_exit, f);
    return f;
}

// The order matters: setupUi creates the widgets, the start values come next, and the handlers are
// bound last so that setting those values does not run them. The window has no Qt parent;
// main_window is only remembered, not made its owner.
tbMainWindow::tbMainWindow(QWidget *main_window_) : QMainWindow(nullptr), main_window(main_window_)
{
    ui.setupUi(this);
    tb_init_main_ui(ui);
    tb_bind_control(ui);
}

// Runs before the form itself is destroyed, while the job can still be reached. Deleting a null
// pointer does nothing, so a window without a progress dialog needs no test.
tbMainWindow::~tbMainWindow() { delete ui.job.progress_dialog.data(); }

// The parameter hides the member of the same name, while init_shape_combo works on the member, so
// the caller must pass this window's own form.
void tbMainWindow::tb_init_main_ui(Tab2Form &ui)
{
    try {
        // Disabling stops typing only. Code can still set these texts, and textChanged then fires
        // as usual, which is how the handler of tb_lineEdit_lw can run at all.
        ui.tb_lineEdit_lw_BI_D->setDisabled(true);
        ui.tb_lineEdit_dysjx_di->setDisabled(true);
        ui.tb_lineEdit_dysjx_h->setDisabled(true);
        ui.tb_lineEdit_jky_behd_Ws->setDisabled(true);
        ui.tb_lineEdit_lw->setDisabled(true);
        ui.tb_comboBox_D->setCurrentText(QStringLiteral("1000"));
        ui.tb_lineEdit_real_holes->setDisabled(true);
        ui.tb_comboBox_sheetsize->setCurrentText(QStringLiteral("A4"));
        init_shape_combo();
        ui.label_yiliuqu->setStyleSheet(help_label_style);
        ui.label_else->setStyleSheet(help_label_style);
        // Both are called by hand because nothing is connected yet; later the tab widget and
        // tb_comboBox_taban_fenkuai trigger them.
        update_tb_tabWidget_font(ui);
        update_tb_svg(ui);
    } catch (const std::exception &e) {
        // The tab cannot work half set up: say why, then end the program with status 1.
        const QString error = QString::fromUtf8(e.what());
        logger().error(QStringLiteral("塔板布置图：初始化失败: ") + error);
        vm::dialogs::critical(nullptr, QStringLiteral("错误"),
                              QStringLiteral("塔板布置图初始化失败：") + error);
        // Thrown from inside the catch block, so this try does not catch it again and it leaves
        // the constructor.
        throw vm::ExitRequest(1);
    }
}

void tbMainWindow::init_shape_combo()
{
    // Model and delegate get the box as parent and are freed with it; the box does not take over a
    // delegate by itself.
    const auto fill = [](QComboBox *box, const QStringList &keys, int text_offset) {
        auto *model = new QStandardItemModel(box);
        for (const QString &key : keys) {
            auto *item = new QStandardItem(key);
            // The delegate gets the picture as SVG text under UserRole. A key missing from the map
            // gives an empty text here, not an error.
            item->setData(tb_svg_data().value(key), Qt::UserRole);
            model->appendRow(item);
        }
        // Setting a model can change the current text and emit currentTextChanged. During
        // construction no handler is bound yet; a later call could run on_hole_layout_changed.
        box->setModel(model);
        box->setItemDelegate(new SvgDelegate(text_offset, box));
    };
    fill(ui.tb_comboBox_yxckp_ab, {QStringLiteral("A"), QStringLiteral("B")}, 70);
    fill(ui.tb_comboBox_hole_layout, {kLayoutInLine, kLayoutStaggered, kLayoutIsosceles}, 50);
}

void tbMainWindow::tb_bind_control(Tab2Form &ui)
{
    // Lambdas copy this pointer and so do not depend on the parameter. With the form's context
    // object as receiver, Qt drops the connections when that object is destroyed.
    Tab2Form *form = &ui;
    QObject *context = &ui.context;
    const auto bind = [form, context](auto *sender, auto signal, void (*handler)(Tab2Form &),
                                      const char *name) {
        // Captured by value, since bind's parameters are gone once it returns. The lambda takes no
        // arguments, so one helper fits signals with differing ones.
        QObject::connect(sender, signal, context, [form, handler, name] {
            vm::guarded([&] { handler(*form); }, log_failure_of(name));
        });
    };

    // Bound directly, as it needs no form. g_exit is read at the click, so a function set after
    // the window was built still counts.
    QObject::connect(ui.tb_pushButton_exit, &QPushButton::clicked, context, [] { end_program(0); });
    // clicked comes from the user's action and not from setChecked, whereas textChanged and
    // currentTextChanged also fire when code sets a new text. A handler that writes into another
    // bound field therefore runs that field's handler too, nested inside its own run.
    bind(ui.tb_checkBox_IF_auto_tbfk, &QCheckBox::clicked, on_if_auto_tbfk_clicked,
         "on_if_auto_tbfk_clicked");
    bind(ui.tb_comboBox_hole_layout, &QComboBox::currentTextChanged, on_hole_layout_changed,
         "on_hole_layout_changed");
    bind(ui.tb_comboBox_D, &QComboBox::currentTextChanged, on_D_changed, "on_D_changed");
    bind(ui.checkBox_IF_auto_ws_same, &QCheckBox::clicked, on_if_auto_ws_same_clicked,
         "on_if_auto_ws_same_clicked");
    bind(ui.tb_lineEdit_yly_frt_Ws, &QLineEdit::textChanged, on_yly_frt_Ws_changed,
         "on_yly_frt_Ws_changed");
    bind(ui.tb_lineEdit_lw, &QLineEdit::textChanged, on_lw_chanded, "on_lw_chanded");
    bind(ui.tb_lineEdit_Wd, &QLineEdit::textChanged, on_wd_chanded, "on_wd_chanded");
    bind(ui.tb_radioButton_base_lw, &QRadioButton::clicked, on_base_lw_clicked,
         "on_base_lw_clicked");
    bind(ui.tb_radioButton_base_wd, &QRadioButton::clicked, on_base_wd_clicked,
         "on_base_wd_clicked");
    bind(ui.tb_pushButton_check, &QPushButton::clicked, tb_pushbutton_check_on_clicked,
         "tb_pushbutton_check_on_clicked");
    bind(ui.tb_pushButton_draw, &QPushButton::clicked, tb_pushbutton_draw_on_clicked,
         "tb_pushbutton_draw_on_clicked");
    bind(ui.tb_pushButton_opendrawpic, &QPushButton::clicked, tb_pushbutton_opendrawpic_on_clicked,
         "tb_pushbutton_opendrawpic_on_clicked");
    bind(ui.tb_pushButton_clean_input, &QPushButton::clicked, tb_clean_input, "tb_clean_input");
    // A QLabel has no clicked signal, so its mouse presses are picked up in eventFilter.
    ui.label_yiliuqu->installEventFilter(this);
    ui.label_else->installEventFilter(this);
    bind(ui.tb_tabWidget, &QTabWidget::currentChanged, update_tb_tabWidget_font,
         "update_tb_tabWidget_font");
    bind(ui.tb_comboBox_taban_fenkuai, &QComboBox::currentTextChanged, update_tb_svg,
         "update_tb_svg");
}

bool tbMainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The second press of a quick pair arrives as a double-click event instead of a press; without
    // that case it would be passed on unanswered.
    const bool press =
        event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    if (press && (watched == ui.label_yiliuqu || watched == ui.label_else)) {
        const QString key =
            watched == ui.label_yiliuqu ? QStringLiteral("yiliuqu") : QStringLiteral("else");
        vm::guarded([&] { on_help_label_clicked(key); }, log_failure_of("on_help_label_clicked"));
        return true;  // the press goes no further
    }
    return QMainWindow::eventFilter(watched, event);
}

void tbMainWindow::on_help_label_clicked(const QString &label_type)
{
    // The pointer turns null when the main window is destroyed, and the cast of null is null, so a
    // missing window and one that is no help host both end at the notice below.
    if (auto *host = dynamic_cast<vm::HelpHost *>(main_window.data())) {
        QString anchor;
        if (label_type == QLatin1String("yiliuqu"))
            anchor = QStringLiteral("_1");
        else if (label_type == QLatin1String("else"))
            anchor = QStringLiteral("_5");
        host->show_help_window(QStringLiteral("4.2"), anchor);
        return;
    }
    vm::dialogs::information(this, QStringLiteral("提示"), QStringLiteral("帮助功能暂不可用"));
}

}  // namespace vm::tab2
