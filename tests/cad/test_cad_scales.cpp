// Scales composed by Explode: the true size decides. An exploded entity whose size would be
// 0 or past the double range as a double is refused and the drawing stays as it was; one whose
// size is a double comes out with it, however small or large the factors on the way; and
// ScaleEntity and Explode agree on the same size.
#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

#include "cad/cad.h"
#include "sample.h"
#include "support/saved_bytes.h"

using namespace vm::cad;

namespace {

QByteArray saved(const Document &doc)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    write_dxf(doc, buffer);
    return buffer.data();
}

// The two sizes the test reads from the entity the explode gives (or its copy read back).
std::pair<double, double> sizes(const Entity &e)
{
    switch (e.kind()) {
    case Kind::BlockReference: {
        const auto &r = static_cast<const BlockReference &>(e);
        return {r.xscale, r.yscale};
    }
    case Kind::Circle:
        return {static_cast<const Circle &>(e).radius, 0.0};
    case Kind::Text: {
        const auto &t = static_cast<const Text &>(e);
        return {t.height, t.width_factor};
    }
    case Kind::Ellipse: {
        const auto &l = static_cast<const Ellipse &>(e);
        return {length(l.major), l.ratio};
    }
    default:
        return {0.0, 0.0};
    }
}

// Equal to about the last digits (a size read back from its shortest text is the same double).
bool near(double got, double want)
{
    if (want == 0)
        return got == 0;
    return std::fabs(got - want) <= 1e-13 * std::fabs(want);
}

}  // namespace

class TestCadScales : public QObject {
    Q_OBJECT
private slots:
    void explodeComposesScales_data();
    void explodeComposesScales();
    void scaleAgreesWithExplode_data();
    void scaleAgreesWithExplode();

private:
    QTemporaryDir m_dir;
};

void TestCadScales::explodeComposesScales_data()
{
    QTest::addColumn<QString>("holds");  // what block IN holds: insert, circle, text, ellipse
    QTest::addColumn<double>("a");       // its first number: x scale, radius, width factor
    QTest::addColumn<double>("b");       // its second: y scale (the others ignore it)
    QTest::addColumn<double>("ox");      // the exploded reference's x and y scales
    QTest::addColumn<double>("oy");
    QTest::addColumn<QString>("says");  // empty: exploded
    QTest::addColumn<double>("first");  // the result's sizes (see sizes())
    QTest::addColumn<double>("second");
    const QString refused = QStringLiteral("exploded, the INSERT of \"OUT\" would give a %1 with "
                                           "%2; it is left as it was");
    const QString past = QStringLiteral("a coordinate or size that is not a finite number");
    QTest::newRow("an inner scale of 1e-300 at the identity placement")
        << "insert" << 1e-300 << 1e-300 << 1.0 << 1.0 << QString() << 1e-300 << 1e-300;
    QTest::newRow("an inner scale of 1e160 at the identity placement")
        << "insert" << 1e160 << 1e160 << 1.0 << 1.0 << QString() << 1e160 << 1e160;
    QTest::newRow("1e-300 in 1e-300 is 1e-600, 0 as a number")
        << "insert" << 1e-300 << 1e-300 << 1e-300 << 1e-300 << refused.arg("INSERT", "a scale of 0")
        << 0.0 << 0.0;
    QTest::newRow("1e-300 in 1e-300 along x alone")
        << "insert" << 1e-300 << 1.0 << 1e-300 << 1.0 << refused.arg("INSERT", "a scale of 0")
        << 0.0 << 0.0;
    QTest::newRow("1e160 in 1e160 is past the range")
        << "insert" << 1e160 << 1e160 << 1e160 << 1e160 << refused.arg("INSERT", past) << 0.0
        << 0.0;
    QTest::newRow("1e-300 in 1e300") << "insert" << 1e-300 << 2e-300 << 1e300 << 1e300 << QString()
                                     << 1e-300 * 1e300 << 2e-300 * 1e300;
    QTest::newRow("1e-200 by 1e200 inside 1e200 by 1e-200")
        << "insert" << 1e-200 << 1e200 << 1e200 << 1e-200 << QString() << 1e-200 * 1e200
        << 1e200 * 1e-200;
    QTest::newRow("a circle under a uniform 1e-170")
        << "circle" << 2.0 << 0.0 << 1e-170 << 1e-170 << QString() << 2e-170 << 0.0;
    QTest::newRow("a circle under a uniform 1e160")
        << "circle" << 2.0 << 0.0 << 1e160 << 1e160 << QString() << 2e160 << 0.0;
    QTest::newRow("a circle of 1e-200 under a uniform 1e-170")
        << "circle" << 1e-200 << 0.0 << 1e-170 << 1e-170 << refused.arg("CIRCLE", "a radius of 0")
        << 0.0 << 0.0;
    QTest::newRow("a text under a uniform 1e-170")
        << "text" << 1.0 << 0.0 << 1e-170 << 1e-170 << QString() << 2.5e-170 << 1.0;
    QTest::newRow("a text under 1e-100 by 1e100")
        << "text" << 1.0 << 0.0 << 1e-100 << 1e100 << QString() << 2.5e100 << 1e-200;
    QTest::newRow("a text's width factor to 0")
        << "text" << 1.0 << 0.0 << 1e-200 << 1e200 << refused.arg("TEXT", "a width factor of 0")
        << 0.0 << 0.0;
    QTest::newRow("a text's width factor past the range")
        << "text" << 1e10 << 0.0 << 1e200 << 1e-200 << refused.arg("TEXT", past) << 0.0 << 0.0;
    // A turned ellipse squeezed at 1e-170 is the ellipse squeezed at 1, made 1e-170 times as
    // large (first = 1 and 2 below are scaled by the test).
    QTest::newRow("a turned ellipse under 1e-170 by 2e-170")
        << "ellipse" << 1e-170 << 0.0 << 1e-170 << 2e-170 << QString() << 1e-170 << 1.0;
}

