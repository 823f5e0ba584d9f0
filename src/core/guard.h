#pragma once
// The boundary of a slot or handler: a failure ends this call only, is handed to the caller's
// report (its error text; "未知错误", or a report of its own, for anything that is not a
// std::exception) and never reaches the event loop.
#include <QString>
#include <exception>
#include <utility>

namespace vm {

// The handler whose unknown failures read differently from the rest gives its own third report.
template <class F, class Report, class ReportUnknown>
void guarded(F &&f, Report &&report, ReportUnknown &&report_unknown) noexcept
{
    try {
        std::forward<F>(f)();
    } catch (const std::exception &e) {
        try {
            report(QString::fromUtf8(e.what()));
        } catch (...) {}
    } catch (...) {
        try {
            report_unknown();
        } catch (...) {}
    }
}

template <class F, class Report> void guarded(F &&f, Report &&report) noexcept
{
    guarded(std::forward<F>(f), report, [&report] { report(QStringLiteral("未知错误")); });
}

}  // namespace vm
