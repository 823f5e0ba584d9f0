/*
 * Builds the generated pages and scripts of the help view and does the text work behind titles,
 * excerpts and search highlighting. A page takes two fills: escaped values go into a body
 * template, then framed_page sets that body into the frame, where its braces no longer count.
 * Excerpts and highlights search a lower-cased UTF-32 copy that has the same length as the
 * original, so an offset found in one is used to cut the other. The font provider is the one piece
 * of changeable state at namespace scope, and g_font_mutex guards it.
 */
#include "help/help_text.h"

#include "widgets/resources_manager.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <mutex>

namespace vm::help {

namespace {
std::mutex g_font_mutex;
// Empty until a provider is set, and empty means that the application's font registry is asked.
FontFamilyProvider g_font_provider;

// Gives one element per code point, so a character outside the basic plane, which takes two QChars
// in a QString, has a single index and cannot be cut in half.
std::u32string to_u32(const QString &s)
{
    std::u32string out;
    out.reserve(s.size());
    for (char32_t c : s.toUcs4())
        out.push_back(c);
    return out;
}

QString from_u32(const char32_t *p, size_t n) { return QString::fromUcs4(p, qsizetype(n)); }

// Maps each code point to exactly one, which keeps the length. QString::toLower may lengthen a
// text (İ becomes two code points), and every later offset would then be shifted against the
// original.
std::u32string lower_u32(std::u32string s)
{
    for (auto &c : s)
        c = QChar::toLower(c);
    return s;
}

bool is_title_digit(char32_t c)
{
    // Decimal and digit numeric types (also superscript and circled digits), not
    // numerals such as 一 or Ⅲ.
    return QChar::digitValue(c) >= 0;
}
}  // namespace

// After the swap the parameter holds the former provider, so the caller gets it back and can
// restore it later. Passing an empty provider returns to the font registry.
FontFamilyProvider set_font_family_provider(FontFamilyProvider provider)
{
    std::lock_guard<std::mutex> lock(g_font_mutex);
    std::swap(g_font_provider, provider);
    return provider;
}

QString regular_font_family()
{
    // The provider is copied under the lock and called after its release. It may therefore call
    // set_font_family_provider itself without a deadlock, and the copy stays valid if another
    // thread replaces the original meanwhile.
    FontFamilyProvider p;
    {
        std::lock_guard<std::mutex> lock(g_font_mutex);
        p = g_font_provider;
    }
    if (p)
        return p();
    // The application's font registry; it needs a GUI application for its font database.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return QString();
    return vm::FontManager::get_font_family(QStringLiteral("r"));
}

QString fill_template(const QString &tpl, const QHash<QString, QString> &values)
{
    QString out;
    out.reserve(tpl.size() + 256);
    const qsizetype n = tpl.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = tpl[i];
        if (c == u'{') {
            // Doubled braces are tested before a field name is looked for, and the second brace is
            // skipped. "{{content}}" thus comes out as the text "{content}" and is not filled.
            if (i + 1 < n && tpl[i + 1] == u'{') {
                out += u'{';
                ++i;
                continue;
            }
            // The name runs to the nearest closing brace, with no escapes or format suffixes
            // inside it. An opening brace without any closing one behind it is an error, not
            // literal text.
            const qsizetype close = tpl.indexOf(u'}', i + 1);
            if (close < 0)
                throw TemplateError("Single '{' encountered in format string");
            const QString name = tpl.mid(i + 1, close - i - 1);
            auto it = values.constFind(name);
            // A field without a value stops the whole fill, while values the template does not
            // name are ignored.
            if (it == values.constEnd())
                throw TemplateError(("missing template field: " + name).toStdString());
            out += *it;
            // Continues behind the closing brace of the field; the scan runs over the template,
            // not over the output.
            i = close;
        } else if (c == u'}') {
            if (i + 1 < n && tpl[i + 1] == u'}') {
                out += u'}';
                ++i;
                continue;
            }
            throw TemplateError("Single '}' encountered in format string");
        } else {
            out += c;
        }
    }
    return out;
}

