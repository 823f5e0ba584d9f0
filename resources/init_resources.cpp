#include "init_resources.h"
#include <QtCore/qglobal.h>
#include <atomic>

static void init_once() { Q_INIT_RESOURCE(velmora); }

void velmora_init_resources()
{
    static std::atomic<bool> done{false};
    if (!done.exchange(true))
        init_once();
}
