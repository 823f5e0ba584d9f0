#pragma once
// The main window's way into the help browser: one help window, created on the first
// request and kept by the main window, opened on the current tab's chapter or on a
// named section. serve_help_request is the shell's help opener.
#include "help/help_window.h"
#include "widgets/help_hook.h"

#include <QPointer>
#include <QString>

class QWidget;

namespace vm::help {

// Help document title of each main-window tab, "" for none.
QString tab_help_title(int tab_index);

// First document whose title contains `section` (case-sensitive), or nullptr.
const std::pair<QString, QString> *find_section_document(const DocPaths &doc_paths,
                                                         const QString &section);

// First document whose lower-cased title contains the lower-cased target or is
// contained in it; failing that the first document; nullptr for an empty map.
const std::pair<QString, QString> *find_help_document(const DocPaths &doc_paths,
                                                      const QString &target_title);

// Delay between opening a section's page and scrolling in it.
inline constexpr int SCROLL_DELAY_MS = 500;

// Opens the page for the tab: its chapter page, or the best match by title.
void navigate_to_help_page(HelpWindow &window, int tab_index);
void find_and_load_help_page(HelpWindow &window, const QString &target_title);
// Opens the first page whose title holds the section and, a moment later, scrolls it
// to the anchor (or to its end without one). Logs a warning when no title holds it.
void navigate_to_specific_section(HelpWindow &window, const QString &section_name,
                                  const QString &anchor_id);

// Serves one help request of the main window: sets up the help log on first use,
// creates the help window into `window` when it holds none (non-modal, beside the main
// window), navigates, then shows, raises and activates it. A failure to set up or to
// build the window is thrown and leaves `window` as it was; navigation failures are
// logged on the application log and the window is still shown.
void serve_help_request(const Request &request, QPointer<QWidget> &window);

}  // namespace vm::help
