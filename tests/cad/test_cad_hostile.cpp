// Drawings as a hostile sender might make them: reference cycles, nesting that doubles or
// runs very deep, numbers with many signs or out of range, huge angles, references to
// blocks that are not there, stray bytes, line types of very many tiny elements, and very
// many names; code-page values cut inside a character, vertex counts that lie, lines ended
// by CR alone, characters that show nothing; numbers that a transform takes past the double
// range, names a DXF line cannot hold. None may crash, hang or recurse without bound; each
// is read, drawn and saved, or refused clearly.
#include <QtTest>
#include <cstring>
#include <limits>

#include "cad/cad.h"
#include "core/textnum.h"
#include "sample.h"
#include "support/log_capture.h"
#include "support/saved_bytes.h"

using namespace vm::cad;

namespace {

// A DXF text built group by group.
struct Dxf {
    // The groups written so far, as raw bytes. Some tests append ready-made groups to it directly;
    // such text must keep to whole pairs of lines, code then value, each ended by LF, or
    // everything after it shifts by a line.
    QByteArray d;
    Dxf &g(int code, const QByteArray &value)
    {
        d += QByteArray::number(code) + '\n' + value + '\n';
        return *this;
    }
    Dxf &begin(const char *section) { return g(0, "SECTION").g(2, section); }
    Dxf &end() { return g(0, "ENDSEC"); }
    // Gives no scale and no rotation, so the reader's defaults apply. QByteArray::number keeps six
    // significant digits, so an x with more digits would be rounded in the file.
    Dxf &insert(const QByteArray &block, double x = 0)
    {
        return g(0, "INSERT").g(8, "0").g(2, block).g(10, QByteArray::number(x)).g(20, "0");
    }
    Dxf &line() { return g(0, "LINE").g(8, "0").g(10, "0").g(20, "0").g(11, "1").g(21, "1"); }
    Dxf &block(const QByteArray &name)
    {
        return g(0, "BLOCK").g(2, name).g(70, "0").g(10, "0").g(20, "0");
    }
    Dxf &endblk() { return g(0, "ENDBLK"); }
    // Leaves d as it was and returns a copy with the end marker, so a test may call it twice for
    // the same text, as numbers() does.
    QByteArray eof() { return d + "0\nEOF\n"; }
};

// Blocks that each insert the next one named, the last inserting the first named.
QByteArray ring(const QList<QByteArray> &names)
{
    // The modulo closes the ring: with A and B, block 0 inserts names[1] and block 1 inserts
    // names[2 % 2], which is A again; with one name the block inserts itself. The list needs at
    // least one name. AC1021 makes the text UTF-8, which the Chinese name needs.
    Dxf x;
    x.begin("HEADER").g(9, "$ACADVER").g(1, "AC1021").end().begin("BLOCKS");
    for (qsizetype i = 0; i < names.size(); ++i)
        x.block(names[i]).line().insert(names[(i + 1) % names.size()]).endblk();
    x.end().begin("ENTITIES").insert(names[0]).end();
    return x.eof();
}

// Reads from memory into a document that belongs to no application. A refusal leaves as a
// CadError, so tests that expect success ask read_error first and get a readable message instead
// of an uncaught exception; they parse the file twice for that.
std::unique_ptr<Document> read(const QByteArray &data)
{
    auto doc = std::make_unique<Document>(nullptr, QStringLiteral("hostile.dxf"));
    read_dxf_data(*doc, data, QStringLiteral("hostile.dxf"));
    return doc;
}

// Empty means that the file was read. Only CadError is caught: another exception type, such as a
// failed allocation, leaves the test and fails it, since a refusal has to be a clear one.
QString read_error(const QByteArray &data)
{
    try {
        read(data);
    } catch (const CadError &e) {
        return e.text();
    }
    return QString();
}

// The tolerance is absolute. At 2^40 neighbouring doubles lie 2^-12 (about 0.0002) apart, so there
// the check asks for the exact value; a NaN in the box fails it, because comparisons with NaN are
// false.
bool same_box(const Box &a, double x0, double y0, double x1, double y1)
{
    return std::fabs(a.x0 - x0) < 1e-9 && std::fabs(a.y0 - y0) < 1e-9 &&
           std::fabs(a.x1 - x1) < 1e-9 && std::fabs(a.y1 - y1) < 1e-9;
}

// A file that is missing or cannot be opened reads as empty, so comparing with "old\n" catches a
// file that was deleted as well as one that was overwritten or cut short.
QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed QVERIFY here records the failure but returns only from this helper; the calling test
// runs on. The file is closed on return, so what follows reads the full content.
void write(const QString &path, const QByteArray &data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

}  // namespace

// QtTest runs each slot without arguments; one named like another with "_data" added is not a test
// but fills the table of rows, and its partner then runs once per row, taking the columns by name
// with QFETCH. A column's name and type must therefore agree in both functions.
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
    void hugeAngles_data();
    void hugeAngles();
    void hugeAnglesSaved();
    void nonFiniteAnglesAreNotDrawnOrSaved();
    void undefinedBlocks_data();
    void undefinedBlocks();
    void byteOrderMark();
    void messagesShowUtf8_data();
    void messagesShowUtf8();
    void denseLineTypes_data();
    void denseLineTypes();
    void dashingIsCappedPerStroke();
    void codePageValuesStandAlone_data();
    void codePageValuesStandAlone();
    void lyingVertexCounts_data();
    void lyingVertexCounts();
    void messagesShowHiddenCharacters_data();
    void messagesShowHiddenCharacters();
    void lineEnds_data();
    void lineEnds();
    void transformsStayFinite_data();
    void transformsStayFinite();
    void saveRefusesWhatIsNotFinite_data();
    void saveRefusesWhatIsNotFinite();
    void namesStayDistinct_data();
    void namesStayDistinct();
    void namesReadExactly_data();
    void namesReadExactly();
    void textCodes_data();
    void textCodes();
    void textValuesReadBack_data();
    void textValuesReadBack();
    void codePagesDecoded_data();
    void codePagesDecoded();
    void seedTextsReadBack();
    void lineEndsRefused_data();
    void lineEndsRefused();
    void dimensionSizesBounded_data();
    void dimensionSizesBounded();
    void leaderSizesBounded_data();
    void leaderSizesBounded();

private:
    // Shared by the tests of this object and deleted with it. Rows of one test write the same file
    // name again, so a test that checks what a refused save leaves behind first writes its own
    // "old" content.
    QTemporaryDir m_dir;
};

void TestCadHostile::cyclesAreRefusedWhenRead_data()
{
    // The chain a message must show starts at the first block of the ring, follows the inserts and
    // ends at the block it began with. A block that inserts itself has a wording of its own.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("says");
    QTest::newRow("two blocks") << ring({"A", "B"}) << QStringLiteral("\"A\" → \"B\" → \"A\"");
    QTest::newRow("three blocks") << ring({"外框", "B", "C"})
                                  << QStringLiteral("\"外框\" → \"B\" → \"C\" → \"外框\"");
    QTest::newRow("a block itself") << ring({"A"}) << QStringLiteral("\"A\" inserts itself");
}

void TestCadHostile::cyclesAreRefusedWhenRead()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, says);
    // Keeps the point of the test visible: a few hundred bytes are enough for endless recursion,
    // so a limit on file size would not help; the cycle itself has to be found.
    QVERIFY(file.size() < 600);
    const QString error = read_error(file);
    QVERIFY2(error.contains(QStringLiteral("damaged")) && error.contains(says), qPrintable(error));
}

// Two defences are tested in turn. InsertBlock refuses the insert that would close a ring; then a
// ring is made behind its back, and the extents, the save, the picture and the plot must each
// notice it by themselves and leave no half-written file.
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
        // Reached only when InsertBlock did not throw. The exception has to name both blocks,
        // since the ring closes at B but runs through A.
        QFAIL("a cycle was inserted");
    } catch (const CadError &e) {
        QVERIFY2(e.text().contains(QStringLiteral("\"A\"")) &&
                     e.text().contains(QStringLiteral("\"B\"")),
                 qPrintable(e.text()));
    }
    // Puts the ring within reach of the model space; otherwise the extents and the drawing would
    // have no path into A and B and nothing to refuse.
    doc->ModelSpace().InsertBlock({0, 0}, QStringLiteral("A"), 1, 1, 1, 0);
    // The automation members are public: a reference can be turned into a cycle after all.
    b.InsertBlock({0, 0}, QStringLiteral("C"), 1, 1, 1, 0)->block = &a;
    // Throwing is the required result here: the box of A needs the box of B, which needs the box
    // of A, so there is no value to return.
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
    // The refusal must come before the target is replaced: the user's earlier file has to survive
    // a save that fails.
    QCOMPARE(contents(old), QByteArray("old\n"));
    // Emptied so that the next check sees what save_png writes into it and not the text left by
    // SaveAs.
    why.clear();
    QVERIFY(!save_png(*doc, m_dir.filePath(QStringLiteral("cycle.png")), QSize(64, 64),
                      PlotOptions(), &why));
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
        // The second copy is moved by 2^(k-1), the width of the block before, so the two lie end
        // to end: B1 covers 0 to 2, B2 covers 0 to 4, and B40 covers 0 to 2^40. Powers of two are
        // exact in a double, so the expected box is exact too.
        b.InsertBlock({std::ldexp(1.0, k - 1), 0}, prev, 1, 1, 1, 0);
    }
    BlockReference *top = doc->ModelSpace().InsertBlock({0, 0}, QStringLiteral("B40"), 1, 1, 1, 0);
    // A box worked out once per block takes about 40 steps; one worked out once per path would
    // visit 2^40 lines, about 10^12, and the test would hang here. The reference's own box is held
    // to the same demand next.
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
    // The file must grow with the 41 blocks and not with the number of paths through them. A
    // writer that expanded references would pass this bound long before the end.
    QVERIFY(QFileInfo(path).size() < 200'000);
    auto back = app->Documents().Open(path);
    QVERIFY(same_box(back->extents(), 0, 0, std::ldexp(1.0, 40), 1));
    // The second opinion of an independent reader: the helper returns its complaints, and an empty
    // text means there were none.
    const QString unclean = sample::ezdxf_unclean(path);
    QVERIFY2(unclean.isEmpty(), qPrintable(unclean));
    app->Quit();
}

// Each row puts one group into an entity that is otherwise valid. An empty "says" means the file
// must be read; otherwise the refusal must contain that text. Real numbers and integers fail
// differently: a malformed or overflowing real is "not a number", a whole number too large for an
// int is "out of range".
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
    // One sign too many is refused whatever the count. A parser that called itself once per sign
    // would use up the stack on 50 000 of them.
    QTest::newRow("50 000 plus") << QByteArray("LINE") << 10 << QByteArray(50'000, '+') + "1"
                                 << "not a number";
    QTest::newRow("a sign alone") << QByteArray("LINE") << 10 << QByteArray("+") << "not a number";
    QTest::newRow("overflow") << QByteArray("LINE") << 10 << QByteArray("1e400") << "not a number";
    QTest::newRow("colour at the int limit")
        << QByteArray("LINE") << 62 << QByteArray("-2147483647") << QString();
    // One more than 2147483647, the largest int. Converting such a value without a check could
    // wrap round to a negative colour.
    QTest::newRow("colour past the int range")
        << QByteArray("LINE") << 62 << QByteArray("2147483648") << "out of range";
    // Finite as a double but far beyond an int, where a plain cast is undefined behaviour in C++;
    // the range has to be checked before the conversion.
    QTest::newRow("flag of 1e300")
        << QByteArray("LWPOLYLINE") << 70 << QByteArray("1e300") << "out of range";
    QTest::newRow("text alignment of -1e300")
        << QByteArray("TEXT") << 72 << QByteArray("-1e300") << "out of range";
    // Read to the same bit as a correctly rounded conversion, short forms and long.
    QTest::newRow("2^53 + 1, to even")
        << QByteArray("LINE") << 10 << QByteArray("9007199254740993") << QString();
    // The double next to 0.3, which needs all 17 digits to be told from it: a parser that drops
    // digits or rounds twice ends on the neighbour.
    QTest::newRow("17 digits") << QByteArray("LINE") << 10 << QByteArray("0.30000000000000004")
                               << QString();
    // 10^22 is the largest power of ten that a double holds exactly. This row and the next, with
    // 22 and 23 decimals, lie on the two sides of that limit, where scaling by a stored power
    // stops being exact.
    QTest::newRow("22 decimals") << QByteArray("LINE") << 10
                                 << QByteArray("-0.1234567890123456789012") << QString();
    QTest::newRow("23 decimals") << QByteArray("LINE") << 10
                                 << QByteArray("0.12345678901234567890123") << QString();
    QTest::newRow("20 digits") << QByteArray("LINE") << 10 << QByteArray("12345678901234567890.5")
                               << QString();
    QTest::newRow("exponent") << QByteArray("LINE") << 10 << QByteArray("-1.25E-3") << QString();
    QTest::newRow("point first") << QByteArray("LINE") << 10 << QByteArray(".5") << QString();
    QTest::newRow("point last") << QByteArray("LINE") << 10 << QByteArray("-5.") << QString();
    // The sign must survive. -0.0 and 0.0 compare equal, so only the comparison of bytes in
    // numbers() can tell them apart.
    QTest::newRow("minus zero") << QByteArray("LINE") << 10 << QByteArray("-0.0") << QString();
    QTest::newRow("blanks around")
        << QByteArray("LINE") << 10 << QByteArray(" 12.5\t") << QString();
    QTest::newRow("a point alone") << QByteArray("LINE") << 10 << QByteArray(".") << "not a number";
    QTest::newRow("two points") << QByteArray("LINE") << 10 << QByteArray("1.2.3")
                                << "not a number";
    // A comma is no decimal point, whatever the locale: reading "1,5" as 1 would move the vertex
    // without a word.
    QTest::newRow("vertex y") << QByteArray("LWPOLYLINE") << 20 << QByteArray("1,5")
                              << "not a number";
    QTest::newRow("bulge") << QByteArray("LWPOLYLINE") << 42 << QByteArray("x") << "not a number";
}

