#pragma once
// The boundary of a slot or handler: a failure ends this call only, is handed to the caller's
// report (its error text, "未知错误" for anything that is not a std::exception) and never
// reaches the event loop.
#include <QString>
#include <exception>
#include <utility>

namespace vm {

template <class F, class Report>
void guarded(F &&f, Report &&report) noexcept
{
    try {
        std::forward<F>(f)();
    } catch (const std::exception &e) {
        try { report(QString::fromUtf8(e.what())); } catch (...) {}
    } catch (...) {
        try { report(QStringLiteral("未知错误")); } catch (...) {}
    }
}

}  // namespace vm
