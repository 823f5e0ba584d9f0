// Writes the three drawing templates into the folder given on the command line.
#include <QCoreApplication>
#include <QDir>
#include <cstdio>

#include "templates.h"
#include "core/atomic_file.h"

int main(int argc, char **argv)
{
    vm::ignore_file_size_signal();  // a save past ulimit -f fails with its reason
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: velmora_make_templates <kovex folder>\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    try {
        templates::write_all(dir);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "velmora_make_templates: %s\n", e.what());
        return 1;
    }
    return 0;
}
