/*
 * Words the message for a refused number and numbers the problems found for display.
 */
#include "core/problems.h"

#include "core/textnum.h"

namespace vm {

QString number_problem(const QString &text, const QString &not_number)
{
    const int sign = overflow_sign(text);
    const qsizetype at = not_number.indexOf(QStringLiteral("含有非数字"));
    if (sign == 0 || at < 0)
        return not_number;
    QString field = not_number.left(at);
    // "长度中含有非数字" for the text "1e309" becomes "长度数值过大": the 中 belongs to the replaced phrase and
    // goes with it.
    if (field.endsWith(QChar(u'中')))
        field.chop(1);
    return field + (sign > 0 ? QStringLiteral("数值过大") : QStringLiteral("绝对值过大"));
}

QString Problems::lines() const
{
    QString s;
    for (qsizetype i = 0; i < m_messages.size(); ++i)
        s += QStringLiteral("    ❌") + int_text(i + 1) + QLatin1Char('.') + m_messages[i] +
             QLatin1Char('\n');
    return s;
}

}  // namespace vm
