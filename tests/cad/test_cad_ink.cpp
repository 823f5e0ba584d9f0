// The pixel reading of a sheet: what a draftsman sees on the printed drawing. Each planted
// fault must be found, naming the text and what touches it; a near miss and a text's own
// lines must not be.
#include <QtTest>

#include <functional>

#include "cad/cad.h"
#include "cad/inkread.h"

using namespace vm::cad;

namespace {

constexpr double kH = 3.5;

MText *mark(Block &ms, const QString &s, const Point &at, int attachment)
{
    MText *t = ms.AddMText(at, 0, s);
    t->height = kH;
    t->attachment = attachment;
    return t;
}

// A horizontal dimension of 40 from (0, 0), its line at y 10.
Dimension *dimension(Block &ms)
{
    return ms.AddDimAligned(Point(0, 0), Point(40, 0), Point(20, 10));
}

MLeader *leader(Block &ms, const std::vector<double> &xy, const QString &number)
{
    std::vector<double> v;
    for (size_t i = 0; i + 1 < xy.size(); i += 2)
        v.insert(v.end(), {xy[i], xy[i + 1], 0});
    MLeader *m = ms.AddMLeader(v);
    m->text = number;
    m->text_height = kH;
    return m;
}

using Plant = std::function<void(Block &)>;

}  // namespace

Q_DECLARE_METATYPE(Plant)

class TestCadInk : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The renderer's font beside the program, as the drawings are read there.
        QVERIFY(QDir::setCurrent(QStringLiteral(VELMORA_RUN_DIR)));
    }

    void findings_data()
    {
        QTest::addColumn<Plant>("plant");
        QTest::addColumn<QString>("text");   // the text found, empty for nothing found
        QTest::addColumn<QString>("other");  // what it is found against (a text, or a kind)
        QTest::addColumn<int>("kind");       // InkFinding::Kind

        const int line = int(InkFinding::Kind::LineOnText), near = int(InkFinding::Kind::TextsNear);
        QTest::newRow("leader through a dimension text") << Plant([](Block &ms) {
            dimension(ms);
            leader(ms, {14, 30, 26, -8}, QStringLiteral("5"));
        }) << "40"
                                                         << "leader" << line;
        QTest::newRow("centre line through a tray number") << Plant([](Block &ms) {
            ms.AddLine(Point(0, -20), Point(0, 20));
            mark(ms, QStringLiteral("12"), Point(0, 0), 5);
        }) << "12"
                                                           << "line" << line;
        QTest::newRow("text on an outline") << Plant([](Block &ms) {
            ms.AddCircle(Point(0, 0), 10);
            mark(ms, QStringLiteral("M1"), Point(10, 0), 5);
        }) << "M1"
                                            << "circle" << line;
        QTest::newRow("two texts 0.1 mm apart") << Plant([](Block &ms) {
            mark(ms, QStringLiteral("EE"), Point(0, 0), 1);
            mark(ms, QStringLiteral("EE"), Point(0, -kH - 0.1), 1);
        }) << "EE"
                                                << "EE" << near;
        QTest::newRow("a line grazing a text's top") << Plant([](Block &ms) {
            mark(ms, QStringLiteral("EE"), Point(0, 0), 1);
            ms.AddLine(Point(-5, 0.15), Point(20, 0.15));
        }) << "EE"
                                                     << "line" << line;
        // Nothing to find.
        QTest::newRow("a line 0.3 mm off a text") << Plant([](Block &ms) {
            mark(ms, QStringLiteral("EE"), Point(0, 0), 1);
            // Its ink 0.125 mm a side of its middle at the default weight of 0.25 mm.
            ms.AddLine(Point(-5, 0.3 + 0.125), Point(20, 0.3 + 0.125));
        }) << ""
                                                  << "" << 0;
        QTest::newRow("two texts 0.5 mm apart") << Plant([](Block &ms) {
            mark(ms, QStringLiteral("EE"), Point(0, 0), 1);
            mark(ms, QStringLiteral("EE"), Point(0, -kH - 0.5), 1);
        }) << ""
                                                << "" << 0;
        QTest::newRow("a dimension's text on its own extension line")
            << Plant([](Block &ms) { dimension(ms)->text_moved_to = Point(0, 5); }) << ""
            << "" << 0;
        QTest::newRow("a balloon's number at its own leader and landing") << Plant([](Block &ms) {
            leader(ms, {0, 0, 20, 10}, QStringLiteral("11"));
        }) << ""
                                                                          << "" << 0;
    }
    void findings()
    {
        QFETCH(Plant, plant);
        QFETCH(QString, text);
        QFETCH(QString, other);
        QFETCH(int, kind);
        Document doc(nullptr, QStringLiteral("planted.dxf"));
        plant(doc.ModelSpace());
        const std::vector<InkFinding> found = read_ink(doc);
        QStringList seen;
        for (const InkFinding &f : found)
            seen << describe(f);
        if (text.isEmpty()) {
            QVERIFY2(found.empty(), qPrintable(seen.join(u'\n')));
            return;
        }
        const bool named = std::any_of(found.begin(), found.end(), [&](const InkFinding &f) {
            return int(f.kind) == kind && f.text_string == text &&
                   (f.other_string == other ||
                    describe(f).contains(QLatin1Char(' ') + other + QLatin1Char('/')));
        });
        QVERIFY2(named, qPrintable(QStringLiteral("not found; found: ") + seen.join(u'\n')));
    }
};

QTEST_MAIN(TestCadInk)
#include "test_cad_ink.moc"