void TestCadHostile::numbers()
{
    QFETCH(QByteArray, type);
    QFETCH(int, code);
    QFETCH(QByteArray, value);
    QFETCH(QString, says);
    // One body serves all three types of the table: the repeated 10 and 20 groups give an
    // LWPOLYLINE two vertices, and groups a type does not use are expected to do no harm.
    Dxf x;
    x.begin("ENTITIES")
        .g(0, type)
        .g(8, "0")
        .g(10, "0")
        .g(20, "0")
        .g(11, "1")
        .g(21, "1")
        .g(10, "2")
        .g(20, "2");
    // The tested group comes last because the last value of a repeated group is the one kept: a
    // LINE gets start x 0, then 2, then the value of the row, which is what the comparison below
    // reads.
    x.g(1, "t").g(code, value);
    x.end();
    const QString error = read_error(x.eof());
    if (says.isEmpty()) {
        QVERIFY2(error.isEmpty(), qPrintable(error));
        auto doc = read(x.eof());
        QCOMPARE(doc->model_space().Count(), 1);
        // Only x values are compared here. The cast to Line holds because the rows with group 10
        // that are read are LINE rows; a new row with another type and group 10 would need a check
        // of its own.
        if (code == 10) {
            const double x = static_cast<Line *>(doc->model_space().Item(0))->start.x,
                         want = value.toDouble();
            // Compares bytes, not values, so that the last bit and the sign of zero count. The
            // wanted value is Qt's own conversion of the same text, which also ignores the blanks
            // around a number.
            QVERIFY2(std::memcmp(&x, &want, sizeof x) == 0,
                     qPrintable(QStringLiteral("%1 read as %2")
                                    .arg(QString::fromLatin1(value), vm::float_text(x))));
        }
    } else {
        // The message is cut before it is printed, so that a failure on the row of 50 000 signs
        // does not flood the log.
        QVERIFY2(error.contains(QStringLiteral("damaged")) && error.contains(says),
                 qPrintable(error.left(200)));
    }
}

void TestCadHostile::manyNames()
{
    // 60 000 layers, each with a line; the lines name their layers in other letter cases.
    const int n = 60'000;
    Dxf x;
    x.begin("TABLES").g(0, "TABLE").g(2, "LAYER");
    for (int i = 1; i <= n; ++i)
        x.g(0, "LAYER").g(2, "Layer" + QByteArray::number(i)).g(70, "0").g(62, "7");
    x.g(0, "ENDTAB").end().begin("ENTITIES");
    // Every 997th layer gets a line, 61 in all, starting with layers 1 and 998; that is why
    // Item(1) below lies on Layer998. The upper-case name has to find the layer and the entity
    // must report the spelling of the table, not its own.
    for (int i = 1; i <= n; i += 997)
        x.g(0, "LINE").g(8, "LAYER" + QByteArray::number(i)).g(10, "0").g(20, "0");
    x.end();
    auto doc = read(x.eof());
    // One more than the file defines: layer "0" exists in each drawing and stands at index 0,
    // which also makes index i of the table "Layer i" in the check of the order below.
    QCOMPARE(doc->Layers().Count(), n + 1);
    QCOMPARE(doc->Layers().Item(QStringLiteral("layer59999")).Name(), QStringLiteral("Layer59999"));
    QCOMPARE(doc->model_space().Item(1)->Layer(), QStringLiteral("Layer998"));
    // Creation order survives a save and a read.
    const QString path = m_dir.filePath(QStringLiteral("layers.dxf"));
    write_dxf(*doc, path);
    auto back = std::make_unique<Document>(nullptr, path);
    read_dxf(*back, path);
    QCOMPARE(back->Layers().Count(), n + 1);
    for (int i : {1, 2, 30'000, n})
        QCOMPARE(back->layers().table.at(i).name, QStringLiteral("Layer%1").arg(i));
    QString err;
    const QJsonObject r = sample::ezdxf_read(path, &err);
    QVERIFY2(!r.isEmpty(), qPrintable(err));
    QVERIFY(r.value("errors").toArray().isEmpty());
    QCOMPARE(r.value("layers").toArray().size(), n + 2);  // and "0", and the "Defpoints" it adds
}

// The other extreme from doubling: few entities but a chain 50 000 references long. A function
// that calls itself once per level, in reading, measuring, drawing, saving or exploding, would run
// out of stack.
void TestCadHostile::deepNesting()
{
    // Block i inserts block i-1 one unit to the right; the model inserts the deepest one.
    const int n = 50'000;
    Dxf x;
    x.begin("BLOCKS").block("N0").line().endblk();
    // Each level adds 1 to x. The outermost block N49999 carries the unit line of N0 through 49
    // 999 shifts, and the line lands between x = 49999 and x = 50000, which is the box n-1 to n
    // checked below.
    for (int i = 1; i < n; ++i)
        x.block("N" + QByteArray::number(i)).insert("N" + QByteArray::number(i - 1), 1).endblk();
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
    // Exploding takes off one level and no more: the reference to N49999 becomes its single
    // content, a reference to N49998, moved into the model space. The box must be the same before
    // and after, since only the wrapping changed.
    auto *top = static_cast<BlockReference *>(back->ModelSpace().Item(0));
    const std::vector<Entity *> parts = top->Explode();
    QCOMPARE(parts.size(), size_t(1));
    QCOMPARE(parts[0]->Name(), QStringLiteral("N%1").arg(n - 2));
    QVERIFY(same_box(back->extents(), n - 1, 0, n, 1));
    app->Quit();
}

// The angles of an entity, in radians, as the layer keeps them.
QList<double> angles_of(const Entity &e)
{
    // An arc gives its start first and its end second, and hugeAngles picks by that order. Another
    // kind gives an empty list, which makes the caller's check fail instead of comparing nothing.
    switch (e.kind()) {
    case Kind::Arc:
        return {static_cast<const Arc &>(e).start_angle, static_cast<const Arc &>(e).end_angle};
    case Kind::Text:
        return {static_cast<const Text &>(e).rotation};
    case Kind::BlockReference:
        return {static_cast<const BlockReference &>(e).rotation};
    case Kind::DimRotated:
        return {static_cast<const DimRotated &>(e).rotation};
    default:
        return {};
    }
}

void TestCadHostile::hugeAngles_data()
{
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("says");  // empty: read, drawn and saved
    QTest::newRow("arc start 1e308°")
        << QByteArray("ARC") << 50 << QByteArray("1e308") << QString();
    // The value is the largest finite double with a minus sign, the outermost angle that still has
    // to be accepted.
    QTest::newRow("arc end -1e308°")
        << QByteArray("ARC") << 51 << QByteArray("-1.7976931348623157e308") << QString();
    QTest::newRow("text rotation 1e300°")
        << QByteArray("TEXT") << 50 << QByteArray("1e300") << QString();
    QTest::newRow("insert rotation -1e308°")
        << QByteArray("INSERT") << 50 << QByteArray("-1e308") << QString();
    QTest::newRow("dimension angle 1e308°")
        << QByteArray("DIMENSION") << 50 << QByteArray("1e308") << QString();
    // 1e309 is well formed but overflows to infinity when converted, so it has no remainder and no
    // direction; it must be refused as a number before any reduction is tried.
    QTest::newRow("arc start past the range") << QByteArray("ARC") << 50 << QByteArray("1e309")
                                              << "\"1e309\" is not a number (in the ARC)";
    QTest::newRow("text rotation nan")
        << QByteArray("TEXT") << 50 << QByteArray("nan") << "(in the TEXT)";
    QTest::newRow("insert rotation inf")
        << QByteArray("INSERT") << 50 << QByteArray("-inf") << "(in the INSERT)";
}

// A finite angle of any size is reduced, drawn and saved as itself; one past the double
// range is refused, naming the entity.
void TestCadHostile::hugeAngles()
{
    QFETCH(QByteArray, type);
    QFETCH(int, code);
    QFETCH(QByteArray, value);
    QFETCH(QString, says);
    // Block B has to exist, or the INSERT row would be refused for an undefined block and the
    // angle never tested.
    Dxf x;
    x.begin("BLOCKS").block("B").line().endblk().end().begin("ENTITIES");
    x.g(0, type)
        .g(8, "0")
        .g(10, "0")
        .g(20, "0")
        .g(11, "5")
        .g(21, "5")
        .g(13, "0")
        .g(23, "0")
        .g(14, "9")
        .g(24, "3");
    // The common groups give each type what it needs: 40 is the arc's radius or the text's height,
    // 1 the text, 2 the block. The 0 in group 70 makes the DIMENSION a rotated one, the kind whose
    // angle angles_of can return. The tested angle comes last.
    x.g(40, "4").g(1, "t").g(2, "B").g(70, "0").g(code, value).end();
    const QByteArray file = x.eof();
    const QString error = read_error(file);
    if (!says.isEmpty()) {
        QVERIFY2(error.contains(QStringLiteral("damaged")) && error.contains(says),
                 qPrintable(error));
        return;
    }
    QVERIFY2(error.isEmpty(), qPrintable(error));
    auto doc = read(file);
    QCOMPARE(doc->model_space().Count(), 1);
    const QList<double> got = angles_of(*doc->model_space().Item(0));
    QVERIFY(!got.isEmpty());
    // The angle the file means: its value reduced by whole turns.
    const double meant = std::fmod(value.toDouble(), 360.0) * kPi / 180.0;
    const double a = got[code == 51 ? 1 : 0];
    QVERIFY2(std::isfinite(a) && std::fabs(a) <= kTwoPi, qPrintable(QString::number(a)));
    // The directions are compared and not the numbers, since -90° and 270° are the same angle and
    // either form may be kept within one turn.
    QVERIFY(std::fabs(std::cos(a) - std::cos(meant)) < 1e-9 &&
            std::fabs(std::sin(a) - std::sin(meant)) < 1e-9);
    // There is nothing to compare in the picture; it only has to be finished. An unreduced angle
    // could ask for a vast number of chords.
    render_image(*doc, QSize(32, 32));
    // Saved as the same angles, read back again.
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    write_dxf(*doc, out);
    auto back = read(out.data());
    const QList<double> again = angles_of(*back->model_space().Item(0));
    QCOMPARE(again.size(), got.size());
    // std::remainder gives the distance to the nearest whole turn, so an angle just below a full
    // turn and one just above 0 count as close. A plain difference would report nearly 2π for
    // them.
    for (qsizetype i = 0; i < got.size(); ++i)
        QVERIFY2(std::fabs(std::remainder(again[i] - got[i], kTwoPi)) < 1e-9,
                 qPrintable(QStringLiteral("%1 saved as %2").arg(got[i]).arg(again[i])));
}

// hugeAngles reads its output back with the same code that wrote it, so an error made both ways
// would cancel out. Here an independent reader judges the saved angles, with the four kinds of
// entity in one drawing.
void TestCadHostile::hugeAnglesSaved()
{
    Dxf x;
    x.begin("HEADER")
        .g(9, "$ACADVER")
        .g(1, "AC1021")
        .end()
        .begin("BLOCKS")
        .block("B")
        .line()
        .endblk()
        .end();
    x.begin("ENTITIES")
        .g(0, "ARC")
        .g(8, "0")
        .g(10, "0")
        .g(20, "0")
        .g(40, "4")
        .g(50, "1e308")
        .g(51, "-1e308");
    x.g(0, "TEXT").g(8, "0").g(10, "0").g(20, "0").g(40, "2.5").g(1, "t").g(50, "1e300");
    x.g(0, "INSERT").g(8, "0").g(2, "B").g(10, "0").g(20, "0").g(50, "-1e308");
    x.g(0, "DIMENSION")
        .g(8, "0")
        .g(70, "0")
        .g(10, "0")
        .g(20, "-5")
        .g(13, "0")
        .g(23, "0")
        .g(14, "9")
        .g(24, "0");
    x.g(50, "1e308").end();
    auto doc = read(x.eof());
    QCOMPARE(doc->model_space().Count(), 4);
    const QString path = m_dir.filePath(QStringLiteral("angles.dxf"));
    write_dxf(*doc, path);
    QString err;
    const QJsonObject r = sample::ezdxf_read(path, &err);
    QVERIFY2(!r.isEmpty(), qPrintable(err));
    QVERIFY2(r.value("errors").toArray().isEmpty(),
             qPrintable(QJsonDocument(r.value("errors").toArray()).toJson()));
    // An audit may drop an entity it cannot use, so an empty list of errors is not enough: the arc
    // must still be there.
    QCOMPARE(r.value("counts").toObject().value("ARC").toInt(), 1);
}

void TestCadHostile::nonFiniteAnglesAreNotDrawnOrSaved()
{
    auto app = Application::attach_or_start();
    auto doc = app->Documents().Add();
    Text *t = doc->ModelSpace().AddText(QStringLiteral("t"), {0, 0}, 2.5);
    // The setter is the first gate: it throws for NaN here and for infinity on the MText next, and
    // the angle stays usable for the rest of the test.
    QVERIFY_THROWS_EXCEPTION(CadError, t->Rotation(std::nan("")));
    QVERIFY_THROWS_EXCEPTION(CadError, doc->ModelSpace()
                                           .AddMText({0, 0}, 0, QStringLiteral("m"))
                                           ->Rotation(std::numeric_limits<double>::infinity()));
    // The members are public: an angle can be spoilt after all. The save refuses it and the
    // file there stays as it was.
    doc->ModelSpace().AddArc({0, 0}, 5, 0, 1)->start_angle = std::nan("");
    // Drawn without it (no NaN is turned into a number of chords).
    QCOMPARE(render_image(*doc, QSize(32, 32)).size(), QSize(32, 32));
    // Geometry at the ends of the double range maps past it on the sheet.
    doc->ModelSpace().AddLine({-1.7e308, 0}, {1.7e308, 1});
    // The diameter of this circle is 2e308, past the largest double of about 1.8e308, though its
    // centre and radius are finite. The line before it spans 3.4e308. Both turn into infinities as
    // soon as a width is computed, which the picture and the plot must survive.
    doc->ModelSpace().AddCircle({0, 0}, 1e308);
    // A rotation of 1e308 is finite and therefore accepted by the same setter that refused NaN
    // above; size alone is no reason to refuse an angle.
    doc->ModelSpace().AddText(QStringLiteral("tall"), {0, 0}, 1e300)->Rotation(1e308);
    QCOMPARE(render_image(*doc, QSize(32, 32)).size(), QSize(32, 32));
    QString not_plotted;
    QVERIFY2(plot_pdf(*doc, m_dir.filePath(QStringLiteral("far.pdf")), PlotOptions(), &not_plotted),
             qPrintable(not_plotted));
    const QString path = m_dir.filePath(QStringLiteral("nan arc.dxf"));
    write(path, "old\n");
    QString why;
    try {
        doc->SaveAs(path);
    } catch (const CadError &e) {
        why = e.text();
    }
    // The far line, circle and text hold finite numbers, so the message must name the ARC whose
    // start angle was spoilt, and say why.
    QVERIFY2(why.contains(QStringLiteral("ARC")) &&
                 why.contains(QStringLiteral("not a finite number")),
             qPrintable(why));
    QCOMPARE(contents(path), QByteArray("old\n"));
    app->Quit();
}

void TestCadHostile::undefinedBlocks_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("says");  // empty: read
    Dxf model;
    model.begin("HEADER")
        .g(9, "$ACADVER")
        .g(1, "AC1021")
        .end()
        .begin("ENTITIES")
        .line()
        .insert("外框")
        .end();
    QTest::newRow("in the model space")
        << model.eof()
        << QStringLiteral("(line 27): an INSERT names a block that is "
                          "not defined: the drawing has no block \"外框\"");
    Dxf inner;
    inner.begin("BLOCKS")
        .block("frame")
        .line()
        .insert("notes")
        .endblk()
        .end()
        .begin("ENTITIES")
        .insert("frame")
        .end();
    QTest::newRow("inside a block")
        << inner.eof() << QStringLiteral("the drawing has no block \"notes\"");
    // Block A refers to "B" before the file defines it, and the definition is spelled "b".
    // References must therefore be checked after the last block has been read, and names compared
    // without regard to letter case.
    Dxf later;
    later.begin("BLOCKS").block("A").insert("B").endblk().block("b").line().endblk().end();
    later.begin("ENTITIES").insert("A").end();
    QTest::newRow("defined later, in another letter case") << later.eof() << QString();
    // Group 67 with value 1 puts an entity in the paper space. What is dropped there cannot leave
    // a dangling reference, so its missing block is no reason to refuse the drawing; the plain
    // LINE gives the model space something to measure.
    Dxf paper;
    paper.begin("ENTITIES")
        .line()
        .g(0, "INSERT")
        .g(67, "1")
        .g(2, "sheet")
        .g(10, "0")
        .g(20, "0")
        .end();
    QTest::newRow("in the paper space, which is not kept") << paper.eof() << QString();
}

// A reference to a block the file never defines makes the file damaged, as InsertBlock
// refuses such a block; the refusal names the block.
void TestCadHostile::undefinedBlocks()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, says);
    const QString error = read_error(file);
    if (says.isEmpty()) {
        QVERIFY2(error.isEmpty(), qPrintable(error));
        auto doc = read(file);
        // The references were really resolved and not just let through: for the row with the later
        // definition, the width can come only from the line inside block b.
        QVERIFY(doc->extents().width() > 0);
        return;
    }
    QVERIFY2(error.contains(QStringLiteral("damaged")) && error.contains(says), qPrintable(error));
    // Reached only for the refused rows. The interactive way in must refuse the same mistake, and
    // with exactly the text that missing_block_text gives.
    auto doc = Application::attach_or_start()->Documents().Add();
    try {
        doc->ModelSpace().InsertBlock({0, 0}, QStringLiteral("notes"), 1, 1, 1, 0);
        QFAIL("an undefined block was inserted");
    } catch (const CadError &e) {
        QCOMPARE(e.text(), missing_block_text(QStringLiteral("notes")));
    }
}

