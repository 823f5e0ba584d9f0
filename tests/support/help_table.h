#pragma once
// The message tables of a shipped help page, as a reader sees them: every line of a message
// cell (<td class="msg">, lines split at <br>), a part in italics standing for any text (the
// page's way of writing a tray number or a part's name), character references decoded. The
// tabs' check tests hold every line their check writes against the page that explains it.
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTest>

#include <algorithm>
#include <vector>

namespace vm_test {

class HelpMessageTable {
public:
    // `page` under the shipped help's content folder, e.g. "5逐板计算理论板/5逐板计算理论板.html".
    explicit HelpMessageTable(const QString &page)
    {
        QFile file(QStringLiteral(VELMORA_SOURCE_DIR "/assets/files/Velmora HELP/HELPContent/") +
                   page);
        if (!file.open(QIODevice::ReadOnly))
            return;
        static const QRegularExpression cell(QStringLiteral("<td class=\"msg\">(.*?)</td>"),
                                             QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression italic(QStringLiteral("<i>.*?</i>"));
        const QString html = QString::fromUtf8(file.readAll());
        for (auto it = cell.globalMatch(html); it.hasNext();)
            for (const QString &line : it.next().captured(1).split(QStringLiteral("<br>"))) {
                QString pattern;
                qsizetype at = 0;
                for (auto i = italic.globalMatch(line); i.hasNext();) {
                    const auto m = i.next();
                    pattern +=
                        QRegularExpression::escape(text(line.mid(at, m.capturedStart() - at)));
                    pattern += QStringLiteral(".*?");
                    at = m.capturedEnd();
                }
                pattern += QRegularExpression::escape(text(line.mid(at)));
                m_lines.emplace_back(QRegularExpression::anchoredPattern(pattern));
            }
    }

    // How many lines the page's message cells hold (0: no such page, or no table).
    qsizetype size() const { return qsizetype(m_lines.size()); }

    // The lines none of the page's lines reads as, in the order given, each once.
    QStringList missing(const QStringList &lines) const
    {
        QStringList out;
        for (const QString &line : lines) {
            const bool listed = std::any_of(m_lines.begin(), m_lines.end(), [&](const auto &re) {
                return re.match(line).hasMatch();
            });
            if (!listed && !out.contains(line))
                out << line;
        }
        return out;
    }

    // For a failing test: what the page lacks, one line each.
    static QString lacking(const QStringList &missing)
    {
        return QStringLiteral("not on the help page:\n") + missing.join(QStringLiteral("\n"));
    }

private:
    // A cell's text as shown: the character references the pages use, decoded.
    static QString text(QString html)
    {
        html.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
        html.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
        html.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
        html.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
        html.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        return html;
    }

    std::vector<QRegularExpression> m_lines;
};

// In a test function: fails it, naming each line that `page` does not list.
inline void expect_listed(const QString &page, const QStringList &lines)
{
    const HelpMessageTable table(page);
    QVERIFY2(table.size() > 0, qPrintable(QStringLiteral("no message table on ") + page));
    const QStringList missing = table.missing(lines);
    QVERIFY2(missing.isEmpty(), qPrintable(HelpMessageTable::lacking(missing)));
}

}  // namespace vm_test
