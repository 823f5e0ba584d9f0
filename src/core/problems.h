#pragma once
// The problems an input check finds, in the order found, and the numbered lines every tab's
// board shows for them ("    ❌1.<message>").
#include <QString>
#include <QStringList>

namespace vm {

// The message for a field whose text is_number refused, from the field's "…含有非数字(或空)"
// message: that message, or for a literal too large for a double ("1e309") the field named
// with "数值过大" in place of the not-a-number part and any note after it ("绝对值过大" for
// a negative one). A message without that part is kept as it is.
QString number_problem(const QString &text, const QString &not_number);

class Problems {
public:
    void add(const QString &message) { m_messages.append(message); }
    bool empty() const { return m_messages.isEmpty(); }
    qsizetype size() const { return m_messages.size(); }
    const QString &operator[](qsizetype i) const { return m_messages[i]; }
    const QStringList &messages() const { return m_messages; }
    auto begin() const { return m_messages.cbegin(); }
    auto end() const { return m_messages.cend(); }

    // One "    ❌<n>.<message>\n" line per problem, numbered from 1; empty when none.
    QString lines() const;

private:
    QStringList m_messages;
};

}  // namespace vm