namespace {
// QChar::isSpace does not include U+001C to U+001F, so they are added here.
bool is_strip_space(QChar c) { return c.isSpace() || (c.unicode() >= 0x1C && c.unicode() <= 0x1F); }
}  // namespace

QString strip_text(const QString &text)
{
    // b and e enclose the part that is kept. For a text of blanks alone the first loop ends with b
    // equal to e, the second does not run, and the result is empty.
    qsizetype b = 0, e = text.size();
    while (b < e && is_strip_space(text[b]))
        ++b;
    while (e > b && is_strip_space(text[e - 1]))
        --e;
    return text.mid(b, e - b);
}

// One pass over the input, so the ampersand of an entity just written is not escaped again. Text
// that is already escaped does change: "&amp;" becomes "&amp;amp;", so a value must go through
// here once.
QString html_escape(const QString &text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        case '\'':
            out += QLatin1String("&#x27;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString simple_lower(const QString &text)
{
    QString out(text.size(), Qt::Uninitialized);
    QChar *o = out.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A surrogate is half a character and has no lower case of its own. The value 0x10000,
        // just above the 16-bit range, marks it and triggers the slower path below.
        const char32_t l = c.isSurrogate() ? 0x10000 : QChar::toLower(char32_t(c.unicode()));
        if (l > 0xFFFF) {  // rare: go code point by code point
            // Starts over with the whole text, so the part already written to the output buffer is
            // dropped.
            const std::u32string all = lower_u32(to_u32(text));
            return from_u32(all.data(), all.size());
        }
        o[i] = QChar(char16_t(l));
    }
    return out;
}

QString format_document_title(const QString &filename)
{
    // A name without a dot is left alone, even if it starts with a digit. This also catches the
    // empty name, which makes reading s[0] below valid.
    if (!filename.contains(u'.'))
        return filename;
    const std::u32string s = to_u32(filename);
    if (!is_title_digit(s[0]))
        return filename;
    size_t n = 0;
    // Takes the longest run of digits and dots: for "2.10安装" n stops at 4 and the result is "2.10
    // 安装". The dot need not belong to the number, so "3概述.v2" becomes "3 概述.v2".
    while (n < s.size() && (s[n] == U'.' || is_title_digit(s[n])))
        ++n;
    // The name is a number from end to end, such as "3.1", and there is nothing to set apart.
    if (n == s.size())
        return filename;
    return from_u32(s.data(), n) + u' ' + from_u32(s.data() + n, s.size() - n);
}

namespace {
// The name is stored without ampersand and semicolon and is compared with case, since Delta and
// delta are different letters.
struct NamedEntity {
    const char *name;
    char32_t value;
};
// The references help pages commonly use; any other stays as written.
constexpr NamedEntity kEntities[] = {
    {"amp", U'&'},     {"lt", U'<'},       {"gt", U'>'},      {"quot", U'"'},     {"apos", U'\''},
    {"nbsp", 0xA0},    {"ensp", 0x2002},   {"emsp", 0x2003},  {"thinsp", 0x2009}, {"copy", 0xA9},
    {"reg", 0xAE},     {"deg", 0xB0},      {"plusmn", 0xB1},  {"times", 0xD7},    {"divide", 0xF7},
    {"middot", 0xB7},  {"sup2", 0xB2},     {"sup3", 0xB3},    {"micro", 0xB5},    {"le", 0x2264},
    {"ge", 0x2265},    {"ne", 0x2260},     {"asymp", 0x2248}, {"minus", 0x2212},  {"ndash", 0x2013},
    {"mdash", 0x2014}, {"hellip", 0x2026}, {"rarr", 0x2192},  {"larr", 0x2190},   {"alpha", 0x3B1},
    {"beta", 0x3B2},   {"Delta", 0x394},   {"delta", 0x3B4},  {"phi", 0x3C6},     {"lambda", 0x3BB},
    {"sum", 0x2211},   {"radic", 0x221A},  {"infin", 0x221E},
};

// Replaces numeric and listed named references in one pass from left to right. Whatever does not
// decode stays in the text as written, so a plain ampersand in prose survives.
QString decode_references(const QString &s)
{
    if (!s.contains(u'&'))
        return s;
    QString out;
    out.reserve(s.size());
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (s[i] != u'&') {
            out += s[i];
            continue;
        }
        const qsizetype semi = s.indexOf(u';', i + 1);
        // At most 11 characters may stand between ampersand and semicolon. A semicolon further
        // away is taken to have nothing to do with this ampersand.
        if (semi < 0 || semi - i > 12) {
            out += s[i];
            continue;
        }
        const QString ref = s.mid(i + 1, semi - i - 1);
        char32_t value = 0;
        if (ref.startsWith(u'#') && ref.size() > 1) {
            bool ok = false;
            // "#x4E2D" is read from its third character in base 16, "#65" from its second in base
            // 10 and gives "A". If the digits are missing or invalid, ok stays false and value
            // stays 0.
            uint v = (ref[1] == u'x' || ref[1] == u'X') ? ref.mid(2).toUInt(&ok, 16)
                                                        : ref.mid(1).toUInt(&ok, 10);
            // Zero, the surrogate range and numbers above 0x10FFFF are not characters a text can
            // hold, so such references count as undecoded.
            if (ok && v > 0 && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF))
                value = v;
        } else {
            for (const auto &e : kEntities)
                if (ref == QLatin1String(e.name)) {
                    value = e.value;
                    break;
                }
        }
        // Zero means undecoded. Only the ampersand is copied and the scan goes on with the next
        // character, so a reference inside the rejected stretch is still found: in "&x&lt;" the
        // second ampersand starts one that decodes.
        if (value == 0) {
            out += s[i];
            continue;
        }
        out += QString::fromUcs4(&value, 1);
        // Jumps to the semicolon, so the decoded character is not read again: "&amp;lt;" gives the
        // text "&lt;", not "<".
        i = semi;
    }
    return out;
}
}  // namespace

