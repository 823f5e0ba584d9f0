#pragma once
// The drop-down entries of the picture combo boxes (tab 2's hole and zone choices, tab 4's
// data arrangement): an SVG picture held as the entry's Qt::UserRole text beside its text.
#include <QModelIndex>
#include <QRect>

class QPainter;
class QStyleOptionViewItem;
class QStyledItemDelegate;

namespace vm {

// Paints one entry for `delegate`: the panel the option's state asks for (background, hover, selection,
// focus) without the item's own text, then the picture stretched into `picture` when the
// entry has one (a text that is no SVG draws nothing), then the display text from
// `text_left` pixels right of the entry's left edge, centred vertically, in the painter's
// own font and pen.
void paint_picture_entry(const QStyledItemDelegate &delegate, QPainter *painter,
                         const QStyleOptionViewItem &option, const QModelIndex &index, const QRect &picture,
                         int text_left);

}  // namespace vm