void TestCadScales::explodeComposesScales()
{
    QFETCH(QString, holds);
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(double, ox);
    QFETCH(double, oy);
    QFETCH(QString, says);
    QFETCH(double, first);
    QFETCH(double, second);
    auto app = Application::attach_or_start();
    auto doc = app->Documents().Add();
    Block &leaf = doc->Blocks().Add({0, 0}, QStringLiteral("LEAF"));
    leaf.AddCircle({1, 0}, 1);
    Block &out = doc->Blocks().Add({0, 0}, QStringLiteral("OUT"));
    Kind kind = Kind::BlockReference;
    if (holds == u"insert") {
        out.InsertBlock({0, 0}, QStringLiteral("LEAF"), a, b, 1, 0);
    } else if (holds == u"circle") {
        out.AddCircle({0, 0}, a);
        kind = Kind::Circle;
    } else if (holds == u"text") {
        out.AddText(QStringLiteral("W"), {0, 0}, 2.5)->width_factor = a;
        kind = Kind::Text;
    } else if (holds == u"ellipse") {
        out.AddEllipse({0, 0}, {1, 1}, 0.25);
        kind = Kind::Ellipse;
        // What the same ellipse becomes at the scales' mantissas: the explode at ox, oy is
        // that, a times as large.
        auto unit = app->Documents().Add();
        unit->Blocks().Add({0, 0}, QStringLiteral("OUT")).AddEllipse({0, 0}, {1, 1}, 0.25);
        const std::vector<Entity *> parts =
            unit->ModelSpace()
                .InsertBlock({0, 0}, QStringLiteral("OUT"), ox / a, oy / a, 1, 0)
                ->Explode();
        QCOMPARE(parts.size(), size_t(1));
        const auto [major, ratio] = sizes(*parts.front());
        first *= major;
        second *= ratio;
        QVERIFY(ratio < 0.5);  // squeezed and turned: not the ellipse's own axes scaled
    }
    BlockReference *ref =
        doc->ModelSpace().InsertBlock({0, 0}, QStringLiteral("OUT"), ox, oy, 1, 0);
    const QByteArray before = saved(*doc);
    QString why;
    std::vector<Entity *> parts;
    try {
        parts = ref->Explode();
    } catch (const CadRefusal &err) {
        why = err.text();
    }
    QCOMPARE(why, says);
    if (!says.isEmpty()) {
        const QByteArray after = saved(*doc);
        QVERIFY2(after == before, qPrintable(vm_test::first_difference(after, before)));
        app->Quit();
        return;
    }
    QCOMPARE(parts.size(), size_t(1));
    QCOMPARE(parts.front()->kind(), kind);
    const auto [got1, got2] = sizes(*parts.front());
    QVERIFY2(near(got1, first) && near(got2, second),
             qPrintable(QStringLiteral("%1, %2").arg(got1, 0, 'g', 17).arg(got2, 0, 'g', 17)));
    // What was exploded is saved and read back as it is, by us and by ezdxf.
    const QString path = m_dir.filePath(QStringLiteral("%1.dxf").arg(QTest::currentDataTag()));
    doc->SaveAs(path);
    auto back = app->Documents().Open(path);
    const Entity *copy = nullptr;
    for (const auto &e : back->ModelSpace().entries())
        if (!e->erased() && e->kind() == kind)
            copy = e.get();
    QVERIFY(copy);
    const auto [back1, back2] = sizes(*copy);
    QCOMPARE(back1, got1);
    QCOMPARE(back2, got2);
    const QString unclean = sample::ezdxf_unclean(path);
    QVERIFY2(unclean.isEmpty(), qPrintable(unclean));
    app->Quit();
}