QString page_text(const QString &html)
{
    // Tags must go before references are decoded. The other way round, "&lt;b&gt;" would turn into
    // "<b>" and be removed as a tag, although the page shows it as text. The class [^>] also
    // matches line breaks, so a tag spread over several lines is removed whole.
    static const QRegularExpression tags(QStringLiteral("<[^>]+>"));
    QString stripped = html;
    stripped.remove(tags);
    return decode_references(stripped);
}

// Searches the lower-cased copy and cuts from the original, so the excerpt keeps its upper case.
// The result is plain text, as highlight_search_text expects. An empty term is found at position 0
// and yields the start of the text.
QString extract_context(const QString &text, const QString &search_term, int context_length)
{
    const std::u32string t = to_u32(text);
    const std::u32string term = to_u32(search_term);
    const std::u32string tl = lower_u32(t);
    const std::u32string terml = lower_u32(term);
    const size_t pos = tl.find(terml);
    // A negative length counts as 0; converted directly to the unsigned type it would become huge.
    const size_t len = size_t(std::max(context_length, 0));
    if (pos == std::u32string::npos) {
        // Without a hit the excerpt is the start of the text, with dots if that leaves something
        // out.
        if (t.size() > len)
            return from_u32(t.data(), len) + QStringLiteral("...");
        return text;
    }
    // Half of the length goes to each side of the term, which is not counted itself. With length
    // 150, a term of 4 at position 200 and a text of 1000, start is 125 and end is 279: 154 code
    // points with dots at both ends.
    const size_t half = len / 2;
    // The comparison keeps the unsigned subtraction from wrapping round when the hit is near the
    // start; position 30 with a half of 75 gives 0.
    const size_t start = pos > half ? pos - half : 0;
    const size_t end = std::min(t.size(), pos + term.size() + half);
    QString excerpt = from_u32(t.data() + start, end - start);
    if (start > 0)
        excerpt.prepend(QStringLiteral("..."));
    if (end < t.size())
        excerpt += QStringLiteral("...");
    return excerpt;
}

