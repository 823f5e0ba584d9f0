#pragma once
// The drop-down entries of the picture combo boxes (tab 2's hole and zone choices, tab 4's
// data arrangement): an SVG picture held as the entry's Qt::UserRole text beside its text.
#include <QModelIndex>
#include <QRect>
#include <QSize>
#include <QStyledItemDelegate>

#include <memory>

class QSvgRenderer;

namespace vm {

// The renderer of an SVG text, parsed on its first use and then shared (GUI thread only).
std::shared_ptr<QSvgRenderer> svg_picture(const QString &svg_data);

// Where one entry's picture and text go, relative to the entry's top-left corner.
struct PictureEntryLayout {
    QRect picture;  // the SVG is stretched into it
    int text_left;  // the text starts this many pixels right of the entry's left edge
    QSize hint;     // the entry's size
};
// The layout of one entry; `size` is the delegate's text offset.
using PictureEntryLayoutFn = PictureEntryLayout (*)(const QModelIndex &index, int size);

// 60 x 60 picture at (5, 5), text from `size` on, entries of 180 x 70.
PictureEntryLayout square_picture_entry(const QModelIndex &index, int size);

// 使用SVG图像的Delegate: paints each entry as the panel the option's state asks for (without
// the item's own text), the picture (a text that is no SVG draws nothing), then the display
// text, centred vertically, in the painter's own font and pen.
class SvgDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit SvgDelegate(int size, QObject *parent = nullptr,
                         PictureEntryLayoutFn layout = &square_picture_entry);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    const int size;

private:
    PictureEntryLayoutFn m_layout;
};

}  // namespace vm
