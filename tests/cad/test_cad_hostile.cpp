// Drawings as a hostile sender might make them: reference cycles, nesting that doubles or
// runs very deep, numbers with many signs or out of range, and very many names. None may
// crash, hang or recurse without bound; each is read, drawn and saved, or refused clearly.
#include <QtTest>

#include "cad/cad.h"
#include "sample.h"

using namespace vm::cad;

namespace {

// A DXF text built group by group.
struct Dxf {
    QByteArray d;
    Dxf &g(int code, const QByteArray &value)
    {
        d += QByteArray::number(code) + '\n' + value + '\n';
        return *this;
    }
    Dxf &begin(const char *section) { return g(0, "SECTION").g(2, section); }
    Dxf &end() { return g(0, "ENDSEC"); }
    Dxf &insert(const QByteArray &block, double x = 0)
    {
        return g(0, "INSERT").g(8, "0").g(2, block).g(10, QByteArray::number(x)).g(20, "0");
    }
    Dxf &line() { return g(0, "LINE").g(8, "0").g(10, "0").g(20, "0").g(11, "1").g(21, "1"); }
    Dxf &block(const QByteArray &name) { return g(0, "BLOCK").g(2, name).g(70, "0").g(10, "0").g(20, "0"); }
    Dxf &endblk() { return g(0, "ENDBLK"); }
    QByteArray eof() { return d + "0\nEOF\n"; }
};

// Blocks that each insert the next one named, the last inserting the first named.
QByteArray ring(const QList<QByteArray> &names)
{
    Dxf x;
    x.begin("HEADER").g(9, "$ACADVER").g(1, "AC1021").end().begin("BLOCKS");
    for (qsizetype i = 0; i < names.size(); ++i) x.block(names[i]).line().insert(names[(i + 1) % names.size()]).endblk();
    x.end().begin("ENTITIES").insert(names[0]).end();
    return x.eof();
}

std::unique_ptr<Document> read(const QByteArray &data)
{
    auto doc = std::make_unique<Document>(nullptr, QStringLiteral("hostile.dxf"));
    read_dxf_data(*doc, data, QStringLiteral("hostile.dxf"));
    return doc;
}

QString read_error(const QByteArray &data)
{
    try {
        read(data);
    } catch (const CadError &e) {
        return e.text();
    }
    return QString();
}

bool same_box(const Box &a, double x0, double y0, double x1, double y1)
{
    return std::fabs(a.x0 - x0) < 1e-9 && std::fabs(a.y0 - y0) < 1e-9 && std::fabs(a.x1 - x1) < 1e-9 &&
           std::fabs(a.y1 - y1) < 1e-9;
}

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void write(const QString &path, const QByteArray &data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

}  // namespace

class TestCadHostile : public QObject {
    Q_OBJECT
private slots:
    void cyclesAreRefusedWhenRead_data();
    void cyclesAreRefusedWhenRead();
    void cycleBuiltPastInsertBlock();
    void doublingNesting();
    void numbers_data();
    void numbers();
    void manyNames();
    void deepNesting();

private:
    QTemporaryDir m_dir;
};

void TestCadHostile::cyclesAreRefusedWhenRead_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("says");
    QTest::newRow("two blocks") << ring({"A", "B"}) << QStringLiteral("\"A\" → \"B\" → \"A\"");
    QTest::newRow("three blocks") << ring({"外框", "B", "C"}) << QStringLiteral("\"外框\" → \"B\" → \"C\" → \"外框\"");
    QTest::newRow("a block itself") << ring({"A"}) << QStringLiteral("\"A\" inserts itself");
}

void TestCadHostile::cyclesAreRefusedWhenRead()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, says);
    QVERIFY(file.size() < 600);
    const QString error = read_error(file);
    QVERIFY2(error.contains(QStringLiteral("damaged")) && error.contains(says), qPrintable(error));
}