QString highlight_search_text(const QString &search_text, const QString &context)
{
    const std::u32string c = to_u32(context);
    const std::u32string cl = lower_u32(c);
    const std::u32string tl = lower_u32(to_u32(search_text));
    // An empty term would match at every position without moving forward, and the loop below would
    // not end.
    if (tl.empty())
        return html_escape(context);
    QString out;
    size_t from = 0;
    while (true) {
        // Hits are found in the lowered copy and cut from the original. For "ab" in "xAB&ab" the
        // first hit is at 1 and from becomes 3; the second is at 4, so "&" is escaped in between,
        // and from ends at 6 with nothing left over.
        const size_t hit = cl.find(tl, from);
        if (hit == std::u32string::npos)
            break;
        // The pieces are escaped after the cut, not before. In escaped text a search for "amp"
        // would hit inside "&amp;" and the span would break the entity; the span tags themselves
        // must stay unescaped.
        out += html_escape(from_u32(c.data() + from, hit - from));
        out += HIGHLIGHT_OPEN;
        out += html_escape(from_u32(c.data() + hit, tl.size()));
        out += HIGHLIGHT_CLOSE;
        from = hit + tl.size();
    }
    out += html_escape(from_u32(c.data() + from, c.size() - from));
    return out;
}

// Gives a single declaration with its semicolon, not a rule, so it has to be placed between the
// braces of one. An empty family name selects the fixed fallback list.
QString font_css()
{
    const QString family = regular_font_family();
    if (!family.isEmpty())
        return QStringLiteral("font-family: \"") + family +
               QStringLiteral("\", \"Microsoft YaHei\", sans-serif;");
    return QStringLiteral("font-family: \"Source Han Sans SC\", \"Microsoft YaHei\", sans-serif;");
}

QString get_html_base_template()
{
    QString font = font_css();
    // The rule is part of the template text, so its braces (if a family had any) are doubled.
    font.replace(u'{', QStringLiteral("{{")).replace(u'}', QStringLiteral("}}"));
    // This text still has to go through fill_template, so the braces of its style rule are
    // doubled, while {extra_head} and {content} are the fields. The relative style sheet path is
    // resolved against the base URL the page is loaded with.
    return QStringLiteral("\n<html>\n<head>\n"
                          "    <link rel=\"stylesheet\" href=\"../styles.css\">\n"
                          "    <script src=\"qrc:///qtwebchannel/qwebchannel.js\"></script>\n"
                          "    <style>\n"
                          "        body {{\n"
                          "            ") +
           font +
           QStringLiteral("\n"
                          "            font-size: 12pt;\n"
                          "        }}\n"
                          "    </style>\n"
                          "    {extra_head}\n"
                          "</head>\n"
                          "<body>\n"
                          "    {content}\n"
                          "</body>\n"
                          "</html>\n");
}

QString get_search_results_css()
{
    const QString font = font_css();
    // Braces are single because this is a finished value, for example for extra_head. Used as a
    // template itself, its first brace would open a field name and fill_template would throw.
    return QStringLiteral("\n<style>\n"
                          "    .search-result {\n"
                          "        margin: 20px 0;\n"
                          "        padding: 15px;\n"
                          "        border: 1px solid #ddd;\n"
                          "        border-radius: 5px;\n"
                          "        background-color: #f9f9f9;\n"
                          "        ") +
           font +
           QStringLiteral("\n"
                          "        font-size: 12pt;\n"
                          "    }\n"
                          "    .search-result h3 {\n"
                          "        margin: 0 0 10px 0;\n"
                          "        color: #0066cc;\n"
                          "        text-decoration: underline;\n"
                          "        cursor: pointer;\n"
                          "        ") +
           font +
           QStringLiteral("\n"
                          "        font-size: 14pt;\n"
                          "    }\n"
                          "    .search-result h3:hover {\n"
                          "        color: #003366;\n"
                          "    }\n"
                          "    .search-result p {\n"
                          "        margin: 0;\n"
                          "        color: #333;\n"
                          "        line-height: 1.5;\n"
                          "    }\n"
                          "    .search-highlight {\n"
                          "        background-color: #ffff00;\n"
                          "        font-weight: bold;\n"
                          "    }\n"
                          "</style>\n");
}

