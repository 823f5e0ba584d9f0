// Prints the time of one full-text search over the shipped help pages, with the page
// text cache empty (every page read from disk) and filled (every page from memory),
// and of building the results page. Figures are medians over repeated runs.
#include "help/help_content.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace vm::help;

namespace {
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString folder =
        argc > 1 ? QString::fromLocal8Bit(argv[1])
                 : QStringLiteral(VELMORA_SOURCE_DIR "/assets/files/Velmora HELP/HELPContent");
    Contents contents;
    DocPaths docs;
    build_contents(scan_help_directory(folder), contents, docs);
    if (docs.empty()) {
        std::fprintf(stderr, "no help pages under %s\n", qPrintable(folder));
        return 1;
    }
    const QStringList terms = {QStringLiteral("降液管"), QStringLiteral("reflux"),
                               QStringLiteral("板间距HT"), QStringLiteral("不存在的词")};
    const int rounds = 25;
    std::printf("help pages: %d\n", int(docs.size()));
    for (const QString &term : terms) {
        std::vector<double> cold, warm, page;
        size_t hits = 0;
        for (int i = 0; i < rounds; ++i) {
            ContentCache cache;
            QElapsedTimer t;
            t.start();
            search_html_content(docs, cache, &read_file_content, term);
            cold.push_back(t.nsecsElapsed() / 1e6);
            t.restart();
            const SearchResults content =
                search_html_content(docs, cache, &read_file_content, term);
            const SearchResults merged =
                merge_search_results(search_tree_nodes(contents, docs, term), content);
            warm.push_back(t.nsecsElapsed() / 1e6);
            t.restart();
            if (!merged.empty())
                search_results_page(term, merged);
            page.push_back(t.nsecsElapsed() / 1e6);
            hits = merged.size();
        }
        std::printf(
            "term %-12s results %2zu  uncached %7.3f ms  cached %7.3f ms  results page %6.3f ms\n",
            qPrintable(term), hits, median(cold), median(warm), median(page));
    }
    return 0;
}
