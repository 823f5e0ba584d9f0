// Fuzzing of the DXF reader and what follows opening a drawing: a file is read or refused
// with CadError; a drawing that was read can be measured, drawn (with a small bound on
// what block references expand to, and a time bound of its own, so that a stalled stroke
// is a finding), saved, read back as the same number of entities and texts, and its references
// exploded. A save may refuse numbers past the double range, naming them; an explode may
// refuse as the layer designs it (CadRefusal: a size of 0 or a number past the range); nothing
// else, and no other exception. VELMORA_FUZZ_RENDER_MS sets the picture's bound (default
// 1000 ms).
#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <vector>

#include "cad/cad.h"
#include "core/logging.h"

using namespace vm::cad;

namespace {

[[noreturn]] void broken(const char *what, const QString &detail = QString())
{
    std::fprintf(stderr, "DXF round: %s %s\n", what, detail.toUtf8().constData());
    std::abort();
}

qint64 render_bound_ms()
{
    static const qint64 ms = [] {
        bool ok = false;
        const qint64 v = qEnvironmentVariable("VELMORA_FUZZ_RENDER_MS").toLongLong(&ok);
        return ok && v > 0 ? v : qint64(1000);
    }();
    return ms;
}

QByteArray saved(const Document &doc)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    write_dxf(doc, buffer);
    return buffer.data();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int qt_argc = 1;
    static char *qt_argv[] = {(*argv)[0], nullptr};
    (void)argc;
    new QGuiApplication(qt_argc, qt_argv);  // fonts for the texts; lives for the whole run
    vm::log::Logger::get(QStringLiteral("cad")).set_level(vm::log::Level::Error);
    return 0;
}

namespace {

int one_input(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    Document doc(nullptr, QStringLiteral("fuzz.dxf"));
    try {
        read_dxf_data(doc, bytes, QStringLiteral("fuzz.dxf"));
    } catch (const CadError &) {
        return 0;  // refused clearly
    }
    // Cycles were refused while reading, so measuring cannot fail.
    try {
        doc.extents();
    } catch (const CadError &e) {
        broken("extents failed after reading", e.text());
    }
    PlotOptions o;
    o.max_entities = 20'000;
    QElapsedTimer clock;
    clock.start();
    try {
        render_image(doc, QSize(160, 160), o);
    } catch (const CadError &) {
        // past the bound: refused clearly
    }
    if (clock.elapsed() > render_bound_ms())
        broken("the picture took too long:", QStringLiteral("%1 ms").arg(clock.elapsed()));
    // What we write, we read back. Finite numbers read can still give one past the range
    // (a dimension measuring more than the largest number): the save refuses it clearly.
    QByteArray out;
    try {
        out = saved(doc);
    } catch (const CadError &e) {
        if (e.text().contains(QLatin1String("is not a finite number")))
            return 0;
        broken("a drawing that was read cannot be saved:", e.text());
    }
    Document back(nullptr, QStringLiteral("back.dxf"));
    try {
        read_dxf_data(back, out, QStringLiteral("back.dxf"));
    } catch (const CadError &e) {
        broken("a saved drawing does not read back:", e.text());
    }
    if (back.model_space().Count() != doc.model_space().Count())
        broken("a saved drawing reads back with another number of entities");
    // A text's value reads back as it was, whatever it holds.
    const auto &read = doc.model_space().entries(), &again = back.model_space().entries();
    for (size_t i = 0; i < read.size() && i < again.size(); ++i) {
        const Entity &a = *read[i], &b = *again[i];
        if (a.erased() || (a.kind() != Kind::Text && a.kind() != Kind::MText))
            continue;
        if (b.kind() != a.kind() || b.TextString() != a.TextString())
            broken("a text reads back with another value:", a.TextString());
    }
    // Exploding puts the block's entities beside the reference, one level at a time.
    std::vector<Entity *> refs;
    for (const auto &e : back.model_space().entries())
        if (!e->erased() && e->kind() == Kind::BlockReference && refs.size() < 20)
            refs.push_back(e.get());
    for (Entity *e : refs) {
        try {
            e->Explode();
        } catch (const CadRefusal &) {
            // refused by design, the drawing as it was
        } catch (const CadError &err) {
            broken("an explode failed:", err.text());
        }
    }
    try {
        back.extents();
    } catch (const CadError &e) {
        broken("extents failed after exploding", e.text());
    }
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The layer raises CadError only; anything else escaping a step is a finding.
    try {
        return one_input(data, size);
    } catch (const std::exception &e) {
        broken("an unexpected exception:", QString::fromUtf8(e.what()));
    } catch (...) {
        broken("an unexpected exception of no known type");
    }
}