// A leading byte-order mark is part of no group, and says that the text is UTF-8.
void TestCadHostile::byteOrderMark()
{
    // AC1015 names a version whose texts are in a code page, and no page is given, so nothing but
    // the mark at the start can make the Chinese layer name read as UTF-8.
    Dxf x;
    x.begin("HEADER").g(9, "$ACADVER").g(1, "AC1015").end();
    x.begin("ENTITIES")
        .g(0, "LINE")
        .g(8, "设备轮廓线")
        .g(10, "0")
        .g(20, "0")
        .g(11, "1")
        .g(21, "1")
        .end();
    for (const QByteArray &line_end : {QByteArray("\n"), QByteArray("\r\n")}) {
        QByteArray file = "\xEF\xBB\xBF" + x.eof();
        // The mark has no line end after it, so it sits directly before the first group code. Both
        // kinds of line end are tried, because finding the line end must not depend on the first
        // bytes being plain text.
        file.replace("\n", line_end);
        const QString error = read_error(file);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(read(file)->model_space().Item(0)->Layer(), QStringLiteral("设备轮廓线"));
    }
    // Only at the start: anywhere else it is a stray value.
    const QString error = read_error("0\nSECTION\n2\nENTITIES\n\xEF\xBB\xBF  0\nENDSEC\n0\nEOF\n");
    QVERIFY2(error.contains(QStringLiteral("(line 5): a group code was expected")),
             qPrintable(error));
}

void TestCadHostile::messagesShowUtf8_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("says");
    // The byte FF can never occur in UTF-8. It must become one replacement character while the two
    // characters around it stay whole.
    QTest::newRow("group code") << QByteArray("中\xFF文\n0\n")
                                << QStringLiteral("found \"中\uFFFD文\"");
    const QByteArray end = "0\nENDSEC\n0\nEOF\n";
    // The digit is a full-width one, which looks like a 1 but is not an ASCII digit. The reader
    // must refuse it and still show it as it was written.
    QTest::newRow("number") << QByteArray("0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n１.5\n") + end
                            << QStringLiteral("\"１.5\" is not a number (in the LINE)");
    QTest::newRow("section") << QByteArray("0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nSÉCTION\n")
                             << QStringLiteral("found \"SÉCTION\"");
    // C3 opens a two-byte sequence that the line end cuts off, so the message has to end in a
    // replacement character without reading on into the next line.
    QTest::newRow("header") << QByteArray("0\nSECTION\n2\nHEADER\n0\nÜBER\xC3\n")
                            << QStringLiteral("unexpected \"ÜBER\uFFFD\" in the header");
    // The limit counts characters, not bytes: each character here has three bytes, so 40 of them
    // are 120 bytes. A cut after 40 bytes would fall inside the fourteenth character and show a
    // replacement mark.
    QTest::newRow("a long line, cut after 40 characters")
        << QByteArray("0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n") +
               QByteArray("中").repeated(100'000) + "\n" + end
        << "\"" + QStringLiteral("中").repeated(40) + "\" is not";
}

// The offending text of a message is UTF-8 with invalid bytes replaced, never read as Latin-1.
void TestCadHostile::messagesShowUtf8()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, says);
    const QString error = read_error(file);
    QVERIFY2(error.contains(QStringLiteral("damaged")) && error.contains(says), qPrintable(error));
    // These are what the bytes look like when read as Latin-1: E4 B8, the start of 中, gives "ä¸",
    // and C3, the first byte of É and Ü, gives "Ã".
    QVERIFY2(!error.contains(QStringLiteral("ä¸")) && !error.contains(QStringLiteral("Ã")),
             qPrintable(error));
}

// The share of the columns from x0 to x1 that have ink on the rows y-1 … y+1.
double inked_share(const QImage &img, int y, int x0, int x1)
{
    // Three rows are looked at because rounding and soft edges may put a thin line one row higher
    // or lower; ink is anything clearly darker than the background. The row must be at least 1
    // away from the top and bottom of the picture, and x1 must be greater than x0, which the
    // division relies on.
    int n = 0;
    for (int x = x0; x < x1; ++x) {
        bool ink = false;
        for (int dy = -1; dy <= 1; ++dy)
            ink = ink || img.pixelColor(x, y + dy).lightness() < 160;
        n += ink;
    }
    return double(n) / (x1 - x0);
}

