// The sheet's tables as the drawing fills them, read by their pixels (vm::cad::read_ink): with
// the longest values the form lets through (the largest nozzles a flange type and PN offer,
// the longest faces, typed pipe sizes, openings numbered past ten and past a hundred) every
// value stands inside its cell, off its lines and its neighbours, at least 2.5 mm high, its
// text as written; on the sheet alone at both ends of the scale, and on whole drawings.
#include <QtTest>
#include <QTemporaryDir>

#include "cad/cad.h"
#include "cad/dxf.h"
#include "cad/inkread.h"
#include "core/textnum.h"
#include "tab1_condition_diagram/tab1_drawing.h"
#include "tab1_condition_diagram/tab1_sheet.h"
#include "tab1_condition_diagram/tab1_tables.h"
#include "tab1_condition_diagram/tab1_tube_table.h"
#include "tab1_condition_diagram/tab1_vessel_primitives.h"
#include "tab1_condition_diagram/tab1_columns.h"

using namespace vm::tab1;
using namespace tab1_test;
using vm::cad::Entity;
using vm::cad::InkFinding;
using vm::cad::Kind;

namespace {

bool is_table_text(const Entity *e) { return e && e->kind() == Kind::Text; }

// The findings on the sheet's texts (every single-line text of a tab-1 drawing is the
// sheet's), one a line.
QStringList table_findings(const vm::cad::Document &doc)
{
    QStringList out;
    for (const InkFinding &f : vm::cad::read_ink(doc))
        if (is_table_text(f.text) ||
            (f.kind == InkFinding::Kind::TextsNear && is_table_text(f.other)))
            out << vm::cad::describe(f);
    return out;
}

QStringList low_texts(const vm::cad::Block &ms)
{
    QStringList out;
    for (const Entity *e : ms)
        if ((e->kind() == Kind::Text || e->kind() == Kind::MText) && e->Height() < 2.5 - 1e-9)
            out << QStringLiteral("%1 (%2 mm)").arg(e->TextString()).arg(e->Height());
    return out;
}

// The values of the title block that no text of the drawing holds as its whole content.
QStringList missing_values(const vm::cad::Block &ms,
                           const std::vector<std::pair<QString, QString>> &values)
{
    QSet<QString> texts;
    for (const Entity *e : ms)
        if (e->kind() == Kind::Text)
            texts.insert(e->TextString());
    QStringList out;
    for (const auto &[key, value] : values)
        if (!texts.contains(value))
            out << key + " → " + value;
    return out;
}

// Every nozzle of that flange ("type/PN/face") at the largest DN the flange table holds for
// it, its pipe from the form's table or typed ("DO×Th").
MainNozzles nozzles_of(const QString &flange, const QString &pipe)
{
    const QStringList f = flange.split('/');
    const double dn = vm::to_float(dn_limit(f[0], f[1]));
    const PipeSize *row = pipe_size(dn);
    const QStringList typed = pipe.split(u'×');
    const double DO = vm::to_float(pipe.isEmpty() ? row->outside_diameter : typed[0]),
                 Th = vm::to_float(pipe.isEmpty() ? row->wall_thickness : typed[1]);
    const FlangedNozzle t{dn, DO, Th, f[1], f[0], f[2]};
    return {t, t, t, t, t};
}

QStringList trays(int n)
{
    QStringList l;
    for (int i = 1; i <= n; ++i)
        l << vm::int_text(2 * i);
    return l;
}

}  // namespace

class TestTab1Tables : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void sheet_data();
    void sheet();
    void drawn_data();
    void drawn();

private:
    QTemporaryDir dir{"/tmp/vm_tables_XXXXXX"};
};

void TestTab1Tables::initTestCase()
{
    QVERIFY(dir.isValid());
    QVERIFY(QDir::setCurrent(QStringLiteral(VELMORA_RUN_DIR)));  // the template and fonts
}

void TestTab1Tables::sheet_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<int>("factor");
    QTest::addColumn<QString>("flange");  // every nozzle's, at its largest DN
    QTest::addColumn<QString>("pipe");    // typed, else the pipe table's
    QTest::addColumn<int>("openings");
    QTest::addColumn<bool>("manholes");
    QTest::addColumn<double>("D");
    // The longest face names and DN of each flange type, every PN text's length.
    QTest::newRow("A1 1:20, SO PN16 OSG(OS) DN1000, 12 openings") << "A1" << 20 << "SO/16/OSG(OS)"
                                                                  << "" << 12 << true << 3000.0;
    QTest::newRow("A1 1:100, PL PN2.5 FF, 200 openings") << "A1" << 100 << "PL/2.5/FF"
                                                         << "" << 200 << true << 10000.0;
    QTest::newRow("A2 1:35, PL PN16 RF DN2000, 10 openings") << "A2" << 35 << "PL/16/RF"
                                                             << "" << 10 << false << 4000.0;
    QTest::newRow("A2 1:100, SO PN25 TG(T), typed pipe") << "A2" << 100 << "SO/25/TG(T)"
                                                         << "1016.35×14.25" << 30 << true << 5000.0;
    QTest::newRow("A3 1:30, SO PN10 OSG(OG), 97 openings") << "A3" << 30 << "SO/10/OSG(OG)"
                                                           << "" << 97 << true << 2000.0;
    QTest::newRow("A3 1:100, PL PN6 FF DN2000, handholes") << "A3" << 100 << "PL/6/FF"
                                                           << "" << 15 << false << 8000.0;
    // A typed pipe far longer than its cell: the height gives way down to 2.5 mm, and the width
    // after it.
    QTest::newRow("A3 1:50, a pipe typed past any cell")
        << "A3" << 50 << "SO/6/RF"
        << "123456.789×9876.54321" << 3 << true << 1200.0;
}

