// The chain rule of dimension texts read as the printed sheet shows it: chains of tray
// spacings at tab 1's sizes, laid out by the rule and read by their pixels (read_ink), must
// show no text touched by another dimension's line or near another text; each value stands
// beside what it names (within a text height and a half of its span's end, unless a leader
// joins it to its span) and nearer its own span than any other; a leader touches no other
// text and crosses no other leader.
#include <QtTest>

#include <algorithm>
#include <cmath>

#include "cad/cad.h"
#include "cad/inkread.h"

using namespace vm::cad;

namespace {

// The sheet layer of dimensions, as the templates give it.
constexpr int kDimensionWeight = 18;

struct Laid {
    const Dimension *dim;
    Annotation a;
    Box text;
    Point p, q;  // its span
    bool leader;
};

Box text_box_of(const Annotation &a)
{
    return text_box(mtext_plain_lines(a.text), a.text_at, a.text_height, a.text_rotation,
                    a.attachment);
}

double to_segment(const Point &c, const Point &p, const Point &q)
{
    const Point v = q - p;
    const double l2 = dot(v, v);
    const double t = l2 > 0 ? std::clamp(dot(c - p, v) / l2, 0.0, 1.0) : 0.0;
    return distance(c, p + v * t);
}

bool segments_cross(const Point &a, const Point &b, const Point &c, const Point &d)
{
    const double d1 = cross(b - a, c - a), d2 = cross(b - a, d - a), d3 = cross(d - c, a - c),
                 d4 = cross(d - c, b - c);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

// A document with the dimension style of tab 1's sheets at 1:factor (sizes in sheet
// millimetres, the values full size) and the dimension layer at its sheet weight.
std::unique_ptr<Document> sheet(int factor, double text, double arrow)
{
    auto doc = std::make_unique<Document>(nullptr, QStringLiteral("chain.dxf"));
    Layer &dims = doc->Layers().Add(QStringLiteral("标注"));
    dims.color = 3;
    dims.lineweight = kDimensionWeight;
    DimStyle &s = doc->DimStyles().Add(QStringLiteral("qz1-%1").arg(factor));
    s.text_height = text;
    s.arrow_size = arrow;
    s.linear_factor = factor;
    s.scale = 1;
    s.ext_offset = 1;
    s.ext_extend = 2;
    s.text_gap = 1;
    s.decimals = 0;
    s.text_above = true;
    doc->ActiveDimStyle(s);
    return doc;
}

}  // namespace

class TestCadChain : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The renderer's font beside the program, as the drawings are read there.
        QVERIFY(QDir::setCurrent(QStringLiteral(VELMORA_RUN_DIR)));
    }

    void readsClean_data()
    {
        QTest::addColumn<QList<double>>("spacings");  // full size, top down
        QTest::addColumn<int>("factor");              // the sheet's scale 1:factor
        QTest::addColumn<double>("text");             // text height on the sheet
        QTest::addColumn<double>("arrow");
        QTest::addColumn<bool>("upwards");  // each spacing measured from its lower end
        // Where the overall height's dimension line stands beyond the chain's (0: none): it
        // measures the chain's two ends, its extension lines on the chain's end ones and on
        // past its line.
        QTest::addColumn<double>("overall");
        QTest::addColumn<int>("leaders");  // texts joined to their spans by a leader
        const QList<double> twelve450(12, 450), twelve300(12, 300);
        // A 2.5 mm text carries arrows of its height; tab 1's sheets 3.5 mm texts and 3 mm
        // arrows.
        QTest::newRow("450 at 1:100, 2.5 text")
            << twelve450 << 100 << 2.5 << 2.5 << false << 0.0 << 0;
        QTest::newRow("450 at 1:100") << twelve450 << 100 << 3.5 << 3.0 << false << 0.0 << 0;
        QTest::newRow("450 at 1:60") << twelve450 << 60 << 3.5 << 3.0 << false << 0.0 << 0;
        QTest::newRow("450 at 1:60, measured upwards")
            << twelve450 << 60 << 3.5 << 3.0 << true << 0.0 << 0;
        QTest::newRow("300 at 1:80") << twelve300 << 80 << 3.5 << 3.0 << false << 0.0 << 0;
        QTest::newRow("300 at 1:100") << twelve300 << 100 << 3.5 << 3.0 << false << 0.0 << 0;
        QTest::newRow("mixed spacings at 1:100")
            << QList<double>{300, 450, 600, 800, 300, 450, 800, 600, 450, 300, 600, 800} << 100
            << 3.5 << 3.0 << false << 0.0 << 0;
        QTest::newRow("mixed spacings at 1:60")
            << QList<double>{300, 450, 600, 800, 300, 450, 800, 600, 450, 300, 600, 800} << 60
            << 3.5 << 3.0 << false << 0.0 << 0;
        QTest::newRow("a long span among short ones")
            << QList<double>{450, 450, 450, 450, 3000, 450, 450, 450, 450} << 100 << 3.5 << 3.0
            << false << 0.0 << 0;
        QTest::newRow("450 and 600 at 1:60, as a tray stack")
            << QList<double>{600, 450, 600, 450, 600, 450, 600, 450, 600} << 60 << 3.5 << 3.0
            << false << 0.0 << 0;
        // Beside the overall height as tab 1 steps it out, past the chain's rows (two for
        // 450 at 1:60, three for 300 at 1:80) by as much again, so that their middles stay
        // nearer the chain.
        QTest::newRow("450 at 1:60 beside the overall height")
            << twelve450 << 60 << 3.5 << 3.0 << false << 22.0 << 0;
        QTest::newRow("300 at 1:80 beside the overall height")
            << twelve300 << 80 << 3.5 << 3.0 << false << 31.0 << 0;
        // Four spacings of 200 at 1:100 between wide ones whose texts fit: the rows past the
        // ends of the extension lines hold three of their texts, the fourth stands further
        // out with a leader past the others.
        QTest::newRow("a fourth row with a leader")
            << QList<double>{1400, 1400, 200, 200, 200, 200, 1400, 1400} << 100 << 3.5 << 3.0
            << false << 0.0 << 1;
    }
    void readsClean()
    {
        QFETCH(QList<double>, spacings);
        QFETCH(int, factor);
        QFETCH(double, text);
        QFETCH(double, arrow);
        QFETCH(bool, upwards);
        QFETCH(double, overall);
        QFETCH(int, leaders);
        auto doc = sheet(factor, text, arrow);
        Block &ms = doc->ModelSpace();
        // Down the column's wall at x 0, the dimension line 20 mm out, each text put at the
        // middle of its spacing, as tab 1 draws its tray spacings.
        double y = 0;
        for (const double s : spacings) {
            const double step = s / factor;
            Point a(0, y), b(0, y - step);
            if (upwards)
                std::swap(a, b);
            ms.AddDimAligned(a, b, Point(20, y - step / 2))->Layer(QStringLiteral("标注"));
            y -= step;
        }
        if (overall > 0)
            ms.AddDimAligned(Point(0, 0), Point(0, y), Point(20 + overall, y / 2))
                ->Layer(QStringLiteral("标注"));

        QStringList seen;
        for (const InkFinding &f : read_ink(*doc))
            seen << describe(f);
        QVERIFY2(seen.isEmpty(), qPrintable(seen.join(u'\n')));

        ChainPlaces places;
        std::vector<Laid> laid;
        for (Entity *e : ms) {
            const auto *d = static_cast<const Dimension *>(e);
            const TextPlace p = places.of(*d);
            const Annotation a = layout_dimension(*d, p);
            const Point n = perp(d->direction());
            laid.push_back({d, a, text_box_of(a), d->ext1 + n * dot(d->line_point - d->ext1, n),
                            d->ext2 + n * dot(d->line_point - d->ext2, n), p.leader});
            QVERIFY2(!p.clash, qPrintable(a.text + QStringLiteral(" at %1").arg(a.text_at.y)));
        }
        QCOMPARE(
            int(std::count_if(laid.begin(), laid.end(), [](const Laid &l) { return l.leader; })),
            leaders);
        for (size_t i = 0; i < laid.size(); ++i) {
            const Laid &l = laid[i];
            const QString name = QStringLiteral("%1 (#%2)").arg(l.a.text).arg(i);
            const Point mid = l.text.center();
            // Beside its span: its near edge within 1.5 text heights of the span's end.
            const double lo = std::min(l.p.y, l.q.y), hi = std::max(l.p.y, l.q.y);
            const double beyond = std::max({lo - l.text.y1, l.text.y0 - hi, 0.0});
            QVERIFY2(l.leader || beyond <= 1.5 * text + 1e-9,
                     qPrintable(name + QStringLiteral(" %1 past its span").arg(beyond)));
            for (size_t j = 0; j < laid.size(); ++j)
                if (j != i)
                    QVERIFY2(to_segment(mid, laid[j].p, laid[j].q) > to_segment(mid, l.p, l.q),
                             qPrintable(name + QStringLiteral(" nearer #%1").arg(j)));
            if (!l.leader)
                continue;
            // The leader: from its span straight to the text's edge that faces the line (not
            // past the text and back), touching no other text and crossing no other leader.
            const auto &leader = l.a.lines[l.a.lines.size() - 2];
            QVERIFY(std::fabs(leader[0].x - l.p.x) < 1e-9 && leader[0].y >= lo &&
                    leader[0].y <= hi);
            const double facing =
                std::fabs(l.text.x0 - l.p.x) < std::fabs(l.text.x1 - l.p.x) ? l.text.x0 : l.text.x1;
            QVERIFY2(std::fabs(leader[1].x - facing) < 1e-6 && leader[1].y >= l.text.y0 &&
                         leader[1].y <= l.text.y1,
                     qPrintable(name));
            for (size_t j = 0; j < laid.size(); ++j) {
                if (j == i)
                    continue;
                QVERIFY2(!segment_crosses(leader[0], leader[1], laid[j].text),
                         qPrintable(name + QStringLiteral(" leader over #%1").arg(j)));
                if (laid[j].leader) {
                    const auto &o = laid[j].a.lines[laid[j].a.lines.size() - 2];
                    QVERIFY(!segments_cross(leader[0], leader[1], o[0], o[1]));
                }
            }
        }
    }
};

QTEST_MAIN(TestCadChain)
#include "test_cad_chain.moc"