void TestCadHostile::denseLineTypes_data()
{
    QTest::addColumn<QList<double>>("pattern");  // drawing units; the picture has 4.9 pixels to one
    QTest::addColumn<QString>("looks");          // solid, dashed or blank
    // In a pattern a positive number is a dash, a negative one a gap and 0 a dot. After a dash of
    // 10 units come 100 000 elements of 0.0001 unit, each about 0.0005 pixel: walking them one by
    // one costs much and shows nothing, so the stretch must look solid.
    QList<double> dense{10};
    for (int i = 0; i < 100'000; ++i)
        dense << (i % 2 ? 1e-4 : -1e-4);
    QTest::newRow("one dash and 100 000 tiny elements") << dense << "solid";
    // The gaps add up to 50 units, half the length of the test line, yet each is about 0.005 pixel
    // wide with a dot after it, so the dots run together and the line must look unbroken.
    QList<double> fine_dots{4};
    for (int i = 0; i < 100'000; ++i)
        fine_dots << (i % 2 ? 0.0 : -1e-3);
    QTest::newRow("one dash and 100 000 dots closer than a pixel") << fine_dots << "solid";
    // 0.1 unit is about half a pixel at this scale, too small a gap to show; the next row has gaps
    // of 24.5 pixels and must show them.
    QTest::newRow("gaps below a pixel") << QList<double>{5, -0.1} << "solid";
    QTest::newRow("dashes") << QList<double>{5, -5} << "dashed";
    QTest::newRow("dots two pixels apart and more") << QList<double>{0, -0.5, 0, -2} << "dashed";
    // Each of the 2000 gaps is about 0.01 pixel, but no dash or dot stands between them, so they
    // form one gap of 5 units, or 24.5 pixels. Treating each small element as solid by itself
    // would fill it in wrongly.
    QTest::newRow("tiny gaps that add up to gaps")
        << QList<double>(2000, -0.0025) + QList<double>{5} << "dashed";
    // With no dash and no dot in the pattern there is nothing to draw; the tiny second gap must
    // not be taken for a solid piece.
    QTest::newRow("gaps only") << QList<double>{-5, -1e-4} << "blank";
}

// Dashing costs what the stroke's length in pixels asks, whatever the number of elements:
// elements below a pixel are drawn solid, in pictures and in PDF plots.
void TestCadHostile::denseLineTypes()
{
    QFETCH(QList<double>, pattern);
    QFETCH(QString, looks);
    auto app = Application::attach_or_start();
    auto doc = app->Documents().Add();
    // The line type reaches the entities through the layer: neither the line nor the circle on
    // layer "hostile" sets one of its own.
    doc->Linetypes().Add(QStringLiteral("HOSTILE"), QString(),
                         std::vector<double>(pattern.begin(), pattern.end()));
    doc->Layers().Add(QStringLiteral("hostile")).linetype = QStringLiteral("HOSTILE");
    Block &ms = doc->ModelSpace();
    // The two plain lines fix the extents at 100 by 100 units whatever the pattern does, and they
    // show that plain drawing still works. With 4.9 pixels to a unit the drawing fills 490 of the
    // 500 pixels, leaving 5 at each side.
    ms.AddLine({0, 0}, {100, 0});
    ms.AddLine({0, 100}, {100, 100});
    ms.AddLine({0, 50}, {100, 50})->Layer(QStringLiteral("hostile"));
    ms.AddCircle({50, 50}, 30)->Layer(QStringLiteral("hostile"));
    const QSize size(500, 500);
    const QImage img = render_image(*doc, size);
    // Row 250 is the middle of the picture, where the line at y = 50 lies. It runs from about
    // column 5 to 495, so columns 60 to 440 keep well inside it. The circle crosses this row too,
    // so a blank pattern must leave out both.
    const double share = inked_share(img, 250, 60, 440);
    if (looks == u"solid")
        QVERIFY2(share > 0.99, qPrintable(QString::number(share)));
    if (looks == u"dashed")
        QVERIFY2(share > 0.1 && share < 0.9, qPrintable(QString::number(share)));
    // Exactly nothing may be drawn, so even one inked column fails the row.
    if (looks == u"blank")
        QCOMPARE(share, 0.0);
    QVERIFY(inked_share(img, 5, 60, 440) > 0.99);  // the plain lines are there
    // The PDF plot goes the same way: a few kilobytes, not hundreds of megabytes.
    const QString pdf = m_dir.filePath(QStringLiteral("dense.pdf"));
    QString why;
    QVERIFY2(plot_pdf(*doc, pdf, PlotOptions(), &why), qPrintable(why));
    QVERIFY2(QFileInfo(pdf).size() < 200'000, qPrintable(QString::number(QFileInfo(pdf).size())));
    app->Quit();
}

// A pattern of a few pixels along a stroke 40 000 pixels long: dashed for 10 000 changes
// between dash and gap, solid from there on.
void TestCadHostile::dashingIsCappedPerStroke()
{
    auto app = Application::attach_or_start();
    auto doc = app->Documents().Add();
    doc->Linetypes().Add(QStringLiteral("FINE"), QString(), {0.0075, -0.0075});  // 3 pixels each
    doc->Layers().Add(QStringLiteral("fine")).linetype = QStringLiteral("FINE");
    doc->ModelSpace().AddLine({0, 0}, {100, 0})->Layer(QStringLiteral("fine"));
    // The limits are 100 by 0.1 units, the same shape as the picture of 40 000 by 40 pixels, so
    // both directions give 400 pixels to a unit and the pattern element of 0.0075 unit is 3 pixels
    // long.
    doc->limits_min = Point(0, -0.05);
    doc->limits_max = Point(100, 0.05);
    PlotOptions o;
    o.use_limits = true;
    const QImage img = render_image(*doc, QSize(40'000, 40), o);  // 400 pixels to a unit
    // 10 000 changes of 3 pixels each reach column 30 000. The two samples stop 1 000 columns
    // short of that point and begin 1 000 past it, so a small shift of the switch does not matter.
    // A dash and a gap of equal length would ink about half the columns, with soft edges moving
    // the share.
    const double dashed = inked_share(img, 20, 1'000, 29'000),
                 solid = inked_share(img, 20, 31'000, 39'000);
    QVERIFY2(dashed > 0.3 && dashed < 0.9, qPrintable(QString::number(dashed)));
    QVERIFY2(solid > 0.99, qPrintable(QString::number(solid)));
    app->Quit();
}

// A code-page file: a header naming the page, then the given sections.
Dxf code_page_file(const QByteArray &page)
{
    // AC1015 together with a named page makes the texts code-page bytes, where AC1021 would make
    // them UTF-8. The header is closed here, so callers go on with begin() for the next section.
    Dxf x;
    x.begin("HEADER").g(9, "$ACADVER").g(1, "AC1015").g(9, "$DWGCODEPAGE").g(3, page).end();
    return x;
}

void TestCadHostile::codePageValuesStandAlone_data()
{
    QTest::addColumn<QByteArray>("page");
    // In the first rows the value ends in the lead byte of a two-byte character. Decoded together
    // with what follows, that byte would take the next one as its second half and spoil a
    // neighbouring value.
    QTest::addColumn<QByteArray>("cut");  // a value with a character cut or invalid
    QTest::addColumn<QString>("reads");
    QTest::newRow("GBK") << QByteArray("ANSI_936") << QByteArray("\xCE\xC4\x81")
                         << QStringLiteral("文\uFFFD");
    QTest::newRow("GBK, a lead byte alone")
        << QByteArray("ANSI_936") << QByteArray("\x81") << QStringLiteral("\uFFFD");
    QTest::newRow("Big5") << QByteArray("ANSI_950") << QByteArray("\xA4\xE5\xA4")
                          << QStringLiteral("文\uFFFD");
    QTest::newRow("Shift_JIS") << QByteArray("ANSI_932") << QByteArray("\x95\xB6\x81")
                               << QStringLiteral("文\uFFFD");
    QTest::newRow("EUC-KR") << QByteArray("ANSI_949") << QByteArray("\xD9\xFE\xD9")
                            << QStringLiteral("文\uFFFD");
    // Invalid sequences inside a value, and control bytes, which are themselves.
    QTest::newRow("Shift_JIS, a lead byte before a blank")
        << QByteArray("ANSI_932") << QByteArray("\x81 \x95\xB6") << QStringLiteral("\uFFFD 文");
    // A0, FD and FF open no character in this page, so each is replaced by itself and the valid
    // pair between them is still found.
    QTest::newRow("Shift_JIS, bytes that start nothing")
        << QByteArray("ANSI_932") << QByteArray("\xA0\xFD\x95\xB6\xFF")
        << QStringLiteral("\uFFFD\uFFFD文\uFFFD");
    QTest::newRow("Shift_JIS, control bytes")
        << QByteArray("ANSI_932") << QByteArray("\x1A\x1C\x7F\x81\x1A")
        << QStringLiteral("\u001A\u001C\u007F\uFFFD\u001A");
    QTest::newRow("EUC-KR, a lead byte before a blank")
        << QByteArray("ANSI_949") << QByteArray("\x81 ") << QStringLiteral("\uFFFD ");
    // The second bytes 52 and 41 are ordinary letters, outside the range A1 to FE that EUC-KR
    // allows. They make characters only in the wider Windows page, which is the one that ANSI_949
    // names.
    QTest::newRow("Korean of the Windows page beyond EUC-KR")
        << QByteArray("ANSI_949") << QByteArray("\xC6\x52\x81\x41") << QStringLiteral("힣갂");
    QTest::newRow("GBK, a lead byte before a letter's byte that is none")
        << QByteArray("ANSI_936") << QByteArray("\x81\x7F\xCE\xC4")
        << QStringLiteral("\uFFFD\u007F文");
    QTest::newRow("Big5, a lead byte before a blank")
        << QByteArray("ANSI_950") << QByteArray("\xA4 \xA4\xE5") << QStringLiteral("\uFFFD 文");
}

// Each value of a code-page file is decoded on its own: a character cut at the end of one
// is U+FFFD there and never joins the next value's first byte. Every invalid sequence is
// U+FFFD, every control byte itself.
void TestCadHostile::codePageValuesStandAlone()
{
    QFETCH(QByteArray, page);
    QFETCH(QByteArray, cut);
    QFETCH(QString, reads);
    // The cut value is used as a layer name, as a text and as the layer of an entity, and each
    // time a text starting with an ASCII letter or digit is read soon after. In GBK, for example,
    // 81 followed by the letter A (41) is a whole character, so a decoder that kept the lead byte
    // from one value to the next would eat that A.
    Dxf x = code_page_file(page);
    x.begin("TABLES").g(0, "TABLE").g(2, "LAYER");
    x.g(0, "LAYER").g(2, cut).g(70, "0").g(62, "7");
    x.g(0, "LAYER").g(2, "A").g(70, "0").g(62, "1").g(0, "ENDTAB").end();
    x.begin("BLOCKS").block("B").line().endblk().end();
    x.begin("ENTITIES");
    x.g(0, "TEXT").g(8, "A").g(10, "0").g(20, "0").g(40, "2.5").g(1, cut);
    x.g(0, "LINE").g(8, "A").g(10, "0").g(20, "0").g(11, "1").g(21, "1");
    x.g(0, "TEXT").g(8, "0").g(10, "0").g(20, "0").g(40, "2.5").g(1, cut);
    x.insert("B");
    x.g(0, "LINE").g(8, cut).g(10, "0").g(20, "0").g(11, "1").g(21, "1");
    x.g(0, "LINE").g(8, "A").g(10, "0").g(20, "0").g(11, "1").g(21, "1");
    x.end();
    const QByteArray file = x.eof();
    const QString error = read_error(file);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    auto doc = read(file);
    QStringList layers;
    for (int i = 0; i < doc->Layers().Count(); ++i)
        layers << doc->layers().table.at(i).name;
    // Three names in this order: "0", which is there from the start, the cut name and an untouched
    // "A". Had the cut name taken in anything that follows, the list would be shorter or the last
    // name wrong.
    QCOMPARE(layers, QStringList({QStringLiteral("0"), reads, QStringLiteral("A")}));
    const Block &ms = doc->model_space();
    QCOMPARE(ms.Count(), 6);
    // Even items check how the cut values read, odd ones mostly the neighbours that came after
    // them, since damage would show in the following value first.
    QCOMPARE(ms.Item(0)->TextString(), reads);
    QCOMPARE(ms.Item(0)->Layer(), QStringLiteral("A"));
    QCOMPARE(ms.Item(1)->Layer(), QStringLiteral("A"));
    QCOMPARE(ms.Item(2)->TextString(), reads);
    QCOMPARE(ms.Item(2)->Layer(), QStringLiteral("0"));
    QCOMPARE(ms.Item(3)->Name(), QStringLiteral("B"));
    QCOMPARE(ms.Item(4)->Layer(), reads);
    QCOMPARE(ms.Item(5)->Layer(), QStringLiteral("A"));
}

void TestCadHostile::lyingVertexCounts_data()
{
    // Group 90 is where a polyline announces how many vertices follow. It is a hint and nothing
    // more: the rows range from far too large over true, too small and missing to negative and not
    // a whole number, and the result must be the same for each.
    QTest::addColumn<QByteArray>("count");  // group 90; empty: none
    QTest::addColumn<int>("held");          // vertices in each record
    QTest::addColumn<int>("polylines");
    // About 1.6 MB: each polyline padded with extended data to about 800 bytes.
    QTest::newRow("2 000 polylines, each claiming 999 999 999 vertices and holding 2")
        << QByteArray("999999999") << 2 << 2000;
    QTest::newRow("the largest int claimed") << QByteArray("2147483647") << 3 << 50;
    QTest::newRow("the count true") << QByteArray("3") << 3 << 50;
    QTest::newRow("the count too small") << QByteArray("1") << 5 << 50;
    QTest::newRow("no count") << QByteArray() << 3 << 50;
    QTest::newRow("a negative count") << QByteArray("-7") << 2 << 50;
    QTest::newRow("a count that is no whole number") << QByteArray("1e9") << 2 << 50;
}

// What a polyline keeps is what it holds, whatever its vertex count claims.
void TestCadHostile::lyingVertexCounts()
{
    QFETCH(QByteArray, count);
    QFETCH(int, held);
    QFETCH(int, polylines);
    Dxf x;
    x.begin("ENTITIES");
    // The padding makes each record about 800 bytes, so a file of 2000 of them has 1.6 MB. A
    // reservation limited only by the size of the file would therefore still be large, and it
    // would be made 2000 times over.
    const QByteArray pad(88, 'x');
    for (int i = 0; i < polylines; ++i) {
        x.g(0, "LWPOLYLINE").g(8, "0");
        // An empty count leaves the group out altogether, which is not the same as writing an
        // empty value.
        if (!count.isEmpty())
            x.g(90, count);
        x.g(70, "0");
        for (int k = 0; k < held; ++k)
            x.g(10, QByteArray::number(k)).g(20, QByteArray::number(i));
        x.g(1001, "VELMORA");
        for (int k = 0; k < 8; ++k)
            x.g(1000, pad);
    }
    x.end();
    const QByteArray file = x.eof();
    auto doc = read(file);
    QCOMPARE(doc->model_space().Count(), polylines);
    size_t kept = 0;
    for (const Entity *e : doc->model_space()) {
        const auto *p = static_cast<const Polyline *>(e);
        QCOMPARE(p->vertices.size(), size_t(held));
        QCOMPARE(p->vertices.back(), Point(held - 1, p->vertices[0].y));
        // Capacity is added up and not size, because memory set aside for a false claim never
        // shows in the size. With two doubles to a vertex, one claim of 999 999 999 would ask for
        // 16 GB.
        kept += p->vertices.capacity();
    }
    // Twice the true number leaves room for a vector that doubles as it grows: 5 vertices may sit
    // in room for 8, and the bound allows 10.
    QVERIFY2(kept <= 2 * size_t(held) * size_t(polylines),
             qPrintable(QStringLiteral("room for %1 vertices kept for %2 (a file of %3 bytes)")
                            .arg(kept)
                            .arg(held * polylines)
                            .arg(file.size())));
}

// True when the text holds a character that shows nothing of itself.
bool has_hidden(const QString &s)
{
    // Controls, format characters such as zero-width marks, and blanks other than the ordinary one
    // count as hidden. A line break is a control too, so a message that passes stands on one line.
    for (const QChar c : s)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
            (c.category() == QChar::Separator_Space && c != QLatin1Char(' ')))
            return true;
    return false;
}

void TestCadHostile::messagesShowHiddenCharacters_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("says");
    const QByteArray entities = "0\nSECTION\n2\nENTITIES\n";
    const QByteArray end = "0\nENDSEC\n0\nEOF\n";
    // The two blanks before the 0 must appear in the message as well: the line is shown as it was
    // found, with the mark spelled out, not trimmed.
    QTest::newRow("a byte-order mark before a group code")
        << entities + "\xEF\xBB\xBF  0\nENDSEC\n0\nEOF\n"
        << QStringLiteral("(line 5): a group code was expected, found \"\\U+FEFF  0\"");
    QTest::newRow("a zero-width space in a number")
        << entities + "0\nLINE\n10\n1\xE2\x80\x8B.5\n" + end
        << QStringLiteral("\"1\\U+200B.5\" is not a number (in the LINE)");
    QTest::newRow("a no-break space after a number")
        << entities + "0\nLINE\n10\n1\xC2\xA0\n" + end
        << QStringLiteral("\"1\\U+00A0\" is not a number (in the LINE)");
    // The escape always has four digits, so "\\U+000C5" is a form feed followed by the 5 of the
    // file and not a character with a five-digit number.
    QTest::newRow("a form feed inside a number")
        << entities + "0\nLINE\n10\n1\f5\n" + end
        << QStringLiteral("\"1\\U+000C5\" is not a number (in the LINE)");
    QTest::newRow("a control character in a section")
        << entities + "0\nENDSEC\n0\nSEC\x01TION\n" + end
        << QStringLiteral("found \"SEC\\U+0001TION\"");
    // The name looks exactly like B on the screen. Without the escape the message would say that
    // there is no block "B", which helps nobody who sees a B in the drawing. The header is there
    // to make the name UTF-8.
    QTest::newRow("a word joiner in a block name")
        << "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1021\n0\nENDSEC\n" + entities +
               "0\nINSERT\n8\n0\n2\nB\xE2\x81\xA0\n10\n0\n20\n0\n" + end
        << QStringLiteral("the drawing has no block \"B\\U+2060\"");
}

// A character that shows nothing is written in the DXF escape form where a message shows
// what it found, so that the message shows the cause.
void TestCadHostile::messagesShowHiddenCharacters()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, says);
    const QString error = read_error(file);
    QVERIFY2(error.contains(QStringLiteral("damaged")) && error.contains(says), qPrintable(error));
    // The first check finds the expected escape; this one makes sure that no hidden character is
    // left anywhere else in the message.
    QVERIFY2(!has_hidden(error), qPrintable(error));
}

// The lines of an LF file ended by the given line ends in turn, over and over, after the
// first line's own when one is given.
QByteArray with_line_ends(const QByteArray &lf_file, const QByteArray &first,
                          const QByteArrayList &ends)
{
    // Splitting a text that ends in LF yields an empty last piece, which is no line of the file;
    // it is dropped, and "closed" remembers that the last line still needs an end. Without that
    // the result would gain a line.
    QByteArrayList lines = lf_file.split('\n');
    const bool closed = lf_file.endsWith('\n');
    if (closed)
        lines.removeLast();
    QByteArray out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        out += lines[i];
        // When a first end is given, the turn starts at the second line: i = 1 takes ends[0]. For
        // i = 0 the first branch is taken, so the index never becomes -1. The list of ends must
        // not be empty, since the turn is a modulo by its size.
        if (i + 1 < lines.size() || closed)
            out += i == 0 && !first.isEmpty() ? first : ends[(i - !first.isEmpty()) % ends.size()];
    }
    return out;
}