void TestCadScales::scaleAgreesWithExplode_data()
{
    QTest::addColumn<double>("radius");
    QTest::addColumn<double>("factor");
    QTest::newRow("a circle of 1 by 1e-170") << 1.0 << 1e-170;
    QTest::newRow("a circle of 1e-200 by 1e-170") << 1e-200 << 1e-170;
    QTest::newRow("a circle of 1e-5 by 1e-300") << 1e-5 << 1e-300;
    QTest::newRow("a circle of 1e200 by 1e160") << 1e200 << 1e160;
    QTest::newRow("a circle of 1e140 by 1e160") << 1e140 << 1e160;
    QTest::newRow("a circle of 3 by 0.1") << 3.0 << 0.1;
}

// Scaling a circle and exploding a reference of the same uniform scale give the same radius,
// or both refuse it for the same reason.
void TestCadScales::scaleAgreesWithExplode()
{
    QFETCH(double, radius);
    QFETCH(double, factor);
    auto app = Application::attach_or_start();
    auto doc = app->Documents().Add();
    Circle *scaled = doc->ModelSpace().AddCircle({0, 0}, radius);
    doc->Blocks().Add({0, 0}, QStringLiteral("C")).AddCircle({0, 0}, radius);
    BlockReference *ref =
        doc->ModelSpace().InsertBlock({0, 0}, QStringLiteral("C"), factor, factor, factor, 0);
    QString by_scale, by_explode;
    try {
        scaled->ScaleEntity({0, 0}, factor);
    } catch (const CadRefusal &err) {
        by_scale = err.text().section(QLatin1String(" would have "), 1);
    }
    const Circle *exploded = nullptr;
    try {
        exploded = static_cast<const Circle *>(ref->Explode().at(0));
    } catch (const CadRefusal &err) {
        by_explode = err.text().section(QLatin1String(" with "), 1);
    }
    QCOMPARE(by_explode, by_scale);
    if (by_scale.isEmpty())
        QCOMPARE(exploded->radius, scaled->radius);
    app->Quit();
}

QTEST_MAIN(TestCadScales)
#include "test_cad_scales.moc"