void TestCadHostile::cycleBuiltPastInsertBlock()
{
    auto app = Application::attach_or_start();
    auto doc = app->Documents().Add();
    Block &a = doc->Blocks().Add({0, 0}, QStringLiteral("A"));
    Block &b = doc->Blocks().Add({0, 0}, QStringLiteral("B"));
    doc->Blocks().Add({0, 0}, QStringLiteral("C")).AddLine({0, 0}, {1, 1});
    a.AddLine({0, 0}, {1, 1});
    a.InsertBlock({1, 0}, QStringLiteral("B"), 1, 1, 1, 0);
    try {
        b.InsertBlock({0, 0}, QStringLiteral("A"), 1, 1, 1, 0);
        QFAIL("a cycle was inserted");
    } catch (const CadError &e) {
        QVERIFY2(e.text().contains(QStringLiteral("\"A\"")) && e.text().contains(QStringLiteral("\"B\"")),
                 qPrintable(e.text()));
    }
    doc->ModelSpace().InsertBlock({0, 0}, QStringLiteral("A"), 1, 1, 1, 0);
    // The automation members are public: a reference can be turned into a cycle after all.
    b.InsertBlock({0, 0}, QStringLiteral("C"), 1, 1, 1, 0)->block = &a;
    QVERIFY_THROWS_EXCEPTION(CadError, doc->extents());
    const QString old = m_dir.filePath(QStringLiteral("cycle.dxf"));
    write(old, "old\n");
    QString why;
    try {
        doc->SaveAs(old);
    } catch (const CadError &e) {
        why = e.text();
    }
    QVERIFY2(why.contains(QStringLiteral("\"A\" → \"B\" → \"A\"")), qPrintable(why));
    QCOMPARE(contents(old), QByteArray("old\n"));
    why.clear();
    QVERIFY(!save_png(*doc, m_dir.filePath(QStringLiteral("cycle.png")), QSize(64, 64), PlotOptions(), &why));
    QVERIFY2(why.contains(QStringLiteral("cycle")), qPrintable(why));
    QVERIFY(!plot_pdf(*doc, m_dir.filePath(QStringLiteral("cycle.pdf")), PlotOptions(), &why));
    QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("cycle.png"))));
    QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("cycle.pdf"))));
    app->Quit();
}