void TestCadHostile::lineEnds_data()
{
    // The rows with a different first line matter because a reader might settle the kind of line
    // end from the first one it meets and then misread the rest.
    QTest::addColumn<QByteArray>("first");     // the first line's end; empty: as the others
    QTest::addColumn<QByteArrayList>("ends");  // the other lines' in turn
    QTest::addColumn<bool>("bom");
    QTest::addColumn<bool>("last_line_open");  // the last line has no line end
    QTest::newRow("CR LF") << QByteArray() << QByteArrayList{"\r\n"} << false << false;
    QTest::newRow("CR") << QByteArray() << QByteArrayList{"\r"} << false << false;
    QTest::newRow("CR after a byte-order mark")
        << QByteArray() << QByteArrayList{"\r"} << true << false;
    QTest::newRow("CR, the last line open")
        << QByteArray() << QByteArrayList{"\r"} << false << true;
    QTest::newRow("the first line LF, the others CR")
        << QByteArray("\n") << QByteArrayList{"\r"} << false << false;
    QTest::newRow("the first line CR LF, the others CR")
        << QByteArray("\r\n") << QByteArrayList{"\r"} << true << false;
    QTest::newRow("the first line CR, the others LF")
        << QByteArray("\r") << QByteArrayList{"\n"} << false << false;
    // Never CR then LF: an empty line between would join them.
    QTest::newRow("CR LF, LF and CR in turn")
        << QByteArray() << QByteArrayList{"\r\n", "\n", "\r"} << false << true;
}

// A line ends in LF, CR LF or CR alone, whatever the others end in: a file reads as the same
// file with LF does, the same entities, names and texts, saved again as the same bytes.
void TestCadHostile::lineEnds()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArrayList, ends);
    QFETCH(bool, bom);
    QFETCH(bool, last_line_open);
    auto app = Application::attach_or_start();
    auto doc = app->Documents().Add();
    // A full sample drawing, written by our own writer, so that the line ends pass through each
    // section a real file has and not just a few entities.
    sample::build(*doc);
    QBuffer lf;
    lf.open(QIODevice::WriteOnly);
    write_dxf(*doc, lf);
    app->Quit();
    const QByteArray saved_lf = lf.data();
    // A code-page file as well, whose texts the line ends must not reach.
    Dxf gbk = code_page_file("ANSI_936");
    // The text ends in a blank and the layer is in GBK bytes: trimming at the line end or decoding
    // across it would change one of them.
    gbk.begin("ENTITIES").g(0, "TEXT").g(8, "\xCE\xC4").g(10, "1").g(20, "2").g(40, "3");
    gbk.g(1, "\xD6\xD0\xCE\xC4 ").end();
    for (QByteArray file : {saved_lf, gbk.eof()}) {
        // The mark is put on before the line ends are changed, so both copies carry it. It makes
        // the GBK file read as UTF-8 in both, and the comparison stays one of like with like.
        if (bom)
            file.prepend("\xEF\xBB\xBF");
        QByteArray other = with_line_ends(file, first, ends);
        // CR LF must go as a pair; removing one byte of it would leave a CR, which is itself a
        // line end, and the last line would not be open.
        if (last_line_open)
            other.chop(other.endsWith("\r\n") ? 2 : 1);
        const QString error = read_error(other);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        auto want = read(file), got = read(other);
        QCOMPARE(got->model_space().Count(), want->model_space().Count());
        QCOMPARE(got->Layers().Count(), want->Layers().Count());
        // Both readings are written out again and compared byte by byte, which covers names, texts
        // and numbers that the two counts above do not reach.
        QBuffer a, b;
        a.open(QIODevice::WriteOnly);
        b.open(QIODevice::WriteOnly);
        write_dxf(*want, a);
        write_dxf(*got, b);
        QVERIFY2(b.data() == a.data(), qPrintable(vm_test::first_difference(b.data(), a.data())));
    }
    // Cut in the middle of a group, it is truncated as the LF file is.
    const QByteArray cut =
        with_line_ends(saved_lf.left(saved_lf.indexOf("ENTITIES") + 12), first, ends);
    // The cut keeps the word ENTITIES, its LF and the three characters of the next group code,
    // which the writer pads with blanks. A code without its value remains, and the message must
    // call that truncated whatever the line ends are.
    QVERIFY2(read_error(cut).contains(QStringLiteral("truncated")), qPrintable(read_error(cut)));
}

void TestCadHostile::lineEndsRefused_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("says");
    // The lines of this text are 0, SECTION, 2, ENTITIES, 0, LINE, 8, 0, 10, 0 and so on; the rows
    // below count on that order when they choose which line gets the odd end.
    const QByteArray lf = Dxf().begin("ENTITIES").line().end().eof();
    const QString why = QStringLiteral(
        "; line %1 is empty because the line ends %2 there are more than one (a line ends in "
        "LF, CR LF or CR alone)");
    QTest::newRow("every line LF CR")
        << with_line_ends(lf, {}, {"\n\r"})
        << "(line 1): a section was expected, found \"\"" + why.arg("2", "LF CR");
    QTest::newRow("every line CR CR LF")
        << with_line_ends(lf, {}, {"\r\r\n"})
        << "(line 1): a section was expected, found \"\"" + why.arg("2", "CR CR LF");
    QTest::newRow("one line LF CR")
        << with_line_ends(lf, {}, {"\n", "\n", "\n", "\n\r", "\n"})
        << "(line 5): a group code was expected, found \"\"" + why.arg("5", "LF CR");
    QTest::newRow("one line LF CR LF")
        << with_line_ends(lf, {}, {"\n", "\n", "\n", "\n\r\n", "\n"})
        << "(line 5): a group code was expected, found \"\"" + why.arg("5", "LF CR LF");
    QTest::newRow("LF CR after a group code")
        << with_line_ends(lf, {}, {"\n", "\n", "\n", "\n", "\n", "\n", "\n", "\n", "\n\r", "\n"})
        << "(line 9): \"\" is not a number (in the LINE)" + why.arg("10", "LF CR");
    // An empty value in a file of one kind of line ends is no cause to name.
    QTest::newRow("an empty line in an LF file")
        << QByteArray("0\nSECTION\n2\nENTITIES\n\n0\nENDSEC\n0\nEOF\n")
        << QStringLiteral("(line 5): a group code was expected, found \"\"");
}

// Line ends that read as more than one where the writer meant one are named in the refusal
// they cause.
void TestCadHostile::lineEndsRefused()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, says);
    const QString error = read_error(file);
    // The end of the message is compared, not just part of it. That way the last row also proves
    // that no cause is added when the line ends are all of one kind.
    QVERIFY2(error.contains(QStringLiteral("damaged")) && error.endsWith(says), qPrintable(error));
}

void TestCadHostile::transformsStayFinite_data()
{
    QTest::addColumn<QString>("make");  // the entity, as the test builds it
    QTest::addColumn<Point>("base");
    // The number 0 is free to stand for exploding because no row scales by it; the test below
    // chooses by factor > 0.
    QTest::addColumn<double>("factor");  // 0: explode instead
    QTest::addColumn<QString>("says");   // empty: done
    const QString scaled = QStringLiteral("scaled by %1, the %2 would have a coordinate or size "
                                          "that is not a finite number; it is left as it was");
    QTest::newRow("a line at 1e308 by 1e10")
        << "line" << Point() << 1e10 << scaled.arg("10000000000.0", "LINE");
    // Scaled exactly, the far end would land on 0. But its distance from the base point is -2e308,
    // which is past the double range before the factor is applied, so the result is not finite and
    // the step is refused.
    QTest::newRow("a line across the range, by one half about its end")
        << "wide line" << Point(1e308, 0) << 0.5 << scaled.arg("0.5", "LINE");
    QTest::newRow("a circle of radius 1e308 by 2")
        << "circle" << Point() << 2.0 << scaled.arg("2.0", "CIRCLE");
    QTest::newRow("an arc") << "arc" << Point() << 2.0 << scaled.arg("2.0", "ARC");
    QTest::newRow("an ellipse") << "ellipse" << Point() << 2.0 << scaled.arg("2.0", "ELLIPSE");
    // 1e300 times 1e10 is 1e310. The point of insertion stays at 0, so only the height leaves the
    // range: sizes need the check as much as coordinates do.
    QTest::newRow("a text 1e300 high by 1e10")
        << "text" << Point() << 1e10 << scaled.arg("10000000000.0", "TEXT");
    QTest::newRow("a polyline") << "polyline" << Point() << 10.0
                                << scaled.arg("10.0", "LWPOLYLINE");
    QTest::newRow("a block reference of scale 1e300")
        << "insert" << Point() << 1e10 << scaled.arg("10000000000.0", "INSERT");
    // Each end moves only to 0.9e308, still finite, but the distance between them grows from
    // 1.2e308 to 1.8e308, just past the largest double of about 1.797e308. The measured value has
    // to be checked as well as the points.
    QTest::newRow("a dimension that would measure past the range")
        << "dimension" << Point() << 1.5 << scaled.arg("1.5", "DIMENSION");
    QTest::newRow("a multileader") << "leader" << Point() << 10.0 << scaled.arg("10.0", "LEADER");
    // 1e300 times 1e8 is 1e308, still inside the range. It guards against a check that refuses
    // large numbers out of caution.
    QTest::newRow("a line at 1e300 by 1e8, still finite")
        << "line 1e300" << Point() << 1e8 << QString();
    // The line in block B ends at 1e300 and the reference enlarges it 1e10 times, so the exploded
    // line would end at 1e310. For the near line further down the product is 1e210, which is fine.
    QTest::newRow("exploded past the range")
        << "insert of a far line" << Point() << 0.0
        << QStringLiteral("exploded, the INSERT of \"B\" would give a LINE with a coordinate or "
                          "size that is not a finite number; it is left as it was");
    QTest::newRow("exploded, still finite")
        << "insert of a near line" << Point() << 0.0 << QString();
    // Sizes a drawing keeps only when positive (a reader skips or changes the entity).
    const QString vanishes =
        QStringLiteral("scaled by 1e-200, the %1 would have a %2 of 0; it is left as it was");
    QTest::newRow("a circle's radius to 0")
        << "tiny circle" << Point() << 1e-200 << vanishes.arg("CIRCLE", "radius");
    QTest::newRow("an arc's radius to 0")
        << "tiny arc" << Point() << 1e-200 << vanishes.arg("ARC", "radius");
    QTest::newRow("an ellipse's axis to 0")
        << "tiny ellipse" << Point() << 1e-200 << vanishes.arg("ELLIPSE", "major axis");
    QTest::newRow("a text's height to 0")
        << "tiny text" << Point() << 1e-200 << vanishes.arg("TEXT", "height");
    QTest::newRow("a multiline text's height to 0")
        << "tiny mtext" << Point() << 1e-200 << vanishes.arg("MTEXT", "height");
    QTest::newRow("a multileader's text height to 0")
        << "tiny leader" << Point() << 1e-200 << vanishes.arg("LEADER", "text height");
    QTest::newRow("a block reference's scale to 0")
        << "tiny insert" << Point() << 1e-200 << vanishes.arg("INSERT", "scale");
    // 1e-200 times 1e-100 is 1e-300: tiny but positive, so it must be done. The limit is 0 itself
    // and not some small size.
    QTest::newRow("a tiny circle, still positive")
        << "tiny circle" << Point() << 1e-100 << QString();
    // The block's ellipse has a ratio of 1e-300 and the reference squeezes y by 1e-30, which gives
    // 1e-330, and that is 0 as a double.
    QTest::newRow("exploded to an ellipse of ratio 0")
        << "insert squeezing an ellipse" << Point() << 0.0
        << QStringLiteral("exploded, the INSERT of \"E\" would give a ELLIPSE with a ratio of 0; "
                          "it is left as it was");
}

