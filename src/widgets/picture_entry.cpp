#include "widgets/picture_entry.h"

#include <QCoreApplication>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

namespace vm {

namespace {
// The entries' pictures, parsed once per SVG text: a drop-down list paints its entries on
// every hover and scroll. A renderer of a still picture keeps no state between renders, so the
// pixels are those of a fresh one. Few texts are ever shown; the bound only keeps a stray
// caller from growing it without end. Emptied as the application ends.
constexpr qsizetype kKeptPictures = 64;
QHash<QString, std::shared_ptr<QSvgRenderer>> &pictures()
{
    static QHash<QString, std::shared_ptr<QSvgRenderer>> parsed;
    return parsed;
}
void forget_pictures() { pictures().clear(); }

}  // namespace

std::shared_ptr<QSvgRenderer> svg_picture(const QString &svg_data)
{
    auto &parsed = pictures();
    const auto it = parsed.constFind(svg_data);
    if (it != parsed.cend())
        return *it;
    if (parsed.isEmpty())
        qAddPostRoutine(forget_pictures);
    if (parsed.size() >= kKeptPictures)
        parsed.clear();  // forgetting only costs a parse; the post routine stays registered
    auto renderer = std::make_shared<QSvgRenderer>(svg_data.toUtf8());
    parsed.insert(svg_data, renderer);
    return renderer;
}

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
        // Held while it renders: the bound may drop it from the table meanwhile.
        const std::shared_ptr<QSvgRenderer> renderer = svg_picture(svg_data);
        renderer->render(painter, l.picture.translated(option.rect.topLeft()));
    }
    painter->drawText(option.rect.adjusted(l.text_left, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                      index.data(Qt::DisplayRole).toString());
}

QSize SvgDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    return m_layout(index, size).hint;
}

}  // namespace vm
