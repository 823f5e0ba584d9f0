#pragma once
// What a widget shows: its caption, whatever its kind, or a combo box's items.
#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>
#include <QStringList>

namespace vm_test {

// Group title, label or button text, or the placeholder of an edit; "" for other widgets.
inline QString shown_text(const QWidget *x)
{
    if (auto *g = qobject_cast<const QGroupBox *>(x))
        return g->title();
    if (auto *l = qobject_cast<const QLabel *>(x))
        return l->text();
    if (auto *b = qobject_cast<const QAbstractButton *>(x))
        return b->text();
    if (auto *e = qobject_cast<const QLineEdit *>(x))
        return e->placeholderText();
    if (auto *p = qobject_cast<const QPlainTextEdit *>(x))
        return p->placeholderText();
    return QString();
}

// Every item text of a combo box, in order.
inline QStringList combo_items(const QComboBox *c)
{
    QStringList l;
    for (int i = 0; i < c->count(); ++i)
        l << c->itemText(i);
    return l;
}

}  // namespace vm_test
