#pragma once
// The tray tab window (tab 2): owns the tray form, puts it into its start-up state and
// wires every control to its handler.
#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QStyledItemDelegate>

#include <functional>

#include "tray_layout/tb_form.h"

namespace vm::tray {

// Paints each entry of a picture combo box's drop-down list: the SVG document held as the
// entry's Qt::UserRole text in a 60 x 60 box at (5, 5), the entry's text from `size` on.
class SvgDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit SvgDelegate(int size, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    const int size;
};

// The five pictures of the two picture choosers, keyed by the entry texts.
const QMap<QString, QString> &tb_svg_data();

// Style of the two help labels.
extern const QString help_label_style;

// How the exit button ends the program; tests replace it. Answers the previous function;
// an empty one restores vm::exit_program.
using ExitFunction = std::function<void(int)>;
ExitFunction set_exit_function(ExitFunction f);

class tbMainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // main_window: the application's main window (may be null); its help host, when it is
    // one, serves the two help labels.
    explicit tbMainWindow(QWidget *main_window = nullptr);
    ~tbMainWindow() override;

    QPointer<QWidget> main_window;
    TbForm ui;

    void tb_init_main_ui(TbForm &ui);
    void init_shape_combo();
    void tb_bind_control(TbForm &ui);
    void on_help_label_clicked(const QString &label_type);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

}  // namespace vm::tray
