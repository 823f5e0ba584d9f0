#pragma once
// The main window's way into the help browser: one help window, created on the first
// request and kept, opened on the current tab's chapter or on a named section.
#include "help_window.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QWidget;

namespace vm::help {


// Help document title of each main-window tab, "" for none.
QString tab_help_title(int tab_index);

// First document whose title contains `section` (case-sensitive), or nullptr.
const std::pair<QString, QString> *find_section_document(const DocPaths &doc_paths, const QString &section);

// First document whose lower-cased title contains the lower-cased target or is
// contained in it; failing that the first document; nullptr for an empty map.
const std::pair<QString, QString> *find_help_document(const DocPaths &doc_paths, const QString &target_title);

// Delay between opening a section's page and scrolling in it.
inline constexpr int SCROLL_DELAY_MS = 500;

class HelpLauncher : public QObject {
    Q_OBJECT
public:
    // `main_window` positions the help window and parents the error box;
    // `current_tab` answers the main window's current tab index.
    HelpLauncher(QWidget *main_window, std::function<int()> current_tab);
    ~HelpLauncher() override;

    // Opens help at `target_section` (scrolled to `anchor_id`, or to the page's end
    // when that is empty) or, without a section, at the current tab's chapter.
    void show_help_window(const QString &target_section = QString(), const QString &anchor_id = QString());

    // For the main window's close: a visible help window is closed and let go;
    // a hidden one is left alone.
    void close_if_visible();

    HelpWindow *help_window() const { return m_help_window; }

private:
    void _on_help_window_destroyed();
    void _navigate_to_help_page(int tab_index);
    void _find_and_load_help_page(const QString &target_title);
    void _navigate_to_specific_section(const QString &section_name, const QString &anchor_id);
    void release_window();

    QWidget *m_main_window;
    std::function<int()> m_current_tab;
    QPointer<HelpWindow> m_help_window;
};

}  // namespace vm::help