// Passed as extra_head, this sheet stands behind the frame's own style block, so its body rule
// wins where both set the same property. Like the search sheet it is a value, with single braces.
QString get_display_error_css()
{
    return QStringLiteral("\n<style>\n"
                          "    body {\n"
                          "        ") +
           font_css() +
           QStringLiteral("\n"
                          "        font-size: 12pt;\n"
                          "        padding: 20px;\n"
                          "    }\n"
                          "    .error {\n"
                          "        color: red;\n"
                          "        background-color: #ffe6e6;\n"
                          "        padding: 10px;\n"
                          "        border-radius: 5px;\n"
                          "    }\n"
                          "</style>\n");
}

// These constants are visible to other sources because help_text.h declares them extern; a const
// at namespace scope would otherwise be local to this one. The field names must match those given
// by the page functions below, or building the page throws TemplateError.
const QString ERROR_TEMPLATE = QStringLiteral("\n<h1>加载文档失败</h1>\n"
                                              "<p>无法加载文档: {file_path}</p>\n"
                                              "<h2>错误信息:</h2>\n"
                                              "<pre>{error}</pre>\n"
                                              "<p>请检查文件是否存在且格式正确。</p>\n");

// The causes and remedies name the folder the program really reads.
const QString SYSTEM_ERROR_TEMPLATE =
    QStringLiteral("\n<h1>系统错误</h1>\n"
                   "<p>{message}</p>\n"
                   "<h2>可能的原因</h2>\n"
                   "<ol>\n"
                   "    <li>{help_dir} 文件夹不存在</li>\n"
                   "    <li>{help_dir} 文件夹中没有 HTML 文档</li>\n"
                   "    <li>文件权限问题</li>\n"
                   "</ol>\n"
                   "<h2>解决方案</h2>\n"
                   "<ol>\n"
                   "    <li>确保 {help_dir} 文件夹存在于程序目录中</li>\n"
                   "    <li>检查文件夹中是否包含 .html 文件</li>\n"
                   "    <li>确保程序有读取文件的权限</li>\n"
                   "</ol>\n"
                   "<hr>\n"
                   "<p><em>如需帮助，请联系技术支持。</em></p>\n");

// A field may occur more than once: the one search_text value fills both places.
const QString SEARCH_NO_RESULT_TEMPLATE =
    QStringLiteral("\n<h1>搜索结果</h1>\n"
                   "<p>未找到包含 <strong>\"{search_text}\"</strong> 的文档。</p>\n"
                   "<h2>建议</h2>\n"
                   "<ol>\n"
                   "    <li>检查拼写是否正确</li>\n"
                   "    <li>尝试使用更简单的关键词</li>\n"
                   "    <li>浏览左侧目录查找相关内容</li>\n"
                   "</ol>\n"
                   "<hr>\n"
                   "<p><em>搜索关键词: {search_text}</em></p>\n");

const QString CATEGORY_INFO_TEMPLATE =
    QStringLiteral("\n<h1>{category_name}</h1>\n"
                   "<p>这是 <strong>{category_name}</strong> 分类下的文档列表。</p>\n"
                   "<p>请在左侧导航树中选择具体的文档进行查看。</p>\n"
                   "<hr>\n"
                   "<p><em>提示: 您可以使用搜索功能快速查找特定内容。</em></p>\n");

const QString SEARCH_RESULTS_JS =
    QStringLiteral("\n<script src=\"qrc:///qtwebchannel/qwebchannel.js\"></script>\n"
                   "<script>\n"
                   "    if (typeof qt !== 'undefined' && qt.webChannelTransport) {\n"
                   "        new QWebChannel(qt.webChannelTransport, function (channel) {\n"
                   "            window.bridge = channel.objects.bridge;\n"
                   "            console.log('WebChannel已加载，bridge对象:', window.bridge);\n"
                   "        });\n"
                   "    } else {\n"
                   "        console.log('Qt WebChannel不可用');\n"
                   "    }\n"
                   "    function loadSearchResult(index) {\n"
                   "        console.log('点击搜索结果:', index);\n"
                   "        if (window.bridge) {\n"
                   "            console.log('调用 bridge.loadSearchResult:', index);\n"
                   "            window.bridge.loadSearchResult(index);\n"
                   "        } else {\n"
                   "            var target = 'file://search_result_' + index;\n"
                   "            console.log('使用备用方法，导航到:', target);\n"
                   "            window.location.href = target;\n"
                   "        }\n"
                   "    }\n"
                   "</script>\n");

