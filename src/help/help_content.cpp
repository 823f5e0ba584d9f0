/*
 * Turns a folder of HTML pages into chapters, titles and paths, and builds reading, caching,
 * history and search on top of them. Data runs from scan_help_directory() through build_contents()
 * into an outline and a DocPaths map; the title links the two, so a title found in the outline
 * leads to its path through the map. Content search takes pages from a FileReader by way of a
 * ContentCache, and merging then keeps one hit per path. A missing help folder or a failed read
 * logs a line and gives an empty value, whereas setup_logging() throws.
 */
#include "help/help_content.h"

#include "core/logging.h"
#include "core/textnum.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>
#include <algorithm>

namespace vm::help {

vm::log::Logger &logger() { return vm::log::Logger::get(LOGGER_NAME); }

vm::log::Logger &setup_logging()
{
    // The log path is relative, so the folder is created under the working directory at the time
    // of the call.
    QDir cwd = QDir::current();
    if (!cwd.exists(QStringLiteral("Log")) && !cwd.mkdir(QStringLiteral("Log")))
        throw std::runtime_error("无法创建日志文件夹 Log");
    const QString path = QStringLiteral("Log") + QDir::separator() + LOG_FILE;
    vm::log::Logger &l = logger();
    l.set_level(vm::log::Level::Info);
    // Old handlers go before new ones are added, so that a repeated call does not write each line
    // twice.
    l.clear_handlers();
    auto file = vm::log::FileHandler::open(path, QString::fromLatin1(vm::log::kDefaultFormat));
    if (!file)
        throw std::runtime_error(("无法打开日志文件 " + path).toStdString());
    l.add_handler(file);
    l.add_handler(
        std::make_shared<vm::log::ConsoleHandler>(QString::fromLatin1(vm::log::kDefaultFormat)));
    l.set_propagate(false);
    return l;
}

namespace {

// Cuts the last five characters, the length of ".html", so callers must pass a name with that
// ending: "Intro.html" gives "Intro".
QString name_without_extension(const QString &file_name)
{
    // Leading dots do not start an extension: ".html" keeps its whole name.
    const QString base = file_name.left(file_name.size() - 5);
    for (QChar c : base)
        if (c != u'.')
            return base;
    return file_name;
}

Chapter *find_chapter(DocStructure &s, const QString &name)
{
    for (auto &c : s)
        if (c.name == name)
            return &c;
    return nullptr;
}

// Adds one folder to the result, then recurses into its subfolders. Files directly in the root
// belong to no chapter. Below it the tree is flattened: a folder at any depth becomes a top-level
// chapter named by its last path part, even when it holds no page, apart from the one name
// excluded below.
void walk(const QString &path, bool is_root, DocStructure &result)
{
    QDir dir(path);
    if (!dir.isReadable())
        return;
    // Qt's sorting is off because the names are sorted below, by character code: "10 x" comes
    // before "2 x".
    const QFileInfoList list = dir.entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::NoSort);
    std::vector<QString> files, folders;
    for (const QFileInfo &fi : list) {
        if (fi.isDir()) {
            if (!fi.isSymLink())  // links to folders are not followed
                folders.push_back(fi.fileName());
        } else {
            files.push_back(fi.fileName());
        }
    }
    // Name order, so the contents read the same on every machine.
    std::sort(files.begin(), files.end());
    std::sort(folders.begin(), folders.end());

    if (!is_root) {
        const QString chapter_name = QFileInfo(path).fileName();
        // A folder named "Equations" is no chapter; its own files are left out.
        if (chapter_name != QLatin1String("Equations")) {
            // Folders of the same name in different branches share a chapter: a/Intro and b/Intro
            // both add their pages to "Intro".
            Chapter *chapter = find_chapter(result, chapter_name);
            if (!chapter) {
                result.push_back({chapter_name, {}});
                chapter = &result.back();
            }
            std::vector<QString> docs;
            for (const auto &f : files)
                if (f.endsWith(QLatin1String(".html")))
                    docs.push_back(f);
            // A folder whose only page bears its name, such as Intro/Intro.html, gives that page
            // the folder name unchanged as its title; other titles go through
            // format_document_title().
            if (docs.size() == 1 && name_without_extension(docs[0]) == chapter_name) {
                chapter->docs.push_back({chapter_name, path + u'/' + docs[0]});
            } else {
                for (const auto &f : docs)
                    chapter->docs.push_back(
                        {format_document_title(name_without_extension(f)), path + u'/' + f});
            }
        }
    }
    // Recursion must come after the last use of the chapter pointer, because adding chapters can
    // move the vector's elements. Subfolders of "Equations" are still visited.
    for (const auto &f : folders)
        walk(path + u'/' + f, false, result);
}

}  // namespace

