#include "widgets/combo_popups.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEvent>

namespace vm {

DeferredComboPopups::DeferredComboPopups()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

DeferredComboPopups::~DeferredComboPopups()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool DeferredComboPopups::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::FontChange || !watched->isWidgetType())
        return false;
    auto *combo = qobject_cast<QComboBox *>(watched);
    // A polished combo box may have measured its size hint, which a font change discards,
    // and one with a popup keeps that popup's list laid out: both take the change as usual.
    if (!combo || combo->testAttribute(Qt::WA_WState_Polished) ||
        combo->findChild<QAbstractItemView *>())
        return false;
    // What any widget does on a font change. An unpolished combo box has not been laid out
    // yet, and an editable one places its line edit on its first resize.
    combo->updateGeometry();
    combo->update();
    ++m_deferred;
    return true;
}

}  // namespace vm
