#include "init_resources.h"
#include <QtCore/qglobal.h>
#include <atomic>

// Q_INIT_RESOURCE names a function of the global namespace, so it is called from here.
static void init_once() { Q_INIT_RESOURCE(velmora); }

namespace vm {

void init_resources()
{
    static std::atomic<bool> done{false};
    if (!done.exchange(true))
        init_once();
}

}  // namespace vm
