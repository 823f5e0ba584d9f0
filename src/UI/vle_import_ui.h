#pragma once
// The form of the .xlsx import window, written by hand: its combo box carries an item
// model with picture data and a picture delegate, which a Designer file cannot hold.
#include <QMap>
#include <QString>
#include <QStyledItemDelegate>

#include "widgets/picture_entry.h"

class QComboBox;
class QHBoxLayout;
class QLabel;
class QMainWindow;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace vm::vle_import_ui {

// 加载本地字体并返回字体家族名称: the regular family for "r"/"R", the bold one for
// "b"/"B", "" for any other mode or a font file that could not be loaded.
QString load_fonts(const QString &mode);

// The arrangement list's entries: "水平" has a wide picture (130 x 65, text from 130), the
// others a tall one (60 x 110, text from the delegate's size); entries 220 or 180 x 120.
vm::PictureEntryLayout arrangement_entry(const QModelIndex &index, int size);
using SvgDelegate = vm::SvgDelegate;

// The two arrangement pictures (SVG documents), keyed "垂直" and "水平".
const QMap<QString, QString> &vle_svg_data();

class Ui_VLEImportWindow {
public:
    QWidget *centralwidget = nullptr;
    QVBoxLayout *verticalLayout = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QLabel *label_data_arrangement = nullptr;
    QComboBox *combobox_data_arrangement = nullptr;
    QPushButton *pushbutton_upld_xlsx = nullptr;
    QPushButton *pushbutton_cancel = nullptr;

    void setupUi(QMainWindow *VLEImportWindow);
    // The form sets its texts itself; there is nothing to translate.
    void retranslateUi(QMainWindow *VLEImportWindow);
};

}  // namespace vm::vle_import_ui
