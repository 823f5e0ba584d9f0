/*
 * Casts the widget's top-level window at run time; other windows yield nullptr.
 */
#include "widgets/help_hook.h"

#include <QWidget>

namespace vm {

HelpHost *help_host_of(QWidget *w) { return w ? dynamic_cast<HelpHost *>(w->window()) : nullptr; }

}  // namespace vm
