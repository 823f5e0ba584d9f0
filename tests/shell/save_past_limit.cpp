// Not a test: the program's start-up, which at its update check saves one file of a kind
// too large for the file-size limit it was started under, prints what the save reported
// and ends the start there. test_startup starts it as a shell under `ulimit -f` would.
// Usage: save_past_limit dxf|png|pdf|docx <path>
#include <QSize>
#include <QString>
#include <cstdio>
#include <stdexcept>

#include "cad/cad.h"
#include "core/textnum.h"
#include "office/docx_writer.h"
#include "shell/startup.h"

namespace {

QString save(const QString &kind, const QString &path)
{
    using namespace vm::cad;
    auto app = Application::attach_or_start();
    auto doc = app->Documents().Add();
    for (int i = 0; i < 3000; ++i)
        doc->ModelSpace().AddCircle({double(i % 60) * 10, double(i / 60) * 10}, 1 + i % 7);
    QString why = QStringLiteral("saved");
    try {
        if (kind == u"dxf") {
            doc->SaveAs(path);
        } else if (kind == u"png") {
            // Under a megabyte, so the failure shows at the commit: Qt's PNG writer leaks a
            // row when a write fails mid-picture, which the sanitizer lane would report.
            if (!save_png(*doc, path, QSize(1000, 1000), PlotOptions(), &why))
                return why;
        } else if (kind == u"pdf") {
            if (!plot_pdf(*doc, path, PlotOptions(), &why))
                return why;
        } else {
            QString text;
            for (int i = 0; i < 20000; ++i)
                text +=
                    QStringLiteral("第") + vm::int_text(i * 7919 % 100003) + QStringLiteral("行\n");
            vm::office::write_docx(path, text);
        }
    } catch (const std::exception &e) {
        why = QString::fromUtf8(e.what());
    }
    app->Quit();
    return why;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    const QString kind = QString::fromLocal8Bit(argv[1]);
    const QString path = QString::fromLocal8Bit(argv[2]);
    vm::shell::set_update_check([kind, path] {
        std::printf("%s\n", save(kind, path).toUtf8().constData());
        std::fflush(stdout);
        return false;  // no window: the start ends here
    });
    return vm::shell::main_entry();
}