// A transform that would take a number of an entity past the double range is refused, and
// the drawing stays as it was, still to be saved.
void TestCadHostile::transformsStayFinite()
{
    QFETCH(QString, make);
    QFETCH(Point, base);
    QFETCH(double, factor);
    QFETCH(QString, says);
    auto app = Application::attach_or_start();
    auto doc = app->Documents().Add();
    Block &ms = doc->ModelSpace();
    Block &b = doc->Blocks().Add({0, 0}, QStringLiteral("B"));
    // The circle comes first in the block and can be exploded in each case, while the line after
    // it may fail. A refused explode must therefore leave no circle behind, which the comparison
    // of the saved bytes would show.
    b.AddCircle({0, 0}, 1);
    b.AddLine({0, 0}, {make == u"insert of a far line" ? 1e300 : 1e200, 0});
    Entity *e = nullptr;
    if (make == u"line")
        e = ms.AddLine({1e308, 0}, {0, 0});
    else if (make == u"line 1e300")
        e = ms.AddLine({1e300, 0}, {0, 0});
    else if (make == u"wide line")
        e = ms.AddLine({-1e308, 0}, {1e308, 0});
    else if (make == u"circle")
        e = ms.AddCircle({0, 0}, 1e308);
    else if (make == u"arc")
        e = ms.AddArc({0, 0}, 1e308, 0, 1);
    else if (make == u"ellipse")
        e = ms.AddEllipse({0, 0}, {1e308, 0}, 0.5);
    else if (make == u"text")
        e = ms.AddText(QStringLiteral("t"), {0, 0}, 1e300);
    else if (make == u"polyline")
        e = ms.AddLightWeightPolyline({0, 0, 1e308, 5});
    else if (make == u"insert")
        e = ms.InsertBlock({0, 0}, QStringLiteral("B"), 1e300, 1, 1, 0);
    else if (make == u"insert of a far line" || make == u"insert of a near line")
        e = ms.InsertBlock({0, 0}, QStringLiteral("B"), 1e10, 1e10, 1, 0);
    else if (make == u"insert squeezing an ellipse") {
        // Block E is made only for this row, because its extreme ratio would otherwise be part of
        // the other drawings too.
        doc->Blocks().Add({0, 0}, QStringLiteral("E")).AddEllipse({0, 0}, {1, 0}, 1e-300);
        e = ms.InsertBlock({0, 0}, QStringLiteral("E"), 1, 1e-30, 1, 0);
    } else if (make == u"tiny circle")
        e = ms.AddCircle({0, 0}, 1e-200);
    else if (make == u"tiny arc")
        e = ms.AddArc({0, 0}, 1e-200, 0, 1);
    else if (make == u"tiny ellipse")
        e = ms.AddEllipse({0, 0}, {1e-200, 0}, 0.5);
    else if (make == u"tiny text")
        e = ms.AddText(QStringLiteral("t"), {0, 0}, 1e-200);
    else if (make == u"tiny mtext")
        (e = ms.AddMText({0, 0}, 0, QStringLiteral("m")))->Height(1e-200);
    else if (make == u"tiny leader")
        (e = ms.AddMLeader({0, 0, 0, 5, 5, 0}))->TextHeight(1e-200);
    else if (make == u"tiny insert")
        e = ms.InsertBlock({0, 0}, QStringLiteral("B"), 1e-200, 1, 1, 0);
    else if (make == u"dimension")
        e = ms.AddDimAligned({-0.6e308, 0}, {0.6e308, 0}, {0, -5});
    else if (make == u"leader")
        e = ms.AddMLeader({1e308, 0, 0, 0, 0, 0});
    // A row whose "make" matches no branch leaves e null; it fails here instead of crashing below.
    QVERIFY(e);
    QBuffer before;
    before.open(QIODevice::WriteOnly);
    // The drawing is saved before the step as well. That gives the bytes to compare with and shows
    // that its extreme numbers are acceptable as they stand.
    write_dxf(*doc, before);
    QString why;
    try {
        if (factor > 0)
            e->ScaleEntity(base, factor);
        else
            e->Explode();
    } catch (const CadError &err) {
        why = err.text();
    }
    // The whole message is compared, and an empty one for the rows that must be done, so an
    // unexpected refusal shows its text.
    QCOMPARE(why, says);
    QBuffer after;
    after.open(QIODevice::WriteOnly);
    write_dxf(*doc, after);
    // A step that succeeds must change the drawing: one that did nothing and reported nothing
    // would otherwise pass. A refused one must leave each byte as it was, including entities it
    // had already worked on.
    if (says.isEmpty())
        QVERIFY(after.data() != before.data());
    else
        QVERIFY2(after.data() == before.data(),
                 qPrintable(vm_test::first_difference(after.data(), before.data())));
    app->Quit();
}

void TestCadHostile::saveRefusesWhatIsNotFinite_data()
{
    // The word selects what the test damages after the factory has returned a valid entity.
    // Writing to the public members goes round the checks of factories and setters, so the save is
    // the last place where the number can be caught.
    QTest::addColumn<QString>("spoil");  // what the test sets past the factories
    QTest::addColumn<QString>("says");   // empty: saved
    const QString refused = QStringLiteral("%1 of the %2 is not a finite number; the drawing is "
                                           "not saved");
    QTest::newRow("a line's x") << "line x" << refused.arg("a coordinate", "LINE");
    QTest::newRow("a circle's radius") << "circle radius" << refused.arg("a size", "CIRCLE");
    QTest::newRow("a text's height") << "text height" << refused.arg("a size", "TEXT");
    QTest::newRow("a polyline's vertex")
        << "polyline vertex" << refused.arg("a coordinate", "LWPOLYLINE");
    QTest::newRow("a block reference's scale") << "insert scale" << refused.arg("a size", "INSERT");
    // The message must name the LINE, not the INSERT that shows it: the block's contents have to
    // be checked themselves.
    QTest::newRow("a line inside a block") << "block line" << refused.arg("a coordinate", "LINE");
    QTest::newRow("a multileader's text height")
        << "leader height" << refused.arg("a size", "LEADER");
    QTest::newRow("an MText's rotation") << "mtext rotation" << refused.arg("an angle", "MTEXT");
    // The two points are finite, but the distance between them is 3.4e308. Only the text, which
    // shows the measured value, is infinite, so checking the coordinates alone would miss it.
    QTest::newRow("a dimension that measures past the range, read from a file")
        << "dimension"
        << QStringLiteral("the DIMENSION's text is not a finite number: it measures past the "
                          "largest number; the drawing is not saved");
    QTest::newRow("finite entities reaching past the range together, zoomed to")
        << "wide" << QString();
}

// A number that is not finite is refused by the save, naming the entity it belongs to, and
// the file there stays as it was; never written as "0.0".
void TestCadHostile::saveRefusesWhatIsNotFinite()
{
    QFETCH(QString, spoil);
    QFETCH(QString, says);
    auto app = Application::attach_or_start();
    std::shared_ptr<Document> doc;
    const double inf = std::numeric_limits<double>::infinity();
    if (spoil == u"dimension") {
        Dxf x;
        x.begin("ENTITIES").g(0, "DIMENSION").g(8, "0").g(70, "1").g(10, "0").g(20, "-5");
        x.g(13, "-1.7e308").g(23, "0").g(14, "1.7e308").g(24, "0").end();
        const QString path = m_dir.filePath(QStringLiteral("wide dimension.dxf"));
        write(path, x.eof());
        doc = app->Documents().Open(path);
    } else {
        doc = app->Documents().Add();
    }
    Block &ms = doc->ModelSpace();
    // A sound line is in each drawing, so a refusal concerns one bad entity among good ones. It is
    // also one of the three lines counted at the end.
    ms.AddLine({0, 0}, {10, 10});
    if (spoil == u"line x")
        ms.AddLine({0, 0}, {1, 1})->start.x = inf;
    if (spoil == u"circle radius")
        ms.AddCircle({0, 0}, 1)->radius = std::nan("");
    if (spoil == u"text height")
        ms.AddText(QStringLiteral("t"), {0, 0}, 1)->height = inf;
    if (spoil == u"polyline vertex")
        ms.AddLightWeightPolyline({0, 0, 1, 1})->vertices[1].y = -inf;
    // Both rows need a block and a reference to it. Afterwards either the line inside is spoilt or
    // the scale of the reference, never both, so that the message can be told apart.
    if (spoil == u"insert scale" || spoil == u"block line") {
        Block &b = doc->Blocks().Add({0, 0}, QStringLiteral("B"));
        Line *l = b.AddLine({0, 0}, {1, 1});
        BlockReference *r = ms.InsertBlock({0, 0}, QStringLiteral("B"), 1, 1, 1, 0);
        if (spoil == u"block line")
            l->end.y = std::nan("");
        else
            r->xscale = inf;
    }
    if (spoil == u"leader height")
        ms.AddMLeader({0, 0, 0, 5, 5, 0})->text_height = inf;
    if (spoil == u"mtext rotation")
        ms.AddMText({0, 0}, 0, QStringLiteral("m"))->rotation = std::nan("");
    // Each coordinate is finite but together they span 3.4e308, which overflows. Zooming to them
    // must not leave an infinite number in the drawing's view that would then block the save.
    if (spoil == u"wide") {
        ms.AddLine({-1.7e308, -1.7e308}, {1.7e308, 1.7e308});
        ms.AddLine({1.7e308, 0}, {1.7976931348623157e308, 1});
        doc->ZoomExtents();
    }
    const QString path = m_dir.filePath(QStringLiteral("not finite.dxf"));
    write(path, "old\n");
    QString why;
    try {
        doc->SaveAs(path);
    } catch (const CadError &e) {
        why = e.text();
    }
    QCOMPARE(why, says);
    if (!says.isEmpty()) {
        QCOMPARE(contents(path), QByteArray("old\n"));
        // Writing to a buffer takes another way than SaveAs and must refuse too, so the check
        // cannot sit only in the code that replaces files.
        QBuffer mem;
        mem.open(QIODevice::WriteOnly);
        QVERIFY_THROWS_EXCEPTION(CadError, write_dxf(*doc, mem));
    } else {
        QString err;
        const QJsonObject r = sample::ezdxf_read(path, &err);
        QVERIFY2(!r.isEmpty(), qPrintable(err));
        QVERIFY2(r.value("errors").toArray().isEmpty(),
                 qPrintable(QJsonDocument(r.value("errors").toArray()).toJson()));
        // The sound line and the two far ones; the independent reader must count them all, and so
        // must our own on the next line.
        QCOMPARE(r.value("counts").toObject().value("LINE").toInt(), 3);
        QCOMPARE(read(contents(path))->model_space().Count(), 3);
    }
    app->Quit();
}

void TestCadHostile::namesStayDistinct_data()
{
    QTest::addColumn<QStringList>("names");
    // The ends of the range of high surrogates and the first low one. None of them is a character
    // by itself and UTF-8 has no form for them, so they can be stored only as escapes. The name
    // with 0041 after the surrogate shows that an escape ends after four digits even when more
    // follow.
    const QChar high(char16_t(0xD800)), top(char16_t(0xDBFF)), low(char16_t(0xDC00));
    QTest::newRow("lone surrogates")
        << QStringList{high + QStringLiteral("hi"), top + QStringLiteral("hi"),
                       QStringLiteral("lo") + low, high + QStringLiteral("0041")};
    // If breaks were simply written as blanks, the first name would turn into "cr lf ", which is
    // the second one, and two layers would become one.
    QTest::newRow("line breaks and blanks") << QStringList{
        QStringLiteral("cr\rlf\n"), QStringLiteral("cr lf "), QStringLiteral("cr\r\nlf")};
    QTest::newRow("controls") << QStringList{QStringLiteral("tab\there"),
                                             QStringLiteral("nul") + QChar(u'\0'),
                                             QStringLiteral("bell\a")};
    // The first name is seven characters of text that read as an escape for A, and the second name
    // is A. Written without care, both would come back as A.
    QTest::newRow("escapes written as themselves")
        << QStringList{QStringLiteral("\\U+0041"), QStringLiteral("A"), QStringLiteral("\\u+0042"),
                       QStringLiteral("\\M+58140"), QStringLiteral("a\\b\\")};
    // A lenient conversion of hexadecimal digits accepts "0x41", " 41 " and "+041" as 41, which is
    // A. The last name, "LA", is there to collide with them if the reader does so.
    QTest::newRow("what is no escape") << QStringList{
        QStringLiteral("L\\U+0x41"), QStringLiteral("L\\U+ 41 "), QStringLiteral("L\\U++041"),
        QStringLiteral("L\\U+00e9"), QStringLiteral("L\\u+0041"), QStringLiteral("L\\M+5b4cf"),
        QStringLiteral("LA")};
    // These names differ only in how many marks they start with. A reader that strips a mark at
    // the start of a value would merge them.
    QTest::newRow("byte-order marks at the start") << QStringList{
        QStringLiteral("\uFEFF\uFEFFA"), QStringLiteral("\uFEFFA"), QStringLiteral("A"),
        QStringLiteral("\uFEFF\uFEFF\uFEFF"), QStringLiteral("\uFEFF\uFEFF")};
}

// Names with characters a DXF line cannot hold, or that read as an escape, come back from
// a save as they were, and distinct ones stay distinct: in this reader and in ezdxf.
void TestCadHostile::namesStayDistinct()
{
    QFETCH(QStringList, names);
    auto app = Application::attach_or_start();
    auto doc = app->Documents().Add();
    Block &ms = doc->ModelSpace();
    // Each name adds three entities to the model space: the line at index 3i, the text at 3i + 1
    // and the reference at 3i + 2. The checks after reading count on that order.
    for (const QString &n : names) {
        doc->Layers().Add(n);
        doc->TextStyles().Add(n);
        doc->DimStyles().Add(n);
        doc->Blocks().Add({0, 0}, n).AddLine({0, 0}, {1, 1});
        Line *l = ms.AddLine({0, 0}, {2, 2});
        // ezdxf's audit refuses a backslash in the layer of an entity, however it is written.
        if (!n.contains(QLatin1Char('\\')))
            l->Layer(n);
        ms.AddText(QStringLiteral("t"), {0, 0}, 2.5)->style = n;
        ms.InsertBlock({0, 0}, n, 1, 1, 1, 0);
    }
    const QString path = m_dir.filePath(QStringLiteral("names.dxf"));
    doc->SaveAs(path);
    auto back = read(contents(path));
    // Tables hold a name once, so two names that became equal on the way would show as a smaller
    // count, even before the names are compared one by one.
    QCOMPARE(back->Layers().Count(), doc->Layers().Count());
    QCOMPARE(back->TextStyles().Count(), doc->TextStyles().Count());
    QCOMPARE(back->DimStyles().Count(), doc->DimStyles().Count());
    QCOMPARE(back->Blocks().Count(), doc->Blocks().Count());
    const Block &bms = back->model_space();
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString &n = names[i];
        const int at = back->layers().table.index_of(n);
        // Finding an entry is not enough, because names match without regard to letter case; the
        // spelling is compared as well. A failure prints the bytes in hexadecimal, since many of
        // these names cannot be seen.
        QVERIFY2(at >= 0 && back->layers().table.at(at).name == n, qPrintable(n.toUtf8().toHex()));
        QVERIFY(back->DimStyles().table.find(n) && back->DimStyles().table.find(n)->name == n);
        QVERIFY(back->Blocks().find(n) && back->Blocks().find(n)->Name() == n);
        // The lines whose names hold a backslash were left on layer "0" above, so that is what
        // they must report here.
        QCOMPARE(bms.Item(int(3 * i))->Layer(),
                 n.contains(QLatin1Char('\\')) ? QStringLiteral("0") : n);
        QCOMPARE(static_cast<const Text *>(bms.Item(int(3 * i + 1)))->style, n);
        QCOMPARE(bms.Item(int(3 * i + 2))->Name(), n);
    }
    QString err;
    const QJsonObject r = sample::ezdxf_read(path, &err);
    QVERIFY2(!r.isEmpty(), qPrintable(err));
    QVERIFY2(r.value("errors").toArray().isEmpty(),
             qPrintable(QJsonDocument(r.value("errors").toArray()).toJson()));
    QStringList layers, blocks;
    for (const QJsonValue &v : r.value("layers").toArray())
        layers << v.toString();
    for (const QJsonValue &v : r.value("blocks").toArray())
        blocks << v.toString();
    for (const QString &n : names) {
        QVERIFY2(layers.contains(n), qPrintable(layers.join(QLatin1Char('|'))));
        QVERIFY2(blocks.contains(n), qPrintable(blocks.join(QLatin1Char('|'))));
    }
    app->Quit();
}