// fill_template does not escape, so search_text must be passed in escaped form.
const QString SEARCH_RESULTS_HEADER = QStringLiteral(
    "\n<h1>搜索结果</h1>\n"
    "<p>您的搜索 <strong>\"{search_text}\"</strong> 返回了 {result_count} 个结果。</p>\n"
    "<hr>\n");

// The index stands unquoted in a script call and must be a plain integer. highlighted_context
// takes finished HTML as highlight_search_text returns it; escaping that again would show the span
// tags as text. The title is inserted as given.
const QString SEARCH_RESULT_ITEM =
    QStringLiteral("\n<div class=\"search-result\">\n"
                   "    <h3><a href=\"javascript:void(0)\" onclick=\"loadSearchResult({index})\" "
                   "style=\"color: #0066cc; text-decoration: underline;\">{title}</a></h3>\n"
                   "    <p>{highlighted_context}</p>\n"
                   "</div>\n");

const QString DISPLAY_ERROR_TEMPLATE = QStringLiteral("\n<h2>内容显示错误</h2>\n"
                                                      "<div class=\"error\">\n"
                                                      "    <strong>错误信息:</strong> {error}\n"
                                                      "</div>\n"
                                                      "<h3>原始内容:</h3>\n"
                                                      "<pre>{content}</pre>\n");

const QString EMPTY_PAGE = QStringLiteral("<html><body></body></html>");
// Bare text without markup, unlike EMPTY_PAGE, which is a complete document.
const QString SEARCH_PROMPT = QStringLiteral("请输入搜索关键词。");

// Both arguments are inserted as HTML, so outside text must be escaped before it gets here. Style
// sheets and scripts may hold single braces, because they arrive as values.
QString framed_page(const QString &extra_head, const QString &content)
{
    return fill_template(get_html_base_template(), {{QStringLiteral("extra_head"), extra_head},
                                                    {QStringLiteral("content"), content}});
}

// An error text such as "bad {x}" passes both fills unchanged: it is a value in the inner one and
// part of a value in the outer one.
QString load_error_page(const QString &file_path, const QString &error)
{
    return framed_page(
        QString(),
        fill_template(ERROR_TEMPLATE, {{QStringLiteral("file_path"), html_escape(file_path)},
                                       {QStringLiteral("error"), html_escape(error)}}));
}

QString system_error_page(const QString &message)
{
    return framed_page(QString(),
                       fill_template(SYSTEM_ERROR_TEMPLATE,
                                     {{QStringLiteral("message"), html_escape(message)},
                                      {QStringLiteral("help_dir"), html_escape(HELP_DIR)}}));
}

QString category_page(const QString &category_name)
{
    return framed_page(
        QString(), fill_template(CATEGORY_INFO_TEMPLATE,
                                 {{QStringLiteral("category_name"), html_escape(category_name)}}));
}

QString no_result_page(const QString &search_text)
{
    return framed_page(QString(),
                       fill_template(SEARCH_NO_RESULT_TEMPLATE,
                                     {{QStringLiteral("search_text"), html_escape(search_text)}}));
}

// The content is escaped and set in a pre element, so the page shows its markup as source instead
// of rendering it. The style sheet in the head supplies the .error class the template uses.
QString display_error_page(const QString &error, const QString &content)
{
    return framed_page(
        get_display_error_css(),
        fill_template(DISPLAY_ERROR_TEMPLATE, {{QStringLiteral("error"), html_escape(error)},
                                               {QStringLiteral("content"), html_escape(content)}}));
}

QString scroll_to_bottom_script()
{
    // scrollHeight lies beyond the last reachable offset; the browser limits it, and the view
    // stops at the end of the page.
    return QStringLiteral("\n"
                          "            window.scrollTo({\n"
                          "                top: document.body.scrollHeight,\n"
                          "                behavior: 'smooth'\n"
                          "            });\n"
                          "            ");
}

