#pragma once
// The tray tab window (tab 2): owns the tray form, puts it into its start-up state and
// wires every control to its handler.
#include <QMap>
#include <QPointer>
#include <QMainWindow>

#include <functional>

#include "tab2_tray_layout/tab2_form.h"
#include "widgets/picture_entry.h"

namespace vm::tab2 {

// The picture combo boxes paint their entries with the shared delegate (square pictures).
using SvgDelegate = vm::SvgDelegate;

// The five pictures of the two picture choosers, keyed by the entry texts.
const QMap<QString, QString> &tb_svg_data();

// Style of the two help labels.
extern const QString help_label_style;

// How the exit button ends the program; tests replace it. Answers the previous function;
// an empty one restores vm::exit_program.
using ExitFunction = std::function<void(int)>;
ExitFunction set_exit_function(ExitFunction f);

class tbMainWindow : public QMainWindow {
    Q_OBJECT
public:
    // main_window: the application's main window (may be null); its help host, when it is
    // one, serves the two help labels.
    explicit tbMainWindow(QWidget *main_window = nullptr);
    ~tbMainWindow() override;

    QPointer<QWidget> main_window;
    Tab2Form ui;

    void tb_init_main_ui(Tab2Form &ui);
    void init_shape_combo();
    void tb_bind_control(Tab2Form &ui);
    void on_help_label_clicked(const QString &label_type);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

}  // namespace vm::tab2
