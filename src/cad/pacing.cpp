/*
 * Keeps one process-wide pacing callback behind a mutex.
 */
#include "cad/pacing.h"

#include <mutex>

namespace vm::cad {

namespace {
std::mutex g_mutex;
Pacer g_pacer;
}  // namespace

void pace(double seconds)
{
    // Copied under the lock but called after its release, so a pacer may itself call set_pacer
    // without deadlock.
    Pacer p;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        p = g_pacer;
    }
    if (p)
        p(seconds);
}

Pacer set_pacer(Pacer p)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    Pacer old = std::move(g_pacer);
    g_pacer = std::move(p);
    return old;
}

}  // namespace vm::cad
