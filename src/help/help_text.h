#pragma once
// Texts of the help browser: settings, page templates, style sheets and the small
// text operations behind titles, excerpts and highlighting. No widgets here.
#include <QHash>
#include <QString>
#include <functional>
#include <stdexcept>

namespace vm::help {

// Settings of the help browser.
inline const QString HELP_DIR = QStringLiteral("Velmora HELP//HELPContent");
inline const QString WINDOW_TITLE = QStringLiteral("Velmora HELP");
inline constexpr int WINDOW_GEOMETRY[4] = {100, 100, 1000, 600};
inline constexpr int SPLITTER_SIZES[2] = {300, 900};
inline constexpr int SEARCH_LABEL_WIDTH = 40;
inline constexpr int SEARCH_BOX_MAX_WIDTH = 300;
inline constexpr int TOOLBAR_HEIGHT = 30;
inline constexpr int CONTENT_MIN_HEIGHT = 400;
inline constexpr int CONTEXT_LENGTH = 150;

// Name of the help browser's own logger and its log file.
inline const QString LOGGER_NAME = QStringLiteral("help_system");
inline const QString LOG_FILE = QStringLiteral("help_system.log");

// The regular font family the generated pages name: by default the application's
// font registry; tests may hand in their own. An empty answer means the fallback family.
using FontFamilyProvider = std::function<QString()>;
FontFamilyProvider set_font_family_provider(FontFamilyProvider provider);
QString regular_font_family();

// Raised when a template names a field that was not given.
class TemplateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Fills a template in one pass: "{{" and "}}" stand for single braces, "{name}" takes
// the value of that name. Values are inserted as they are; braces inside a value are
// never looked at again.
QString fill_template(const QString &tpl, const QHash<QString, QString> &values);

// The text without white space at either end (every Unicode space, the ideographic
// one included, and the separators U+001C to U+001F).
QString strip_text(const QString &text);

// Escapes the five HTML-special characters.
QString html_escape(const QString &text);

// Lower-cases code point by code point (simple mapping), so positions in the result
// are positions in the original.
QString simple_lower(const QString &text);

// Title of a document from its file name without extension: a blank behind the
// leading section number ("3.1概述" -> "3.1 概述").
QString format_document_title(const QString &filename);

// Page text for searching: tags removed, then character references decoded.
QString page_text(const QString &html);

// The passage of `text` around the first occurrence of `search_term` (case ignored),
// with "..." where it was cut. Lengths count code points.
QString extract_context(const QString &text, const QString &search_term,
                        int context_length = CONTEXT_LENGTH);

// `context` (plain text) as HTML: escaped, with every occurrence of `search_text`
// (literal, case ignored, left to right without overlap) wrapped in the highlight span.
QString highlight_search_text(const QString &search_text, const QString &context);

inline const QString HIGHLIGHT_OPEN =
    QStringLiteral("<span style=\"background-color: #ffff00; font-weight: bold;\">");
inline const QString HIGHLIGHT_CLOSE = QStringLiteral("</span>");

// Page frame and style sheets; each asks for the font family anew.
QString font_css();
QString get_html_base_template();
QString get_search_results_css();
QString get_display_error_css();

// Body templates.
extern const QString ERROR_TEMPLATE;
extern const QString SYSTEM_ERROR_TEMPLATE;
extern const QString SEARCH_NO_RESULT_TEMPLATE;
extern const QString CATEGORY_INFO_TEMPLATE;
extern const QString SEARCH_RESULTS_JS;
extern const QString SEARCH_RESULTS_HEADER;
extern const QString SEARCH_RESULT_ITEM;
extern const QString DISPLAY_ERROR_TEMPLATE;
extern const QString EMPTY_PAGE;
extern const QString SEARCH_PROMPT;

// Whole pages, every outside text escaped.
QString framed_page(const QString &extra_head, const QString &content);
QString load_error_page(const QString &file_path, const QString &error);
QString system_error_page(const QString &message);
QString category_page(const QString &category_name);
QString no_result_page(const QString &search_text);
QString display_error_page(const QString &error, const QString &content);

// Scripts the help window runs in the page shown.
QString scroll_to_bottom_script();
QString scroll_to_anchor_script(const QString &anchor_id);

// The window style sheet.
QString fusion_style();

}  // namespace vm::help