DocStructure scan_help_directory(const QString &help_dir)
{
    if (!QFileInfo::exists(help_dir)) {
        logger().error(QStringLiteral("错误: 帮助文档目录 ") + help_dir +
                       QStringLiteral(" 不存在"));
        return {};
    }
    DocStructure result;
    QElapsedTimer timer;
    timer.start();
    // A path that exists but is not a folder gives an empty result, with the timing line but no
    // error line.
    if (QFileInfo(help_dir).isDir())
        walk(help_dir, true, result);
    const double secs = double(timer.nsecsElapsed()) / 1e9;
    logger().info(QStringLiteral("扫描完成，耗时: ") + vm::fixed_text(secs, 2) +
                  QStringLiteral("秒"));
    return result;
}

std::optional<QString> read_file_content(const QString &file_path)
{
    QFile f(file_path);
    if (!f.open(QIODevice::ReadOnly)) {
        // The cause is looked up only after the open has failed, and serves just to choose the log
        // line.
        const QFileInfo fi(file_path);
        if (!fi.exists()) {
            logger().warning(QStringLiteral("文件不存在: ") + file_path);
        } else if (!fi.isDir() && !fi.isReadable()) {
            logger().error(QStringLiteral("没有权限读取文件: ") + file_path);
        } else {
            logger().error(QStringLiteral("读取文件时发生未知错误 ") + file_path +
                           QStringLiteral(": ") + f.errorString());
        }
        return std::nullopt;
    }
    // Should a folder open without an error, it still counts as a failed read.
    if (QFileInfo(file_path).isDir()) {
        f.close();
        logger().error(QStringLiteral("读取文件时发生未知错误 ") + file_path +
                       QStringLiteral(": Is a directory"));
        return std::nullopt;
    }
    const QByteArray bytes = f.readAll();
    // The error is saved before close(), which resets the error string.
    const bool read_failed = f.error() != QFileDevice::NoError;
    const QString read_error = f.errorString();
    f.close();
    if (read_failed) {
        logger().error(QStringLiteral("读取文件时发生未知错误 ") + file_path +
                       QStringLiteral(": ") + read_error);
        return std::nullopt;
    }
    // Stateless makes a multi-byte character cut off at the end of the file an error, instead of
    // being held back for a next call. ConvertInitialBom keeps a leading byte order mark in the
    // text as U+FEFF rather than dropping it.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom |
                                                     QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError()) {
        logger().error(QStringLiteral("文件编码错误: ") + file_path);
        return std::nullopt;
    }
    // The pair must be replaced first; otherwise each "\r\n" would become two line ends.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

// m_index holds each title's position in m_entries. Entries are never removed or reordered, so the
// positions stay right. Setting A, B and then A again leaves the order A, B, with A carrying the
// later path.
void DocPaths::set(const QString &title, const QString &path)
{
    auto it = m_index.constFind(title);
    if (it != m_index.constEnd()) {
        m_entries[*it].second = path;
        return;
    }
    m_index.insert(title, m_entries.size());
    m_entries.emplace_back(title, path);
}

// The result points into m_entries, so a later set() that adds a title can invalidate it; copy the
// path if it has to last.
const QString *DocPaths::find(const QString &title) const
{
    auto it = m_index.constFind(title);
    return it == m_index.constEnd() ? nullptr : &m_entries[*it].second;
}

