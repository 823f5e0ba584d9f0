#include "core/problems.h"

#include "core/textnum.h"

namespace vm {

QString Problems::lines() const
{
    QString s;
    for (qsizetype i = 0; i < m_messages.size(); ++i)
        s += QStringLiteral("    ❌") + int_text(i + 1) + QLatin1Char('.') + m_messages[i] +
             QLatin1Char('\n');
    return s;
}

}  // namespace vm