void TestCadHostile::namesReadExactly_data()
{
    QTest::addColumn<QByteArrayList>("written");  // the layer names as the file holds them
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("as_ezdxf");  // ezdxf reads the same names
    // The literals are split after BF because a hexadecimal escape in C++ has no fixed length:
    // written in one piece, the letter A would count as another digit.
    QTest::newRow("byte-order marks at the start")
        << QByteArrayList{"\xEF\xBB\xBF\xEF\xBB\xBF"
                          "A",
                          "\xEF\xBB\xBF"
                          "A",
                          "A", "\xEF\xBB\xBF\xEF\xBB\xBF\xEF\xBB\xBF"}
        << QStringList{QStringLiteral("\uFEFF\uFEFFA"), QStringLiteral("\uFEFFA"),
                       QStringLiteral("A"), QStringLiteral("\uFEFF\uFEFF\uFEFF")}
        << true;
    QTest::newRow("escapes of four capital hexadecimal digits")
        << QByteArrayList{"L\\U+0041", "L\\U+00E9x", "\\U+4E2D\\U+6587"}
        << QStringList{QStringLiteral("LA"), QStringLiteral("Léx"), QStringLiteral("中文")} << true;
    // Signs, blanks, a prefix, small letters or too few digits make no escape, and such text stays
    // as it is. The last value mixes both: its first part becomes A while the one with the small u
    // stays.
    QTest::newRow("what is no escape")
        << QByteArrayList{"L\\U+0x41", "L\\U+ 41 ", "L\\U++041",        "L\\U+00e9",
                          "L\\u+0041", "L\\U+004",  "L\\U+0041\\u+0042"}
        << QStringList{QStringLiteral("L\\U+0x41"), QStringLiteral("L\\U+ 41 "),
                       QStringLiteral("L\\U++041"), QStringLiteral("L\\U+00e9"),
                       QStringLiteral("L\\u+0041"), QStringLiteral("L\\U+004"),
                       QStringLiteral("LA\\u+0042")}
        << true;
    // ezdxf keeps these as written.
    QTest::newRow("code-page escapes")
        << QByteArrayList{"\\M+5B4CF", "a\\M+5b4cf", "b\\m+5B4CF",
                          "\\M+0B4CF", "\\M+5 B4C",  "c\\M+18120"}
        << QStringList{QStringLiteral("聪"),         QStringLiteral("a\\M+5b4cf"),
                       QStringLiteral("b\\m+5B4CF"), QStringLiteral("\\M+0B4CF"),
                       QStringLiteral("\\M+5 B4C"),  QStringLiteral("c\uFFFD ")}
        << false;
}

// A name is read as the file holds it: every byte-order mark at its start stays, and only
// "\U+" before four capital hexadecimal digits is an escape, as ezdxf reads it.
void TestCadHostile::namesReadExactly()
{
    QFETCH(QByteArrayList, written);
    QFETCH(QStringList, names);
    QFETCH(bool, as_ezdxf);
    Dxf x;  // UTF-8 by its version (ezdxf needs the code page too, to know)
    x.begin("HEADER").g(9, "$ACADVER").g(1, "AC1021").g(9, "$DWGCODEPAGE").g(3, "ANSI_1252").end();
    x.begin("TABLES").g(0, "TABLE").g(2, "LAYER").g(70, QByteArray::number(written.size()));
    for (const QByteArray &n : written)
        x.g(0, "LAYER").g(2, n).g(70, "0").g(62, "7").g(6, "CONTINUOUS");
    x.g(0, "ENDTAB").end();
    x.begin("ENTITIES");
    for (const QByteArray &n : written)
        x.g(0, "LINE").g(8, n).g(10, "0").g(20, "0").g(11, "1").g(21, "1");
    x.end();
    const QByteArray file = x.eof();
    auto doc = read(file);
    QStringList layers;
    // Index 0 is the layer "0" that each drawing has, so the names of the file begin at 1.
    for (int i = 1; i < doc->Layers().Count(); ++i)
        layers << doc->layers().table.at(i).name;
    QCOMPARE(layers, names);
    for (qsizetype i = 0; i < names.size(); ++i)
        QCOMPARE(doc->model_space().Item(int(i))->Layer(), names[i]);
    if (!as_ezdxf)
        return;
    const QString path = m_dir.filePath(QStringLiteral("names read exactly.dxf"));
    write(path, file);
    QString err;
    const QJsonObject r = sample::ezdxf_read(path, &err);
    QVERIFY2(!r.isEmpty(), qPrintable(err));
    QStringList theirs;
    for (const QJsonValue &v : r.value("layers").toArray())
        if (v.toString() != u"0" && v.toString() != u"Defpoints")  // ezdxf adds its own
            theirs << v.toString();
    // Only the set of names is compared with the other reader; both lists are sorted, so its order
    // does not matter.
    QStringList ours = names;
    ours.sort();
    theirs.sort();
    QCOMPARE(theirs, ours);
}

void TestCadHostile::textCodes_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("lines");  // joined by "|"
    // The separators ^ and # of a stack both become a slash in plain text, and the closing
    // semicolon goes.
    QTest::newRow("stacked") << "\\Sa^b; \\S1#2;"
                             << "a/b 1/2";
    QTest::newRow("stacked, the second one's own ;") << "\\S1^2;x\\S3^4;y"
                                                     << "1/2x3/4y";
    // A stack that is never closed loses only its code letters and keeps its text. Other codes, as
    // the rows below show, are kept as written in that case.
    QTest::newRow("stacked without ;") << "a\\Sb\\Sc"
                                       << "abc";
    QTest::newRow("a font code using the only ;, stacks after it without one")
        << "\\fArial;x\\S1^2\\S"
        << "x1^2";
    // A code never closed is text as written, and what follows stays.
    QTest::newRow("a code without ; is text") << "a\\H2.5x\\Sb"
                                              << "a\\H2.5xb";
    // A Windows path typed into a text: \T finds no semicolon and stays, while \P is a whole code
    // without one and breaks the line, which is why "Plans" loses its P.
    QTest::newRow("a path of unclosed codes, then paragraphs") << "Path C:\\Temp\\Plans\\P2nd line"
                                                               << "Path C:\\Temp|lans|2nd line";
    QTest::newRow("every code of a value, unclosed")
        << "\\H2 \\fArial \\C1 \\T2 \\Q15 \\W0.8 \\A1 \\pxi3"
        << "\\H2 \\fArial \\C1 \\T2 \\Q15 \\W0.8 \\A1 \\pxi3";
    // The search for the semicolon stops at the paragraph break, so \H2 stays as text and the one
    // after b is ordinary. \H3 has its own and disappears.
    QTest::newRow("a ; past a paragraph break closes nothing before it") << "a\\H2\\Pb;c\\H3;d"
                                                                         << "a\\H2|b;cd";
    QTest::newRow("a ; past a brace or a line break closes nothing before it")
        << "{\\C1}x;\n\\fA\ny;"
        << "\\C1x;|\\fA|y;";
    // The semicolon after \W1 belongs to that code. \T may not reach past another code to claim
    // it, so \T stays and \W1 goes.
    QTest::newRow("closed codes around an unclosed one") << "\\H2;a\\Tb\\W1;c"
                                                         << "a\\Tbc";
    QTest::newRow("dimension-line and column breaks") << "above\\Xbelow\\Nnext column"
                                                      << "above|below|next column";
    QTest::newRow("paragraphs and braces") << "{\\Ltop}\\Pmid\\P\\~end"
                                           << "top|mid| end";
    // In the file's terms the value ends in two backslashes, which mean one, and then a backslash
    // with a brace, which means the brace. Each character must be consumed once, or the second
    // backslash would start a code of its own.
    QTest::newRow("escapes") << "\\U+0041\\U+00E9\\\\\\{"
                             << "Aé\\{";
    QTest::newRow("what is no escape") << "\\U+0x41 \\U+ 41 \\U++041 \\U+00e9 \\u+0041 \\U+004"
                                       << "\\U+0x41 \\U+ 41 \\U++041 \\U+00e9 \\u+0041 \\U+004";
    QTest::newRow("special characters") << "%%c50 %%d %%p0.1 %%%"
                                        << "∅50 ° ±0.1 %";
}

// The plain lines of a multiline text: codes closed or not, each read once.
void TestCadHostile::textCodes()
{
    QFETCH(QString, content);
    QFETCH(QString, lines);
    QCOMPARE(mtext_plain_lines(content).join(QLatin1Char('|')), lines);
}

void TestCadHostile::textValuesReadBack_data()
{
    QTest::addColumn<bool>("multiline");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("holds");  // the value's line in the file (or a part of it)
    // A long MTEXT value is stored in pieces of at most 250 characters. After 247 letters the
    // first piece has room for the three characters \U+ and the digits fall into the next; with
    // three more letters the escape starts exactly at the second piece. Both must come back as
    // typed text.
    const QString a247(247, QLatin1Char('a'));
    // The typed backslash is written as the escape for a backslash, 005C, so that on reading
    // "U+0041" follows as plain letters and is not taken for an A.
    QTest::newRow("an escape typed as text")
        << false << "x\\U+0041" << QByteArray("x\\U+005CU+0041");
    QTest::newRow("a code-page escape typed as text")
        << false << "\\M+18140" << QByteArray("\\U+005CM+18140");
    // Only a backslash that would start a valid escape is replaced; these do not, so they are
    // written unchanged and the file stays readable for others.
    QTest::newRow("what is no escape stays as it is")
        << false << "\\U+00e9 \\U+004 \\P" << QByteArray("\\U+00e9 \\U+004 \\P");
    QTest::newRow("lone surrogates")
        << false << QStringLiteral("a") + QChar(0xD800) + "b" + QChar(0xDC00)
        << QByteArray("a\\U+D800b\\U+DC00");
    // A proper pair is one character and has a UTF-8 form of four bytes. The escaping of lone
    // surrogates must not take it apart.
    QTest::newRow("a surrogate pair as it is")
        << false << QStringLiteral("\U0001D465") << QByteArray("\xF0\x9D\x91\xA5");
    QTest::newRow("line ends and controls") << false << "a\nb\r\nc\rd\te\x01"
                                            << QByteArray("a\\U+000Ab\\U+000D\\U+000Ac\\U+000Dd"
                                                          "\\U+0009e\\U+0001");
    QTest::newRow("multiline codes stay codes")
        << true << "\\H2;a\\Pb{\\C1;c}\\\\d" << QByteArray("\\H2;a\\Pb{\\C1;c}\\\\d");
    // The value is an escaped backslash and then U+0041. Its second backslash together with that
    // text would read as an escape, so the second one alone is written as 005C and the first
    // stays.
    QTest::newRow("multiline, an escaped backslash before an escape typed as text")
        << true << "\\\\U+0041" << QByteArray("\\\\U+005CU+0041");
    QTest::newRow("multiline, a line end and a carriage return")
        << true << "a\nb\r" << QByteArray("a\\U+000Ab\\U+000D");
    QTest::newRow("multiline, an escape typed across two pieces")
        << true << a247 + "\\U+0041" + QString(300, QLatin1Char('b')) << QByteArray("\\U+");
    QTest::newRow("multiline, an escape typed in the second piece")
        << true << a247 + "bbb\\U+0041" + QString(300, QLatin1Char('b'))
        << QByteArray("\\U+005CU+0041");
}

// A text's value reads back as it was saved, whatever it holds: escapes typed as text, lone
// surrogates, line ends and controls; a multiline text's codes stay codes.
void TestCadHostile::textValuesReadBack()
{
    QFETCH(bool, multiline);
    QFETCH(QString, value);
    QFETCH(QByteArray, holds);
    auto app = Application::attach_or_start();
    auto doc = app->Documents().Add();
    if (multiline)
        doc->ModelSpace().AddMText({0, 0}, 0, value);
    else
        doc->ModelSpace().AddText(value, {0, 0}, 2.5);
    const QString path = m_dir.filePath(QStringLiteral("text values.dxf"));
    doc->SaveAs(path);
    const QByteArray saved = contents(path);
    // Checks how the value is stored, not just that it comes back, since a writer and a reader
    // that share a mistake would agree with each other. On failure the part of the file around the
    // entity is shown.
    QVERIFY2(saved.contains(holds),
             saved.mid(saved.indexOf(multiline ? "AcDbMText" : "AcDbText"), 400));
    auto back = read(saved);
    QCOMPARE(back->model_space().Count(), 1);
    const QString got = back->model_space().Item(0)->TextString();
    QVERIFY2(got == value, qPrintable(got.toUtf8().toHex()));
    const QString unclean = sample::ezdxf_unclean(path);
    QVERIFY2(unclean.isEmpty(), qPrintable(unclean));
    app->Quit();
}

