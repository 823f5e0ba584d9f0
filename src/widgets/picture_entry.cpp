#include "widgets/picture_entry.h"

#include <QPainter>
#include <QSvgRenderer>

namespace vm {

PictureEntryLayout square_picture_entry(const QModelIndex &, int size)
{
    return {QRect(5, 5, 60, 60), size, QSize(180, 70)};
}

SvgDelegate::SvgDelegate(int size_, QObject *parent, PictureEntryLayoutFn layout)
    : QStyledItemDelegate(parent), size(size_), m_layout(layout ? layout : &square_picture_entry)
{}

void SvgDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                        const QModelIndex &index) const
{
    const PictureEntryLayout l = m_layout(index, size);
    // The base class's paint with an invalid index draws the panel and nothing of the item.
    QStyledItemDelegate::paint(painter, option, QModelIndex());
    const QString svg_data = index.data(Qt::UserRole).toString();
    if (!svg_data.isEmpty()) {
        QSvgRenderer renderer(svg_data.toUtf8());  // parsed anew on every paint; nothing is kept
        renderer.render(painter, l.picture.translated(option.rect.topLeft()));
    }
    painter->drawText(option.rect.adjusted(l.text_left, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                      index.data(Qt::DisplayRole).toString());
}

QSize SvgDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    return m_layout(index, size).hint;
}

}  // namespace vm
