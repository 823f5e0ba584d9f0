#include "widgets/picture_entry.h"

#include <QPainter>
#include <QStyledItemDelegate>
#include <QSvgRenderer>

namespace vm {

void paint_picture_entry(const QStyledItemDelegate &delegate, QPainter *painter,
                         const QStyleOptionViewItem &option, const QModelIndex &index, const QRect &picture,
                         int text_left)
{
    // The base class's paint with an invalid index draws the panel and nothing of the item.
    delegate.QStyledItemDelegate::paint(painter, option, QModelIndex());
    const QString svg_data = index.data(Qt::UserRole).toString();
    if (!svg_data.isEmpty()) {
        QSvgRenderer renderer(svg_data.toUtf8());  // parsed anew on every paint; nothing is kept
        renderer.render(painter, picture);
    }
    painter->drawText(option.rect.adjusted(text_left, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                      index.data(Qt::DisplayRole).toString());
}

}  // namespace vm