void TestTab1Tables::sheet()
{
    QFETCH(QString, sheet);
    QFETCH(int, factor);
    QFETCH(QString, flange);
    QFETCH(QString, pipe);
    QFETCH(int, openings);
    QFETCH(bool, manholes);
    QFETCH(double, D);
    const MainNozzles tubes = nozzles_of(flange, pipe);
    const QStringList openings_at = trays(openings);
    auto app = vm::cad::Application::attach_or_start();
    auto doc = app->Documents().Open(QStringLiteral(VELMORA_RUN_DIR "/kovex/c - COPY.dxf"));
    vm::cad::Block &ms = doc->ModelSpace();
    // The sheet alone, as the drawing fills and reduces it.
    const double H_TOTAL = 400.0 * factor, H1 = D / 4 + 25, Ha = 3000;
    set_tukuang_rep(factor, H_TOTAL - H1 - Ha, Ha, H1, ms, *doc, sheet, H_TOTAL, openings_at,
                    manholes, tubes, D);
    cad_scaling(ms, factor, vm::cad::Point(0, 0, 0));
    const QStringList found = table_findings(*doc);
    QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
    const QStringList low = low_texts(ms);
    QVERIFY2(low.isEmpty(), qPrintable(low.join('\n')));
    const QStringList missing =
        missing_values(ms, title_block_texts(factor, openings_at, manholes, tubes, D));
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join('\n')));
    app->Quit();
}

// Whole drawings of columns the form lets through, their nozzles as large as the column takes
// (N1 below half the radius, N4 narrower than the shell), openings numbered past ten.
void TestTab1Tables::drawn_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<int>("D");
    QTest::addColumn<int>("NP");
    QTest::addColumn<QStringList>("changes");
    using L = QStringList;
    QTest::newRow("A1, SO PN16 OSG(OS), DN1000 nozzles, 13 openings")
        << "A1" << 4500 << 40
        << L{"Ha=8000", "HD=4000", "HW=2500", "flanges=SO/16/OSG(OS)", "N1=1000", "N2=1000",
             "N3=1000", "N4=1000", "N5=1000", "openings=every3"};
    QTest::newRow("A2, PL PN2.5 FF, DN600 nozzles, 11 openings")
        << "A2" << 2800 << 33
        << L{"Ha=6000", "HD=2000", "HW=2000", "flanges=PL/2.5/FF", "N1=600", "N2=600",
             "N3=600",  "N4=600",  "N5=600",  "openings=every3"};
    QTest::newRow("A3, SO PN10 MF(M), DN350 nozzles, 10 openings")
        << "A3" << 1600 << 30
        << L{"Ha=5000", "HD=1500", "HW=1500", "flanges=SO/10/MF(M)", "N1=350", "N2=350",
             "N3=350",  "N4=350",  "N5=350",  "openings=every3"};
}

void TestTab1Tables::drawn()
{
    QFETCH(QString, sheet);
    QFETCH(int, D);
    QFETCH(int, NP);
    QFETCH(QStringList, changes);
    Tab1Params p = column(D, NP);
    p.sheet_size = sheet;
    for (const QString &c : changes)
        apply(p, c);
    const QStringList problems = run_checks(form_of(p)).problems.messages();
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
    const std::optional<int> factor = fitting_scfactor(condition_template(), p, working_values(p));
    QVERIFY2(factor, "the sheet refuses the column");
    const QString path = dir.filePath(QStringLiteral("%1.dxf").arg(QTest::currentDataTag()));
    Quiet quiet;
    QString cause;
    QVERIFY2(draw_conditiondiagram(p, path, quiet, &cause, *factor), qPrintable(cause));
    vm::cad::Document doc(nullptr, path);
    vm::cad::read_dxf(doc, path);
    const QStringList found = table_findings(doc);
    QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
    const QStringList low = low_texts(doc.ModelSpace());
    QVERIFY2(low.isEmpty(), qPrintable(low.join('\n')));
    const QStringList missing = missing_values(
        doc.ModelSpace(),
        title_block_texts(*factor, p.N_RENKONG, p.is_manhole_checked, p.main_tube_flange, p.D));
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join('\n')));
}

QTEST_MAIN(TestTab1Tables)
#include "test_tab1_tables.moc"
