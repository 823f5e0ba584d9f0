#pragma once
// The problems an input check finds, in the order found, and the numbered lines every tab's
// board shows for them ("    ❌1.<message>").
#include <QString>
#include <QStringList>

namespace vm {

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
