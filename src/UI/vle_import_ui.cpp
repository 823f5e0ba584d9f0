/*
 * Builds the widgets of a small window where the user picks how a table's x and y values are
 * arranged, then uploads an .xlsx file or cancels. Each choice is shown with a picture of such a
 * table, generated here as SVG text and kept in a map under the entry's own text. setupUi copies
 * the pictures into the combo box's model, and the picture delegate is given arrangement_entry to
 * lay out each entry. What the buttons do is not decided here: setupUi only names them and lets Qt
 * connect matching slots of the window.
 */
#include "UI/vle_import_ui.h"

#include "widgets/picture_entry.h"
#include "widgets/resources_manager.h"
#include "core/textnum.h"

#include <QComboBox>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace vm::vle_import_ui {

namespace {

// Each text serves as list entry, as key of vle_svg_data and, for kHorizontal, as the test in
// arrangement_entry, so all three uses must share these constants.
const QString kVertical = QStringLiteral("垂直");
const QString kHorizontal = QStringLiteral("水平");

QString n(int v) { return vm::int_text(v); }

// The numbers go through n() because the arg() overload that fills several places in one call
// takes strings only. One call also means that a percent sign inside a colour value would not be
// taken for another place marker.
QString rect(int x, int y, int w, int h, const QString &fill, const QString &stroke, int width)
{
    return QStringLiteral(
               R"(  <rect x="%1" y="%2" width="%3" height="%4" fill="%5" stroke="%6" stroke-width="%7"/>)")
               .arg(n(x), n(y), n(w), n(h), fill, stroke, n(width)) +
           u'\n';
}

// x is the middle of the letter, because of text-anchor, while y is its baseline and not its top.
// The x of the first header cell, which spans 20 to 70, is therefore placed at 45.
QString label(int x, int y, const QString &letter)
{
    return QStringLiteral(
               R"(  <text x="%1" y="%2" font-family="sans-serif" font-size="60" font-weight="bold" text-anchor="middle" fill="#333">%3</text>)")
               .arg(n(x), n(y), letter) +
           u'\n';
}

// A table picture: background, two header (or label) cells with their letters, six
// point cells of each of x and y, the frame. `vertical`: points in rows, else in columns.
QString table_picture(bool vertical)
{
    const QString grey = QStringLiteral("#d0d0d0");
    const QString head = QStringLiteral("#f0f0f0");
    const QString white = QStringLiteral("white");
    const int w = vertical ? 140 : 500;
    const int h = vertical ? 500 : 140;
    // arg() replaces every occurrence of a marker, so the two values fill both the size and the
    // viewBox: the vertical picture gets 140 by 500 in each, which makes one SVG unit one pixel at
    // natural size.
    QString svg =
        QStringLiteral(
            R"(<svg xmlns="http://www.w3.org/2000/svg" width="%1" height="%2" viewBox="0 0 %1 %2">)")
            .arg(n(w), n(h)) +
        u'\n';
    if (vertical) {
        // The length 410 is the 80 of the header plus six point cells of 55. A change to the cell
        // count or the cell size in the loop below must be carried into this number and into the
        // closing frame.
        svg += rect(20, 0, 100, 410, white, grey, 1);
        svg += rect(20, 0, 50, 80, head, grey, 1);
        svg += rect(70, 0, 50, 80, head, grey, 1);
        svg += label(45, 50, QStringLiteral("x"));
        svg += label(95, 50, QStringLiteral("y"));
    } else {
        svg += rect(0, 57, 410, 100, white, grey, 1);
        svg += rect(0, 57, 80, 50, head, grey, 1);
        svg += rect(0, 107, 80, 50, head, grey, 1);
        svg += label(40, 97, QStringLiteral("x"));
        svg += label(40, 142, QStringLiteral("y"));
    }
    svg += QStringLiteral("  <g id=\"data-rows\">\n");
    for (int k = 0; k < 6; ++k) {
        // Offset of cell k along the direction of the points, starting behind the header: 80 for k
        // = 0 and 355 for k = 5, whose cell ends at 410.
        const int step = 80 + 55 * k;
        if (vertical) {
            svg += QStringLiteral("  ") + rect(20, step, 50, 55, white, grey, 1);
            svg += QStringLiteral("  ") + rect(70, step, 50, 55, white, grey, 1);
        } else {
            svg += QStringLiteral("  ") + rect(step, 57, 55, 50, white, grey, 1);
            svg += QStringLiteral("  ") + rect(step, 107, 55, 50, white, grey, 1);
        }
    }
    svg += QStringLiteral("  </g>\n");
    // SVG paints in document order, so the frame comes last to lie over the thin cell borders, and
    // it has no fill because it would otherwise cover the cells and letters.
    svg += vertical ? rect(20, 0, 100, 410, QStringLiteral("none"), QStringLiteral("#333"), 2)
                    : rect(0, 57, 410, 100, QStringLiteral("none"), QStringLiteral("#333"), 2);
    return svg + QStringLiteral("</svg>\n");
}

// If the bold family could not be loaded, its name is empty and Qt picks a font itself; setBold
// still asks for a bold weight then.
QFont form_font()
{
    QFont font(load_fonts(QStringLiteral("b")));
    font.setPointSize(9);
    font.setBold(true);
    return font;
}

}  // namespace

QString load_fonts(const QString &mode)
{
    // The process-wide registry loads both files once; registering them again on every
    // form would only pile up duplicate application fonts.
    vm::FontManager::load_fonts();
    if (mode == QLatin1String("r") || mode == QLatin1String("R"))
        return vm::FontManager::get_font_family(QStringLiteral("r"));
    if (mode == QLatin1String("b") || mode == QLatin1String("B"))
        return vm::FontManager::get_font_family(QStringLiteral("b"));
    return QString();
}

// The entry is recognised by its displayed text and not by its row, so the list can be reordered
// freely. Only the vertical entry uses size: with the 90 given in setupUi its picture covers 5 to
// 65 and its text starts at 90.
vm::PictureEntryLayout arrangement_entry(const QModelIndex &index, int size)
{
    if (index.data(Qt::DisplayRole).toString() == kHorizontal)
        return {QRect(5, 5, 130, 65), 130, QSize(220, 120)};
    return {QRect(5, 5, 60, 110), size, QSize(180, 120)};
}

const QMap<QString, QString> &vle_svg_data()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and later windows reuse the same strings.
    static const QMap<QString, QString> data{{kVertical, table_picture(true)},
                                             {kHorizontal, table_picture(false)}};
    return data;
}

// Call once for each window. The members are plain pointers to widgets that the window owns
// through Qt's parent chain, so they must not be used after the window is gone.
void Ui_VLEImportWindow::setupUi(QMainWindow *VLEImportWindow)
{
    // A name the caller has already given to the window is kept.
    if (VLEImportWindow->objectName().isEmpty())
        VLEImportWindow->setObjectName(QStringLiteral("VLEImportWindow"));
    VLEImportWindow->resize(400, 200);
    VLEImportWindow->setWindowTitle(QStringLiteral("通过Excel导入VLE"));

    centralwidget = new QWidget(VLEImportWindow);
    centralwidget->setObjectName(QStringLiteral("centralwidget"));
    verticalLayout = new QVBoxLayout(centralwidget);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setContentsMargins(20, 20, 20, 20);
    // Created without a parent; verticalLayout takes it over in addLayout below.
    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));

    label_data_arrangement = new QLabel(centralwidget);
    label_data_arrangement->setObjectName(QStringLiteral("label_data_arrangement"));
    label_data_arrangement->setText(QStringLiteral("数据排列方式："));
    const QFont font = form_font();
    label_data_arrangement->setFont(font);
    horizontalLayout->addWidget(label_data_arrangement);

    combobox_data_arrangement = new QComboBox(centralwidget);
    combobox_data_arrangement->setObjectName(QStringLiteral("combobox_data_arrangement"));
    combobox_data_arrangement->setFont(font);
    combobox_data_arrangement->setMinimumSize(200, 30);

    // The model and the delegate belong to the combo box, which uses them all its life.
    const QMap<QString, QString> &svg = vle_svg_data();
    auto *model = new QStandardItemModel(combobox_data_arrangement);
    // The order here is the order in the list, which makes the vertical arrangement row 0 and so
    // the preselected one. appendRow hands each item over to the model.
    for (const QString &text : {kVertical, kHorizontal}) {
        auto *item = new QStandardItem(text);
        item->setData(svg.value(text), Qt::UserRole);
        model->appendRow(item);
    }
    combobox_data_arrangement->setModel(model);
    combobox_data_arrangement->setItemDelegate(
        new SvgDelegate(90, combobox_data_arrangement, &arrangement_entry));
    combobox_data_arrangement->setCurrentIndex(0);
    horizontalLayout->addWidget(combobox_data_arrangement);
    horizontalLayout->addStretch();
    verticalLayout->addLayout(horizontalLayout);
    // This stretch and the one after the buttons share the spare height, which keeps the button
    // row away from both the list and the bottom edge.
    verticalLayout->addStretch();

    pushbutton_upld_xlsx = new QPushButton(centralwidget);
    pushbutton_upld_xlsx->setObjectName(QStringLiteral("pushbutton_upld_xlsx"));
    pushbutton_upld_xlsx->setText(QStringLiteral("上传Excel文件"));
    const QFont font2 = form_font();
    pushbutton_upld_xlsx->setFont(font2);
    pushbutton_upld_xlsx->setMinimumSize(120, 40);
    pushbutton_cancel = new QPushButton(centralwidget);
    pushbutton_cancel->setObjectName(QStringLiteral("pushbutton_cancel"));
    pushbutton_cancel->setText(QStringLiteral("取消"));
    pushbutton_cancel->setFont(font2);
    pushbutton_cancel->setMinimumSize(120, 40);

    // Equal stretches on both sides keep the two buttons centred when the window is widened.
    auto *button_layout = new QHBoxLayout();
    button_layout->addStretch();
    button_layout->addWidget(pushbutton_upld_xlsx);
    button_layout->addWidget(pushbutton_cancel);
    button_layout->addStretch();
    verticalLayout->addLayout(button_layout);
    verticalLayout->addStretch();

    VLEImportWindow->setCentralWidget(centralwidget);
    retranslateUi(VLEImportWindow);
    // Connects slots of the window named on_<object name>_<signal> to the child widgets, so it has
    // to run after all widgets exist and carry their names. Renaming an object silently drops such
    // a connection.
    QMetaObject::connectSlotsByName(VLEImportWindow);
}

void Ui_VLEImportWindow::retranslateUi(QMainWindow *) {}

}  // namespace vm::vle_import_ui