void TestCadHostile::codePagesDecoded_data()
{
    // The saved name may differ from the one in the file in letter case. An unknown name is kept
    // as well, so saving does not lose what the sender stated.
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reads");
    QTest::addColumn<QByteArray>("saved");  // the page the saved drawing names
    QTest::addColumn<bool>("warned");       // the page is not known
    QTest::newRow("Hebrew") << QByteArray("ANSI_1255") << QByteArray("\xF9\xEC\xE5\xED")
                            << QStringLiteral("שלום") << QByteArray("ANSI_1255") << false;
    QTest::newRow("Thai") << QByteArray("ANSI_874") << QByteArray("\xCA\xC7\xD1\xCA\xB4\xD5")
                          << QStringLiteral("สวัสดี") << QByteArray("ANSI_874") << false;
    QTest::newRow("Arabic") << QByteArray("ANSI_1256") << QByteArray("\xE3\xD1\xCD\xC8\xC7")
                            << QStringLiteral("مرحبا") << QByteArray("ANSI_1256") << false;
    // The page stores the letter ê and the dot below it as two bytes, and they stay two
    // characters. Joining them into one would change the text.
    QTest::newRow("Vietnamese, a combining mark")
        << QByteArray("ANSI_1258") << QByteArray("Vi\xEA\xF2t") << QStringLiteral("Vi\u00EA\u0323t")
        << QByteArray("ANSI_1258") << false;
    QTest::newRow("a DOS page") << QByteArray("DOS866") << QByteArray("\x8F\xE0\xA8\xA2\xA5\xE2")
                                << QStringLiteral("Привет") << QByteArray("DOS866") << false;
    // The name is matched without regard to letter case and saved in capitals. The literal is
    // split because the d after F3 would count as a hexadecimal digit.
    QTest::newRow("ISO 8859, in lower case")
        << QByteArray("iso8859-2")
        << QByteArray("\xA3\xF3"
                      "d\xBC")
        << QStringLiteral("Łódź") << QByteArray("ISO8859-2") << false;
    QTest::newRow("a Windows page of no number known")
        << QByteArray("ANSI_99999") << QByteArray("\xF9\xEC") << QStringLiteral("ùì")
        << QByteArray("ANSI_99999") << true;
    QTest::newRow("a name of no known form")
        << QByteArray("KLINGON") << QByteArray("\xF9") << QStringLiteral("ù")
        << QByteArray("KLINGON") << true;
}

// Every code page a drawing may name is decoded; one the decoders do not know is read as
// Latin-1 with a warning naming it; the saved drawing names the page it was read with.
void TestCadHostile::codePagesDecoded()
{
    QFETCH(QByteArray, page);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reads);
    QFETCH(QByteArray, saved);
    QFETCH(bool, warned);
    Dxf x = code_page_file(page);
    // The same bytes go in as a TEXT and as an MTEXT, so that both kinds of value are shown to
    // pass through the decoder.
    x.begin("ENTITIES").g(0, "TEXT").g(8, "0").g(10, "0").g(20, "0").g(40, "2.5").g(1, bytes);
    x.g(0, "MTEXT").g(8, "0").g(10, "0").g(20, "0").g(40, "2.5").g(1, bytes).end();
    auto app = Application::attach_or_start();
    // Must exist before the file is read, since the warning is given during reading.
    vm_test::LogCapture log(QStringLiteral("cad"));
    auto doc = read(x.eof());
    QCOMPARE(doc->model_space().Item(0)->TextString(), reads);
    QCOMPARE(doc->model_space().Item(1)->TextString(), reads);
    const QString says = QStringLiteral("the code page \"%1\" is not known; its texts were read "
                                        "as Latin-1 (ISO 8859-1)")
                             .arg(QString::fromLatin1(saved));
    bool said = false;
    for (const QString &line : log.handler->lines())
        said = said || line.contains(says);
    // Works both ways: an unknown page has to be reported, and a known one must not raise a false
    // warning.
    QCOMPARE(said, warned);
    const QString path = m_dir.filePath(QStringLiteral("code page.dxf"));
    write_dxf(*doc, path);
    const QByteArray file = contents(path);
    QVERIFY2(file.contains("$DWGCODEPAGE\n  3\n" + saved + "\n"),
             file.mid(file.indexOf("$DWGCODEPAGE"), 40));
    auto back = read(file);  // UTF-8 by its version, whatever page it names
    QCOMPARE(back->model_space().Item(0)->TextString(), reads);
    QString err;
    const QJsonObject r = sample::ezdxf_read(path, &err);
    QVERIFY2(!r.isEmpty(), qPrintable(err));
    QVERIFY2(r.value("errors").toArray().isEmpty(),
             qPrintable(QJsonDocument(r.value("errors").toArray()).toJson()));
    QCOMPARE(r.value("texts").toArray().first().toString(), reads);
    app->Quit();
}

// Every fuzz seed that reads and saves gives back its texts as they were read.
void TestCadHostile::seedTextsReadBack()
{
    const QDir dir(QStringLiteral(VELMORA_SOURCE_DIR "/tests/fuzz/corpus/dxf"));
    int compared = 0;
    for (const QString &name : dir.entryList({QStringLiteral("*.dxf")}, QDir::Files)) {
        Document doc(nullptr, name);
        QByteArray out;
        try {
            read_dxf_data(doc, contents(dir.filePath(name)), name);
            QBuffer buffer;
            QVERIFY(buffer.open(QIODevice::WriteOnly));
            write_dxf(doc, buffer);
            out = buffer.data();
        } catch (const CadError &) {
            continue;  // refused when read, or a number past the range when saved
        }
        auto back = read(out);
        // References into the two documents, so both must stay alive through the loop below. The
        // sizes are compared first, because the loop uses the same index for both.
        const auto &a = doc.model_space().entries(), &b = back->model_space().entries();
        QCOMPARE(b.size(), a.size());
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i]->kind() == Kind::Text || a[i]->kind() == Kind::MText) {
                QVERIFY2(b[i]->TextString() == a[i]->TextString(),
                         qPrintable(name + QStringLiteral(": ") + a[i]->TextString().left(80)));
                ++compared;
            }
    }
    // Without a lower bound the test would pass when the folder is missing or each seed is
    // refused, having compared nothing.
    QVERIFY(compared > 20);
}

void TestCadHostile::dimensionSizesBounded_data()
{
    QTest::addColumn<QByteArray>("style");     // groups of the dimension style
    QTest::addColumn<QByteArray>("override");  // the dimension's ACAD extended data
    QTest::addColumn<QString>("says");         // empty: read and saved
    // The form in which a single dimension overrides its style: a list in braces, where 1070 gives
    // the number of the setting and 1040 its value. The rows fill in both, using the numbers that
    // the style itself uses, such as 140 for the text height.
    const QByteArray acad = "1001\nACAD\n1000\nDSTYLE\n1002\n{\n1070\n%1\n1040\n%2\n1002\n}\n";
    QTest::newRow("a text height of 1e308")
        << QByteArray("140\n1e308\n") << QByteArray()
        << QStringLiteral("(line 9): the dimension style \"BIG\" has a text height of 1e+308, "
                          "larger than a dimension can be drawn (at most 1e+100)");
    // The scale multiplies each size: 1e300 times 1e10 would be 1e310. When a scale is set, the
    // message gives it beside the size, since the size alone would not explain the result.
    QTest::newRow("a text height of 1e300 at a scale of 1e10")
        << QByteArray("140\n1e300\n40\n1e10\n") << QByteArray()
        << QStringLiteral("(line 9): the dimension style \"BIG\" has a text height of 1e+300 at a "
                          "scale of 10000000000.0, larger than a dimension can be drawn (at most "
                          "1e+100)");
    // The magnitude counts, not the sign: a comparison with the upper limit alone would let a huge
    // negative size pass.
    QTest::newRow("an arrow of -1e308")
        << QByteArray("41\n-1e308\n") << QByteArray()
        << QStringLiteral("(line 9): the dimension style \"BIG\" has an arrow size of -1e+308, "
                          "larger than a dimension can be drawn (at most 1e+100)");
    QTest::newRow("a text gap of 1e200")
        << QByteArray("147\n1e200\n") << QByteArray()
        << QStringLiteral("(line 9): the dimension style \"BIG\" has a text gap of 1e+200, larger "
                          "than a dimension can be drawn (at most 1e+100)");
    QTest::newRow("a dimension's own text height of 1e308")
        << QByteArray() << QByteArray(acad).replace("%1", "140").replace("%2", "1e308")
        << QStringLiteral("a DIMENSION has a text height of 1e+308, larger than a dimension can "
                          "be drawn (at most 1e+100)");
    QTest::newRow("a dimension's own arrow of 1e308")
        << QByteArray() << QByteArray(acad).replace("%1", "41").replace("%2", "1e308")
        << QStringLiteral("a DIMENSION has an arrow size of 1e+308, larger than a dimension can "
                          "be drawn (at most 1e+100)");
    // The limit itself is allowed, for several sizes at once; 1e100 is far enough inside the
    // double range that sums and small multiples of such sizes stay finite.
    QTest::newRow("every size at the largest")
        << QByteArray("140\n1e100\n41\n1e100\n147\n1e100\n42\n1e100\n44\n1e100\n") << QByteArray()
        << QString();
}

// A dimension whose sizes could never be drawn as finite numbers is refused when it is read,
// not opened to be refused by every save; up to the largest size it is read and saved.
void TestCadHostile::dimensionSizesBounded()
{
    QFETCH(QByteArray, style);
    QFETCH(QByteArray, override);
    QFETCH(QString, says);
    Dxf x;
    x.begin("TABLES").g(0, "TABLE").g(2, "DIMSTYLE");
    // The record is written as raw lines so that a row may add as many groups as it likes; each
    // "style" must therefore end in a line break.
    x.d += "0\nDIMSTYLE\n2\nBIG\n271\n3\n" + style;
    x.g(0, "ENDTAB").end();
    x.begin("ENTITIES").g(0, "DIMENSION").g(8, "0").g(3, "BIG").g(70, "1").g(10, "0").g(20, "5");
    x.g(13, "0").g(23, "0").g(14, "12345.678").g(24, "0");
    // Extended data has to come after the entity's own groups. For rows without an override this
    // adds nothing.
    x.d += override;
    x.end();
    const QByteArray file = x.eof();
    const QString error = read_error(file);
    if (!says.isEmpty()) {
        QVERIFY2(error.contains(QStringLiteral("damaged")) && error.endsWith(says),
                 qPrintable(error));
        return;
    }
    QVERIFY2(error.isEmpty(), qPrintable(error));
    auto doc = read(file);
    QBuffer saved;
    saved.open(QIODevice::WriteOnly);
    // Saving is part of the promise: what was accepted on reading must be able to be drawn and
    // written, or the user could open a drawing and never save it.
    write_dxf(*doc, saved);
    QCOMPARE(read(saved.data())->model_space().Count(), 1);
}

void TestCadHostile::leaderSizesBounded_data()
{
    // Three numbers with one blank between them, split by the test into one group each. The order
    // is what gives them their meaning, so none may be left out.
    QTest::addColumn<QByteArray>("sizes");  // text height, arrow size, landing gap
    QTest::addColumn<QString>("says");      // empty: read and saved
    QTest::newRow("a text height of 1.7e308")
        << QByteArray("1.7e308 0 0")
        << QStringLiteral("a LEADER has a text height of 1.7e+308, larger than a leader can be "
                          "drawn (at most 1e+100)");
    QTest::newRow("an arrow of 1e200")
        << QByteArray("2.5 1e200 0")
        << QStringLiteral("a LEADER has an arrow size of 1e+200, larger than a leader can be "
                          "drawn (at most 1e+100)");
    QTest::newRow("every size at the largest") << QByteArray("1e100 1e100 1e100") << QString();
}

// Our own multileaders carry their sizes: sizes no leader can be drawn with are refused when
// read, as a dimension's are.
void TestCadHostile::leaderSizesBounded()
{
    QFETCH(QByteArray, sizes);
    QFETCH(QString, says);
    Dxf x;
    // The vertices are the repeated 10 and 20 groups: (0, 0), (5, 5) and then (9, 5).
    x.begin("ENTITIES").g(0, "LEADER").g(8, "0").g(10, "0").g(20, "0").g(10, "5").g(20, "5");
    x.g(10, "9").g(20, "5").g(1001, "VELMORA");
    // Each size becomes a 1040 group under the application name just written. Groups before that
    // name would not belong to this extended data.
    for (const QByteArray &v : sizes.split(' '))
        x.g(1040, v);
    x.end();
    const QByteArray file = x.eof();
    const QString error = read_error(file);
    if (!says.isEmpty()) {
        QVERIFY2(error.contains(QStringLiteral("damaged")) && error.endsWith(says),
                 qPrintable(error));
        return;
    }
    QVERIFY2(error.isEmpty(), qPrintable(error));
    auto doc = read(file);
    QBuffer saved;
    saved.open(QIODevice::WriteOnly);
    write_dxf(*doc, saved);
    QCOMPARE(read(saved.data())->model_space().Count(), 1);
}

// Supplies main() with a Qt application object, which drawing text and pictures needs. The class
// with Q_OBJECT is declared in this source file, so the code that moc generates for it has to be
// included after the class, as the next line does.
QTEST_MAIN(TestCadHostile)
#include "test_cad_hostile.moc"
