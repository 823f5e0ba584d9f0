#pragma once
// What a sweep finds, counted by kind, with the first few examples of each, and the sweep's
// check that only notes a failure when the sweep measures (SWEEP_REPORT_ONLY=1).
#include <QString>
#include <QtGlobal>
#include <QStringList>

#include <map>

#include "core/textnum.h"

namespace vm_test {

struct Tally {
    // Of each kind, printed with the drawing's file (SWEEP_EXAMPLES asks for more).
    static inline const int kExamples = qEnvironmentVariableIntValue("SWEEP_EXAMPLES") > 0
                                            ? qEnvironmentVariableIntValue("SWEEP_EXAMPLES")
                                            : 5;
    std::map<QString, int> found, drawings;
    std::map<QString, QStringList> examples;

    void add(const QString &kind, int n, const QString &file, const QStringList &first)
    {
        found[kind] += n;
        ++drawings[kind];
        QStringList &e = examples[kind];
        for (const QString &f : first)
            if (e.size() < kExamples)
                e << file + ": " + f;
    }
    // One line per kind, then its examples.
    QStringList lines() const
    {
        QStringList out;
        for (const auto &[k, n] : found) {
            out << QStringLiteral("%1: %2 in %3 drawings")
                       .arg(k, vm::int_text(n), vm::int_text(drawings.at(k)));
            for (const QString &e : examples.at(k))
                out << "    " + e;
        }
        return out;
    }
    QString brief() const
    {
        QStringList out;
        for (const auto &[k, n] : found)
            out << QStringLiteral("%1 %2 (%3 drawings)")
                       .arg(k, vm::int_text(n), vm::int_text(drawings.at(k)));
        return out.isEmpty() ? QStringLiteral("none") : out.join(QStringLiteral("; "));
    }
};

}  // namespace vm_test

// A check of the sweep, inside a test class with report_only and note(): a failure, unless the
// sweep only measures, when it is noted and the sweep goes on.
#define SWEEP_VERIFY(ok, why)                                                                      \
    do {                                                                                           \
        if (!(ok)) {                                                                               \
            const QString sweep_why_ = (why);                                                      \
            if (report_only)                                                                       \
                note(QStringLiteral("(measuring only) would fail: ") + sweep_why_);                \
            else                                                                                   \
                QFAIL(qPrintable(sweep_why_));                                                     \
        }                                                                                          \
    } while (0)
