// The update gate as start-up runs it: the whole program start against a loopback service.
#include <QtTest>
#include <QApplication>

#include "fake_service.h"
#include "shell/main_window.h"
#include "shell/startup.h"
#include "update/update_client.h"

// Runs the real start-up routine once per data row against a fake service and resolver on
// loopback, and checks how far it gets. The row decides whether a DNS probe can be answered and
// what the update query returns. A repeating timer watches for the main window and closes it, so
// the blocking run can return and its exit code, tab count and request count can be compared.
class TestUpdateStartup : public QObject {
    Q_OBJECT
private slots:
    void init();
    void startupOutcome_data();
    void startupOutcome();
};

void TestUpdateStartup::init()
{
    // The path is relative to the working folder; an existing folder or marker is fine, since
    // opening for writing truncates the file.
    QDir().mkpath(QStringLiteral("LICENSE"));
    QFile marker(QStringLiteral("LICENSE/agreement_accepted.txt"));
    QVERIFY(marker.open(QIODevice::WriteOnly));
    marker.write("accepted");
}

void TestUpdateStartup::startupOutcome_data()
{
    QTest::addColumn<bool>("online");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("main_window");
    QTest::newRow("offline ends before the main window") << false << QByteArray("{}") << false;
    QTest::newRow("no update starts the program")
        << true << QByteArray(R"({"success": true, "has_update": false})") << true;
    QTest::newRow("failed query starts the program") << true << QByteArray("not json") << true;
}

void TestUpdateStartup::startupOutcome()
{
    QFETCH(bool, online);
    QFETCH(QByteArray, reply);
    QFETCH(bool, main_window);
    FakeService svc;
    FakeResolver resolver;
    // Status 200 even for "not json", so that row fails on the body and not on the HTTP status.
    svc.answer("/api/check-update", {200, "OK", reply});
    vm::update::UpdateSettings s;
    s.app_id = QStringLiteral("12345");
    s.update_check_url = svc.base() + QStringLiteral("/api/check-update");
    s.website_url = QStringLiteral("https://velmora.invalid/");
    // Only the first probe's port differs between online and offline; the second probe and all
    // three test URLs stay closed in both.
    s.dns_probes = {{QStringLiteral("127.0.0.1"), online ? resolver.port() : closed_port()},
                    {QStringLiteral("127.0.0.1"), closed_port()}};
    for (int i = 0; i < 3; ++i)
        s.test_urls << QStringLiteral("https://127.0.0.1:%1/").arg(closed_port());
    s.extra_ca_certificates = {FakeService::test_ca()};

    int tabs_built = 0;
    vm::shell::TabFactories factories;
    for (auto &f : factories)
        f = [&tabs_built](vm::shell::MainWindow *) {
            ++tabs_built;
            vm::shell::TabPage p;
            p.window = std::make_unique<QWidget>();
            // The page is a child of the window, so the window's unique_ptr frees both.
            p.page = new QWidget(p.window.get());
            return p;
        };
    vm::shell::set_tab_factories(factories);
    bool saw_main = false;
    QTimer closer;
    connect(&closer, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<vm::shell::MainWindow *>(w) && w->isVisible()) {
                saw_main = true;
                w->close();
            }
    });
    // Must start before run(), whose event loop delivers the ticks.
    closer.start(50);
    const int code = vm::shell::run(*qApp, s);
    // Ending offline also counts as a normal exit.
    QCOMPARE(code, 0);
    QCOMPARE(saw_main, main_window);
    QCOMPARE(tabs_built, main_window ? 5 : 0);
    // Offline, the update query must never be sent; online, an unreadable reply must not cause a
    // second one.
    QCOMPARE(svc.requests.size(), online ? 1 : 0);
}

QTEST_MAIN(TestUpdateStartup)
#include "test_update_startup.moc"
