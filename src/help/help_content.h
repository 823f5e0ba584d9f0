#pragma once
// The help browser's model: the help folder scan, the title-to-page map, the contents
// outline, file reading, the page text cache, the history and the searches. Plain
// classes; the window only shows what these decide.
#include "help/help_text.h"

#include <QHash>
#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace vm::log {
class Logger;
}

namespace vm::help {

vm::log::Logger &logger();

// Configures the logger "help_system": level INFO, "Log/help_system.log" (UTF-8,
// appended) and the console, no propagation. Throws when the folder or the file
// cannot be created.
vm::log::Logger &setup_logging();

struct DocEntry {
    QString title;
    QString path;
};

struct Chapter {
    QString name;
    std::vector<DocEntry> docs;
};

// Chapters in the order the scan first met them; names are unique.
using DocStructure = std::vector<Chapter>;

// Walks the help folder (name order, depth first) into chapters and documents.
DocStructure scan_help_directory(const QString &help_dir = HELP_DIR);

// The whole text of a file as strict UTF-8 with universal line ends, or nothing
// after one log line that says why.
std::optional<QString> read_file_content(const QString &file_path);
using FileReader = std::function<std::optional<QString>(const QString &)>;

// Map from shown title to page path that keeps the order in which titles first came;
// a title that comes again keeps its place and takes the later path.
class DocPaths {
public:
    void set(const QString &title, const QString &path);
    const QString *find(const QString &title) const;
    bool contains(const QString &title) const { return m_index.contains(title); }
    const std::vector<std::pair<QString, QString>> &entries() const { return m_entries; }
    bool empty() const { return m_entries.empty(); }
    size_t size() const { return m_entries.size(); }

private:
    std::vector<std::pair<QString, QString>> m_entries;
    QHash<QString, size_t> m_index;
};

// What the contents tree shows: chapter names and, under each, document titles.
struct ContentsChapter {
    QString name;
    std::vector<QString> titles;
};
using Contents = std::vector<ContentsChapter>;

// Fills contents and doc_paths from a scan, as the contents tree is filled.
void build_contents(const DocStructure &structure, Contents &contents, DocPaths &doc_paths);

// Position of a document item: chapter index and index within the chapter.
struct TreePos {
    int chapter = -1;
    int doc = -1;
    bool operator==(const TreePos &o) const { return chapter == o.chapter && doc == o.doc; }
};

// The document item a title selects: first an exact match in tree order, then the
// first whose lower-cased title contains the lower-cased title or is contained in it.
std::optional<TreePos> find_tree_item(const Contents &contents, const QString &title);

// The title whose stored path names the same file as `file_path` (paths compared
// cleaned and absolute); empty when none does.
QString title_for_path(const DocPaths &doc_paths, const QString &file_path);

// Page path to page text, at most `limit` entries, oldest out first.
class ContentCache {
public:
    explicit ContentCache(int limit = 100) : m_limit(limit) {}
    std::optional<QString> get(const QString &file_path) const;
    void put(const QString &file_path, const QString &content);
    void clear();
    int size() const { return int(m_map.size()); }
    int limit() const { return m_limit; }
    // Paths oldest first.
    std::vector<QString> keys() const { return {m_order.begin(), m_order.end()}; }

private:
    int m_limit;
    QHash<QString, QString> m_map;
    std::deque<QString> m_order;
};

// Back/forward history of the help pages shown.
class NavigationHistory {
public:
    void add(const QString &file_path);
    bool can_go_back() const { return m_index > 0; }
    bool can_go_forward() const { return m_index < int(m_entries.size()) - 1; }
    // Moves the index and returns the entry to show; nothing when the step is impossible.
    std::optional<QString> back();
    std::optional<QString> forward();
    const std::vector<QString> &entries() const { return m_entries; }
    int index() const { return m_index; }

private:
    std::vector<QString> m_entries;
    int m_index = -1;
};

struct SearchResult {
    QString title;
    QString path;
    QString context;  // plain text; escaped when the page is built
    QString type;     // "title_match" for title hits
};
using SearchResults = std::vector<SearchResult>;

// Title hits in tree order.
SearchResults search_tree_nodes(const Contents &contents, const DocPaths &doc_paths,
                                const QString &search_text);

struct SearchStats {
    int cache_hits = 0;
    int cache_misses = 0;
    double seconds = 0.0;
};

// Content hits in doc_paths order, page texts through the cache. Logs the closing line.
SearchResults search_html_content(const DocPaths &doc_paths, ContentCache &cache,
                                  const FileReader &reader, const QString &search_text,
                                  SearchStats *stats = nullptr);

// Title hits first, then content hits, one record per path, the first kept.
SearchResults merge_search_results(const SearchResults &tree_results,
                                   const SearchResults &content_results);

// "search_result_<n>" -> path of the n-th result.
QHash<QString, QString> search_result_paths_for(const SearchResults &results);
QString search_result_key(qint64 index);

// Body and whole page of a results page.
QString build_search_results_content(const QString &search_text, const SearchResults &results);
QString search_results_page(const QString &search_text, const SearchResults &results);

}  // namespace vm::help
