#pragma once
// The problem lines of the tabs' input checks as their reports number them ("    ❌1.…\n"),
// written out here so that the tests do not take them from the code they test.
#include <QString>
#include <QStringList>

#include "core/textnum.h"

namespace vm_test {

inline QString numbered(const QStringList &messages)
{
    QString s;
    for (qsizetype i = 0; i < messages.size(); ++i)
        s += QStringLiteral("    ❌") + vm::int_text(i + 1) + QStringLiteral(".") + messages[i] +
             QStringLiteral("\n");
    return s;
}

}  // namespace vm_test