namespace {
// The id goes into a single-quoted script string; quote it so no id can end it.
QString js_string_body(const QString &s)
{
    QString out;
    for (QChar c : s) {
        switch (c.unicode()) {
        // Working character by character keeps the added backslashes from being doubled: a'b
        // becomes a\'b, and a backslash in the input becomes two.
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\'':
            out += QLatin1String("\\'");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        // The script reads \x3c as "<", but an id containing "</script>" can no longer close a
        // script element if the text is placed in a page.
        case '<':
            out += QLatin1String("\\x3c");
            break;
        // Older script standards treat U+2028 and U+2029 as line ends, which are not allowed
        // inside a quoted string; the escapes work under old and new rules.
        case 0x2028:
            out += QLatin1String("\\u2028");
            break;
        case 0x2029:
            out += QLatin1String("\\u2029");
            break;
        default:
            out += c;
        }
    }
    return out;
}
}  // namespace

QString scroll_to_anchor_script(const QString &anchor_id)
{
    // The id is given without a leading "#", as getElementById expects. An empty or unknown id
    // finds no element, and the page scrolls to its end instead. The text is joined directly, not
    // filled as a template, so the script's braces stay single.
    return QStringLiteral("\n"
                          "            const element = document.getElementById('") +
           js_string_body(anchor_id) +
           QStringLiteral("');\n"
                          "            if (element) {\n"
                          "                element.scrollIntoView({\n"
                          "                    behavior: 'smooth',\n"
                          "                    block: 'start'\n"
                          "                });\n"
                          "            } else {\n"
                          "                // 如果找不到元素，滚动到底部\n"
                          "                window.scrollTo({\n"
                          "                    top: document.body.scrollHeight,\n"
                          "                    behavior: 'smooth'\n"
                          "                });\n"
                          "            }\n"
                          "            ");
}

QString fusion_style()
{
    // Among rules of equal weight the later one wins, so the order counts. The pressed rule
    // follows the hover rule because a button being clicked is also under the mouse, and would
    // otherwise keep the hover colour.
    return QStringLiteral(
        "QMainWindow { background-color: #f0f0f0; }\n"
        "QTabWidget::pane { border: 1px solid #c0c0c0; background-color: #f0f0f0; }\n"
        "QTabWidget::tab-bar { alignment: left; }\n"
        "QTabBar::tab { background-color: #e0e0e0; border: 1px solid #c0c0c0; border-bottom: none; "
        "border-top-left-radius: 4px; border-top-right-radius: 4px; padding: 8px 12px; margin-right: 2px; }\n"
        "QTabBar::tab:selected { background-color: #f0f0f0; border-bottom: 1px solid #f0f0f0; }\n"
        "QTabBar::tab:hover { background-color: #d0d0d0; }\n"
        "QPushButton { background-color: #f0f0f0; border: 1px solid #c0c0c0; border-radius: 4px; "
        "padding: 6px 12px; font-weight: bold; }\n"
        "QPushButton:hover { background-color: #e0e0e0; border: 1px solid #a0a0a0; }\n"
        "QPushButton:pressed { background-color: #d0d0d0; }\n"
        "QPushButton:disabled { background-color: #f5f5f5; color: #a0a0a0; }\n"
        "QLineEdit { border: 1px solid #c0c0c0; border-radius: 4px; padding: 4px 8px; background-color: white; }\n"
        "QLineEdit:focus { border: 2px solid #0078d4; }\n"
        "QTreeWidget { background-color: white; border: 1px solid #c0c0c0; border-radius: 4px; }\n"
        "QTreeWidget::item { padding: 4px; }\n"
        "QTreeWidget::item:selected { background-color: #d0d0d0; color: black; }\n"
        "QTreeWidget::item:hover { background-color: #e0e0e0; }\n"
        "QToolBar { background-color: #f0f0f0; border: 1px solid #c0c0c0; spacing: 2px; }\n"
        "QToolBar::separator { width: 1px; background-color: #c0c0c0; margin: 2px; }\n"
        "QFrame { background-color: #f0f0f0; }\n"
        "QSplitter::handle { background-color: #c0c0c0; }\n"
        "QSplitter::handle:horizontal { width: 2px; }\n"
        "QSplitter::handle:vertical { height: 2px; }\n");
}

}  // namespace vm::help