// Appends to both outputs without clearing them, so a fresh fill needs empty ones. A title used in
// two chapters appears twice in the outline but has one path, that of the later document.
void build_contents(const DocStructure &structure, Contents &contents, DocPaths &doc_paths)
{
    for (const auto &chapter : structure) {
        ContentsChapter c{chapter.name, {}};
        for (const auto &doc : chapter.docs) {
            c.titles.push_back(doc.title);
            doc_paths.set(doc.title, doc.path);
        }
        contents.push_back(std::move(c));
    }
}

// The exact pass covers the whole tree before any partial match is tried: with the titles "Flow
// chart" and "Flow", asking for "Flow" selects the second.
std::optional<TreePos> find_tree_item(const Contents &contents, const QString &title)
{
    for (int i = 0; i < int(contents.size()); ++i)
        for (int j = 0; j < int(contents[i].titles.size()); ++j)
            if (contents[i].titles[j] == title)
                return TreePos{i, j};
    const QString lower = simple_lower(title);
    for (int i = 0; i < int(contents.size()); ++i)
        for (int j = 0; j < int(contents[i].titles.size()); ++j) {
            const QString t = simple_lower(contents[i].titles[j]);
            if (t.contains(lower) || lower.contains(t))
                return TreePos{i, j};
        }
    return std::nullopt;
}

namespace {
QString clean_absolute(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}
}  // namespace

// Relative paths are resolved against the working directory and "a/../b.html" is reduced to
// "b.html" before comparing. Symbolic links are not resolved. If several titles share the file,
// the first in entry order is returned.
QString title_for_path(const DocPaths &doc_paths, const QString &file_path)
{
    if (file_path.isEmpty())
        return QString();
    const QString wanted = clean_absolute(file_path);
    for (const auto &[title, path] : doc_paths.entries())
        if (path == file_path || clean_absolute(path) == wanted)
            return title;
    return QString();
}

std::optional<QString> ContentCache::get(const QString &file_path) const
{
    auto it = m_map.constFind(file_path);
    if (it == m_map.constEnd())
        return std::nullopt;
    return *it;
}

// Evicts by time of insertion, not of last use, since get() leaves m_order alone. With a limit of
// 2, putting A, B and C drops A even if A has just been read.
void ContentCache::put(const QString &file_path, const QString &content)
{
    if (int(m_map.size()) >= m_limit && !m_order.empty()) {
        const QString oldest = m_order.front();
        m_order.pop_front();
        m_map.remove(oldest);
        logger().debug(QStringLiteral("缓存已满，清除条目: ") + oldest);
    }
    // m_order must name each cached path exactly once; a second mention would later evict an entry
    // before its turn.
    if (!m_map.contains(file_path))
        m_order.push_back(file_path);
    m_map.insert(file_path, content);
    logger().debug(QStringLiteral("缓存文件内容: ") + file_path);
}

void ContentCache::clear()
{
    m_map.clear();
    m_order.clear();
}

// Adding a page after going back discards the forward entries: with A, B, C and the index at 0,
// adding D leaves A, D and the index at 1. The index of -1 in an empty history becomes 0 with the
// first page.
void NavigationHistory::add(const QString &file_path)
{
    if (m_index < int(m_entries.size()) - 1)
        m_entries.resize(size_t(m_index + 1));
    m_entries.push_back(file_path);
    m_index = int(m_entries.size()) - 1;
}

std::optional<QString> NavigationHistory::back()
{
    if (!can_go_back())
        return std::nullopt;
    --m_index;
    return m_entries[size_t(m_index)];
}

std::optional<QString> NavigationHistory::forward()
{
    if (!can_go_forward())
        return std::nullopt;
    ++m_index;
    return m_entries[size_t(m_index)];
}

// A title listed in two chapters gives two hits with the same path; merge_search_results() later
// reduces them to one.
SearchResults search_tree_nodes(const Contents &contents, const DocPaths &doc_paths,
                                const QString &search_text)
{
    SearchResults out;
    const QString term = simple_lower(search_text);
    for (const auto &chapter : contents)
        for (const auto &title : chapter.titles)
            if (simple_lower(title).contains(term)) {
                const QString *path = doc_paths.find(title);
                out.push_back(
                    {title, path ? *path : QString(),
                     QStringLiteral("在文档标题中找到关键词 '") + search_text + QStringLiteral("'"),
                     QStringLiteral("title_match")});
            }
    return out;
}