void TestCadHostile::doublingNesting()
{
    // Each of 40 blocks inserts the one before twice, side by side: 2^40 lines in the end.
    auto app = Application::attach_or_start();
    auto doc = app->Documents().Add();
    doc->Blocks().Add({0, 0}, QStringLiteral("B0")).AddLine({0, 0}, {1, 1});
    for (int k = 1; k <= 40; ++k) {
        Block &b = doc->Blocks().Add({0, 0}, QStringLiteral("B%1").arg(k));
        const QString prev = QStringLiteral("B%1").arg(k - 1);
        b.InsertBlock({0, 0}, prev, 1, 1, 1, 0);
        b.InsertBlock({std::ldexp(1.0, k - 1), 0}, prev, 1, 1, 1, 0);
    }
    BlockReference *top = doc->ModelSpace().InsertBlock({0, 0}, QStringLiteral("B40"), 1, 1, 1, 0);
    QVERIFY(same_box(doc->extents(), 0, 0, std::ldexp(1.0, 40), 1));
    QVERIFY(same_box(top->bbox(), 0, 0, std::ldexp(1.0, 40), 1));
    // Drawing it would never end: refused past the bound, and the old picture is kept.
    const QString png = m_dir.filePath(QStringLiteral("doubling.png"));
    write(png, "old\n");
    QString why;
    QVERIFY(!save_png(*doc, png, QSize(64, 64), PlotOptions(), &why));
    QVERIFY2(why.contains(QStringLiteral("more than")), qPrintable(why));
    QCOMPARE(contents(png), QByteArray("old\n"));
    // Saving and reading it back stays small and quick.
    const QString path = m_dir.filePath(QStringLiteral("doubling.dxf"));
    doc->SaveAs(path);
    QVERIFY(QFileInfo(path).size() < 200'000);
    auto back = app->Documents().Open(path);
    QVERIFY(same_box(back->extents(), 0, 0, std::ldexp(1.0, 40), 1));
    QString err;
    const QJsonObject r = sample::ezdxf_read(path, &err);
    QVERIFY2(!r.isEmpty(), qPrintable(err));
    QVERIFY2(r.value("errors").toArray().isEmpty(), qPrintable(QJsonDocument(r.value("errors").toArray()).toJson()));
    app->Quit();
}

void TestCadHostile::numbers_data()
{
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("says");  // empty: read
    QTest::newRow("one plus") << QByteArray("LINE") << 10 << QByteArray("+1.5") << QString();
    QTest::newRow("one minus") << QByteArray("LINE") << 10 << QByteArray("-1.5") << QString();
    QTest::newRow("plus minus") << QByteArray("LINE") << 10 << QByteArray("+-1") << "not a number";
    QTest::newRow("two plus") << QByteArray("LINE") << 10 << QByteArray("++1") << "not a number";
    QTest::newRow("minus plus") << QByteArray("LINE") << 10 << QByteArray("-+1") << "not a number";
    QTest::newRow("50 000 plus") << QByteArray("LINE") << 10 << QByteArray(50'000, '+') + "1" << "not a number";
    QTest::newRow("a sign alone") << QByteArray("LINE") << 10 << QByteArray("+") << "not a number";
    QTest::newRow("overflow") << QByteArray("LINE") << 10 << QByteArray("1e400") << "not a number";
    QTest::newRow("colour at the int limit") << QByteArray("LINE") << 62 << QByteArray("-2147483647") << QString();
    QTest::newRow("colour past the int range") << QByteArray("LINE") << 62 << QByteArray("2147483648") << "out of range";
    QTest::newRow("flag of 1e300") << QByteArray("LWPOLYLINE") << 70 << QByteArray("1e300") << "out of range";
    QTest::newRow("text alignment of -1e300") << QByteArray("TEXT") << 72 << QByteArray("-1e300") << "out of range";
}

void TestCadHostile::numbers()
{
    QFETCH(QByteArray, type);
    QFETCH(int, code);
    QFETCH(QByteArray, value);
    QFETCH(QString, says);
    Dxf x;
    x.begin("ENTITIES").g(0, type).g(8, "0").g(10, "0").g(20, "0").g(11, "1").g(21, "1").g(10, "2").g(20, "2");
    x.g(1, "t").g(code, value);
    x.end();
    const QString error = read_error(x.eof());
    if (says.isEmpty()) {
        QVERIFY2(error.isEmpty(), qPrintable(error));
        auto doc = read(x.eof());
        QCOMPARE(doc->model_space().Count(), 1);
        if (code == 10) QCOMPARE(static_cast<Line *>(doc->model_space().Item(0))->start.x, value.toDouble());
    } else {
        QVERIFY2(error.contains(QStringLiteral("damaged")) && error.contains(says), qPrintable(error.left(200)));
    }
}

void TestCadHostile::manyNames()
{
    // 60 000 layers, each with a line; the lines name their layers in other letter cases.
    const int n = 60'000;
    Dxf x;
    x.begin("TABLES").g(0, "TABLE").g(2, "LAYER");
    for (int i = 1; i <= n; ++i) x.g(0, "LAYER").g(2, "Layer" + QByteArray::number(i)).g(70, "0").g(62, "7");
    x.g(0, "ENDTAB").end().begin("ENTITIES");
    for (int i = 1; i <= n; i += 997) x.g(0, "LINE").g(8, "LAYER" + QByteArray::number(i)).g(10, "0").g(20, "0");
    x.end();
    auto doc = read(x.eof());
    QCOMPARE(doc->Layers().Count(), n + 1);
    QCOMPARE(doc->Layers().Item(QStringLiteral("layer59999")).Name(), QStringLiteral("Layer59999"));
    QCOMPARE(doc->model_space().Item(1)->Layer(), QStringLiteral("Layer998"));
    // Creation order survives a save and a read.
    const QString path = m_dir.filePath(QStringLiteral("layers.dxf"));
    write_dxf(*doc, path);
    auto back = std::make_unique<Document>(nullptr, path);
    read_dxf(*back, path);
    QCOMPARE(back->Layers().Count(), n + 1);
    for (int i : {1, 2, 30'000, n}) QCOMPARE(back->layers().table.at(i).name, QStringLiteral("Layer%1").arg(i));
    QString err;
    const QJsonObject r = sample::ezdxf_read(path, &err);
    QVERIFY2(!r.isEmpty(), qPrintable(err));
    QVERIFY(r.value("errors").toArray().isEmpty());
    QCOMPARE(r.value("layers").toArray().size(), n + 2);  // and "0", and the "Defpoints" it adds
}

void TestCadHostile::deepNesting()
{
    // Block i inserts block i-1 one unit to the right; the model inserts the deepest one.
    const int n = 50'000;
    Dxf x;
    x.begin("BLOCKS").block("N0").line().endblk();
    for (int i = 1; i < n; ++i) x.block("N" + QByteArray::number(i)).insert("N" + QByteArray::number(i - 1), 1).endblk();
    x.end().begin("ENTITIES").insert("N" + QByteArray::number(n - 1)).end();
    auto app = Application::attach_or_start();
    const QString path = m_dir.filePath(QStringLiteral("deep.dxf"));
    write(path, x.eof());
    auto doc = app->Documents().Open(path);
    QVERIFY(same_box(doc->extents(), n - 1, 0, n, 1));
    QVERIFY(save_png(*doc, m_dir.filePath(QStringLiteral("deep.png")), QSize(64, 64)));
    // (The independent reader cannot follow this: its audit recurses once per level. The
    // doubling drawing above holds nesting as the writer writes it and is read by it.)
    const QString again = m_dir.filePath(QStringLiteral("deep again.dxf"));
    doc->SaveAs(again);
    auto back = app->Documents().Open(again);
    QVERIFY(same_box(back->extents(), n - 1, 0, n, 1));
    auto *top = static_cast<BlockReference *>(back->ModelSpace().Item(0));
    const std::vector<Entity *> parts = top->Explode();
    QCOMPARE(parts.size(), size_t(1));
    QCOMPARE(parts[0]->Name(), QStringLiteral("N%1").arg(n - 2));
    QVERIFY(same_box(back->extents(), n - 1, 0, n, 1));
    app->Quit();
}

QTEST_MAIN(TestCadHostile)
#include "test_cad_hostile.moc"