// The cache holds pages as the reader returned them, so text extraction is repeated for each
// search and only the file read is saved. Exceptions are caught per page, so one bad page costs
// its own hit and the search goes on.
SearchResults search_html_content(const DocPaths &doc_paths, ContentCache &cache,
                                  const FileReader &reader, const QString &search_text,
                                  SearchStats *stats)
{
    const QString term = simple_lower(search_text);
    QElapsedTimer timer;
    timer.start();
    int hits = 0, misses = 0;
    SearchResults results;
    for (const auto &[title, path] : doc_paths.entries()) {
        try {
            std::optional<QString> content = cache.get(path);
            if (!content) {
                content = reader(path);
                // An unreadable page is neither cached nor counted as a miss, so the next search
                // tries to read it again.
                if (!content)
                    continue;
                cache.put(path, *content);
                ++misses;
            } else {
                ++hits;
            }
            const QString text = page_text(*content);
            if (simple_lower(text).contains(term))
                results.push_back({title, path, extract_context(text, term), QString()});
        } catch (const std::exception &e) {
            logger().error(QStringLiteral("搜索文件 ") + path + QStringLiteral(" 时出错: ") +
                           QString::fromUtf8(e.what()));
        } catch (...) {
            logger().error(QStringLiteral("搜索文件 ") + path +
                           QStringLiteral(" 时出错: 未知错误"));
        }
    }
    const double secs = double(timer.nsecsElapsed()) / 1e9;
    logger().info(QStringLiteral("搜索完成，关键词: '") + search_text + QStringLiteral("'，找到 ") +
                  vm::int_text((long long)results.size()) + QStringLiteral(" 个结果，缓存命中: ") +
                  vm::int_text(hits) + QStringLiteral("，缓存未命中: ") + vm::int_text(misses) +
                  QStringLiteral("，耗时: ") + vm::fixed_text(secs, 2) + QStringLiteral("秒"));
    if (stats)
        *stats = {hits, misses, secs};
    return results;
}

// List order decides which record survives: a page found by both title and text keeps its title
// record, including that context and type.
SearchResults merge_search_results(const SearchResults &tree_results,
                                   const SearchResults &content_results)
{
    SearchResults out;
    QSet<QString> taken;
    for (const auto *list : {&tree_results, &content_results})
        for (const auto &r : *list)
            if (!taken.contains(r.path)) {
                taken.insert(r.path);
                out.push_back(r);
            }
    return out;
}

QString search_result_key(qint64 index)
{
    return QStringLiteral("search_result_") + vm::int_text(index);
}

// Keys count from 0 in list order, as do the item indexes in build_search_results_content(). Both
// must be given the same list, or a key would lead to another result's page.
QHash<QString, QString> search_result_paths_for(const SearchResults &results)
{
    QHash<QString, QString> map;
    for (size_t i = 0; i < results.size(); ++i)
        map.insert(search_result_key(qint64(i)), results[i].path);
    return map;
}

QString build_search_results_content(const QString &search_text, const SearchResults &results)
{
    QString body =
        fill_template(SEARCH_RESULTS_HEADER,
                      {{QStringLiteral("search_text"), html_escape(search_text)},
                       {QStringLiteral("result_count"), vm::int_text((long long)results.size())}});
    for (size_t i = 0; i < results.size(); ++i) {
        // The title is escaped here, while the context is handed over as plain text for
        // highlight_search_text() to turn into markup.
        body += fill_template(SEARCH_RESULT_ITEM,
                              {{QStringLiteral("index"), vm::int_text((long long)i)},
                               {QStringLiteral("title"), html_escape(results[i].title)},
                               {QStringLiteral("highlighted_context"),
                                highlight_search_text(search_text, results[i].context)}});
    }
    return body;
}

QString search_results_page(const QString &search_text, const SearchResults &results)
{
    return framed_page(get_search_results_css() + SEARCH_RESULTS_JS,
                       build_search_results_content(search_text, results));
}

}  // namespace vm::help
