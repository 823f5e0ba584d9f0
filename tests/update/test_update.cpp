/*
 * Tests the update check from its connectivity probes through the server query to the windows and
 * the log, with loopback fakes in place of real services. Settings from loopback_settings point
 * the code under test at a FakeService, and most outcome tests inject a connectivity function so
 * that the network verdict is fixed. The fakes, timers and dialogs live on the test thread, so
 * blocking calls are moved to a worker, and modal dialogs are operated from timers started
 * beforehand. The tests share one log file, Log/update.log, so those that read it look at its end
 * or at lines added since a noted position.
 */
#include <QtTest>
#include <QApplication>
#include <QJsonDocument>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

#include "fake_service.h"
#include "widgets/seams.h"
#include "support/seam_fixtures.h"
#include "update/client_api.h"
#include "update/update_client.h"

using namespace vm::update;

namespace {

// Runs a blocking call on a worker thread while this thread keeps serving the fakes.
template <class F> auto run_off_thread(F f)
{
    // The result is created before the call and assigned from the worker, so the return type must
    // be default-constructible and assignable.
    decltype(f()) result{};
    QThread *t = QThread::create([&] { result = f(); });
    QEventLoop loop;
    // Connected before the start, so even a call that ends at once cannot slip past: the quit is
    // queued for this thread and handled when the loop runs.
    QObject::connect(t, &QThread::finished, &loop, &QEventLoop::quit);
    t->start();
    loop.exec();
    // The finished signal comes shortly before the thread has really ended, and deleting a QThread
    // that still runs is an error, so wait first.
    t->wait();
    delete t;
    return result;
}

// Builds settings under which nothing leaves the machine. Both resolver probes point at closed
// ports, so a connectivity test falls through to the three HTTPS addresses. Those answer 404 until
// the test registers replies for their paths.
UpdateSettings loopback_settings(const FakeService &svc)
{
    UpdateSettings s;
    s.app_id = QStringLiteral("12345");
    s.update_check_url = svc.base() + QStringLiteral("/api/check-update");
    s.website_url = QStringLiteral("https://velmora.invalid/");
    s.dns_probes = {{QStringLiteral("127.0.0.1"), closed_port()},
                    {QStringLiteral("127.0.0.1"), closed_port()}};
    s.test_urls = {svc.base() + QStringLiteral("/generate_204"), svc.base() + QStringLiteral("/p2"),
                   svc.base() + QStringLiteral("/p3")};
    // The fake's certificate comes from the test authority, which the system does not know, so it
    // has to be added for TLS to succeed.
    s.extra_ca_certificates = {FakeService::test_ca()};
    return s;
}

// Builds a complete update offer. The argument is pasted in as raw JSON, so "false" gives a
// boolean, whereas "\"false\"" gives a text value, which counts as true.
QByteArray offer(const char *force)
{
    return QByteArray(
               R"({"success": true, "has_update": true, "current_version": "Velmora v1.6.0.2602",
        "latest_version": {"version": "Velmora v1.7.0", "changelog": "修复若干问题", "force_update": )") +
           force + "}}";
}

// Reads the whole log without blank lines. A file that cannot be opened gives an empty list, so
// callers can take a starting count before anything was logged.
QStringList log_lines()
{
    QFile f(QStringLiteral("Log/update.log"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Answers the next modal dialog with fn once it is shown.
void when_dialog_shows(std::function<void(UpdateDialog *)> fn)
{
    // A modal dialog blocks the code that opened it but runs its own event loop, in which this
    // timer still fires. It must therefore be started before the call that opens the dialog.
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, fn] {
        if (auto *d = qobject_cast<UpdateDialog *>(QApplication::activeModalWidget())) {
            // Stopped before fn runs, so one call handles one dialog even if fn lets further
            // events through.
            poll->stop();
            poll->deleteLater();
            fn(d);
        }
    });
    poll->start(20);
}

// Replaces the real connectivity test with an immediate success, so a test goes straight on to the
// query.
const NetworkChecker::Test online = [](const std::atomic<bool> &) { return true; };

}  // namespace

// Qt Test runs initTestCase first and the other slots in declared order. A slot ending in _data
// supplies the rows for the slot of the same name, which then runs once per row.
class TestUpdate : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void truthiness_data();
    void truthiness();
    void queryString();
    void connectivity_data();
    void connectivity();
    void connectivityRejectsUnknownCertificate();
    void retryThread_data();
    void retryThread();
    void query_data();
    void query();
    void stopAbortsHangingQuery();
    void outcomes_data();
    void outcomes();
    void offlineOutcome();
    void workersReleasedWhenDone_data();
    void workersReleasedWhenDone();
    void windowGoneWhileChecking();
    void optionalUpdateDialog_data();
    void optionalUpdateDialog();
    void forcedUpdateDialog();
    void incompleteOfferCountsAsError();
    void websiteFailureKeepsDialogOpen();
    void windowPlacementAndLook();
    void unconfiguredBuildSkipsCheck();
    void logLineFormat();
};

// Starts from an absent log, so lines left by an earlier run cannot satisfy a check that searches
// the whole file.
void TestUpdate::initTestCase()
{
    QDir().mkpath(QStringLiteral("Log"));
    QFile::remove(QStringLiteral("Log/update.log"));
}

// The rows fix the rule for loosely typed server values: null, zero, empty text and empty
// containers are false, and other values are true. Content does not matter, so the text "false"
// and the list [0] both count as true.
void TestUpdate::truthiness_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("truth");
    QTest::newRow("true") << QByteArray("true") << true;
    QTest::newRow("false") << QByteArray("false") << false;
    QTest::newRow("null") << QByteArray("null") << false;
    QTest::newRow("zero") << QByteArray("0") << false;
    QTest::newRow("zero float") << QByteArray("0.0") << false;
    QTest::newRow("one") << QByteArray("1") << true;
    QTest::newRow("negative") << QByteArray("-2.5") << true;
    QTest::newRow("empty text") << QByteArray("\"\"") << false;
    QTest::newRow("text false") << QByteArray("\"false\"") << true;
    QTest::newRow("empty list") << QByteArray("[]") << false;
    QTest::newRow("list") << QByteArray("[0]") << true;
    QTest::newRow("empty object") << QByteArray("{}") << false;
    QTest::newRow("object") << QByteArray("{\"a\":0}") << true;
}

void TestUpdate::truthiness()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, truth);
    // The value is wrapped in an object so that bare values such as 0 or null can be read through
    // QJsonDocument.
    const QJsonObject o = QJsonDocument::fromJson("{\"v\":" + json + "}").object();
    QCOMPARE(truthy(o.value(QStringLiteral("v"))), truth);
    // The same value is placed where the server sends it, to show that is_forced follows the same
    // rule through the nested object.
    const QJsonObject info =
        QJsonDocument::fromJson("{\"latest_version\":{\"force_update\":" + json + "}}").object();
    QCOMPARE(is_forced(info), truth);
    // Absent keys count as false, including a response with no latest_version at all.
    QVERIFY(!truthy(o.value(QStringLiteral("missing"))));
    QVERIFY(!is_forced(QJsonObject{}));
}

// Pins the form encoding of the query. A space becomes a plus sign, reserved characters are
// percent-encoded, and other text is encoded as UTF-8 bytes, so 版 turns into %E7%89%88. The pairs
// keep the order they were given in.
void TestUpdate::queryString()
{
    QCOMPARE(form_urlencode({{QStringLiteral("app_id"), QStringLiteral("12345")},
                             {QStringLiteral("current_version"), CURRENT_VERSION}}),
             QStringLiteral("app_id=12345&current_version=Velmora+v1.6.0.2602"));
    QCOMPARE(form_urlencode({{QStringLiteral("k"), QStringLiteral("a&b=c/版")}}),
             QStringLiteral("k=a%26b%3Dc%2F%E7%89%88"));
}

// Rows cover the order of the probes. One reachable resolver settles the matter before any HEAD
// request. Otherwise the addresses are tried in turn until one answers below 500: with 500, 404,
// 500 the second one decides, so two requests are seen. A redirect counts through the page it
// leads to.
void TestUpdate::connectivity_data()
{
    QTest::addColumn<bool>("dns1");
    QTest::addColumn<bool>("dns2");
    QTest::addColumn<QList<int>>("statuses");  // answers of the three HEAD probes; 0 = no server
    QTest::addColumn<bool>("online");
    QTest::addColumn<int>("heads");  // HEAD requests the fake saw
    QTest::newRow("first resolver") << true << false << QList<int>{500, 500, 500} << true << 0;
    QTest::newRow("second resolver") << false << true << QList<int>{500, 500, 500} << true << 0;
    QTest::newRow("204 first address") << false << false << QList<int>{204, 200, 200} << true << 1;
    QTest::newRow("499 is online") << false << false << QList<int>{499, 500, 500} << true << 1;
    QTest::newRow("404 after 500") << false << false << QList<int>{500, 404, 500} << true << 2;
    QTest::newRow("redirect to 200") << false << false << QList<int>{302, 500, 500} << true << 1;
    QTest::newRow("all server errors") << false << false << QList<int>{500, 503, 500} << false << 3;
    QTest::newRow("nothing answers") << false << false << QList<int>{0, 0, 0} << false << 0;
}

void TestUpdate::connectivity()
{
    QFETCH(bool, dns1);
    QFETCH(bool, dns2);
    QFETCH(QList<int>, statuses);
    QFETCH(bool, online);
    QFETCH(int, heads);
    FakeService svc;
    FakeResolver r1, r2;
    // The helper closes both resolver ports; they are replaced just below with a listening fake
    // wherever the row asks for one.
    UpdateSettings s = loopback_settings(svc);
    s.dns_probes = {{QStringLiteral("127.0.0.1"), dns1 ? r1.port() : closed_port()},
                    {QStringLiteral("127.0.0.1"), dns2 ? r2.port() : closed_port()}};
    const QByteArray paths[] = {"/generate_204", "/p2", "/p3"};
    for (int i = 0; i < 3; ++i) {
        if (statuses[i] == 0) {
            // Status 0 means that no server is there, so this probe goes to a closed port and the
            // fake sees no request for it.
            s.test_urls[i] = QStringLiteral("https://127.0.0.1:%1/").arg(closed_port());
        } else if (statuses[i] == 302) {
            // The redirect leads to a page answering 200 on the same service. Requests for that
            // page are left out of the count below, so the row still expects one.
            svc.answer(paths[i], {302, "Found", {}, {{"Location", svc.base().toUtf8() + "/ok"}}});
            svc.answer("/ok", {200, "OK", {}});
        } else {
            svc.answer(paths[i], {statuses[i], "Status", {}});
        }
    }
    // check_network blocks while the fakes need this thread's event loop to accept and reply, so
    // calling it directly would leave both sides waiting.
    const bool got = run_off_thread([&] { return check_network(s); });
    QCOMPARE(got, online);
    QTest::qWait(100);  // let the fakes take in what the probes sent before counting it
    QCOMPARE(r1.accepted, dns1 ? 1 : 0);
    // The second resolver may be contacted only if the first one failed, so a row with the first
    // reachable expects zero here.
    QCOMPARE(r2.accepted, (!dns1 && dns2) ? 1 : 0);
    int head_count = 0;
    for (const FakeRequest &r : svc.requests) {
        if (r.method == "HEAD" && r.target != "/ok") {
            ++head_count;
            QCOMPARE(r.headers.value("user-agent"), QByteArray("Mozilla/5.0 (Network-Check)"));
            QCOMPARE(r.headers.value("accept"), QByteArray("*/*"));
        }
    }
    QCOMPARE(head_count, heads);
}

void TestUpdate::connectivityRejectsUnknownCertificate()
{
    // A server whose certificate nobody vouches for is no proof of a working network.
    FakeService rogue(true, QStringLiteral(VELMORA_TEST_CERTS "/rogue.pem"),
                      QStringLiteral(VELMORA_TEST_CERTS "/rogue.key"));
    // This status would count as online, and the resolver ports are closed, so a negative verdict
    // shows that the certificate was refused.
    rogue.answer("/generate_204", {204, "No Content", {}});
    UpdateSettings s = loopback_settings(rogue);
    s.test_urls = {rogue.base() + QStringLiteral("/generate_204")};
    QVERIFY(!run_off_thread([&] { return check_network(s); }));
}

// The rows show a limit of three attempts, ending early at the first success. A thrown error uses
// up an attempt just as a false result does, but is also logged with its number: "et" makes two
// calls and logs one error for attempt 1.
void TestUpdate::retryThread_data()
{
    QTest::addColumn<QString>("script");  // per attempt: t(rue), f(alse), e(rror)
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("calls");
    QTest::addColumn<QStringList>("errors");
    QTest::newRow("first true") << "t" << true << 1 << QStringList{};
    QTest::newRow("false false true") << "fft" << true << 3 << QStringList{};
    QTest::newRow("three false") << "fff" << false << 3 << QStringList{};
    QTest::newRow("error then true")
        << "et" << true << 2 << QStringList{QStringLiteral("网络检查异常 (第1次): boom")};
    QTest::newRow("three errors") << "eee" << false << 3
                                  << QStringList{QStringLiteral("网络检查异常 (第1次): boom"),
                                                 QStringLiteral("网络检查异常 (第2次): boom"),
                                                 QStringLiteral("网络检查异常 (第3次): boom")};
}

void TestUpdate::retryThread()
{
    QFETCH(QString, script);
    QFETCH(bool, result);
    QFETCH(int, calls);
    QFETCH(QStringList, errors);
    setup_logging();
    // Earlier tests wrote to the same file, so the checks below look only at lines added after
    // this point.
    const int before = log_lines().size();
    // Atomic because the injected function runs on the checker's thread while the test reads the
    // count from its own.
    std::atomic<int> n{0};
    NetworkChecker checker(UpdateSettings{}, [&](const std::atomic<bool> &) {
        // Consumes one letter per attempt, so the final count is also the number of attempts made.
        const QChar c = script.at(n++);
        if (c == QLatin1Char('e'))
            throw std::runtime_error("boom");
        return c == QLatin1Char('t');
    });
    QSignalSpy spy(&checker, &NetworkChecker::network_result);
    checker.start();
    QVERIFY(spy.wait(10000));
    // The result is signalled from a thread that may still be running; it has to end before the
    // checker goes out of scope and before the log is read.
    QVERIFY(checker.wait(1000));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toBool(), result);
    QCOMPARE(n.load(), calls);
    const QStringList lines = log_lines().mid(before);
    QStringList error_lines;
    for (const QString &l : lines)
        if (l.contains(QStringLiteral(" - ERROR - ")))
            error_lines << l.section(QStringLiteral(" - ERROR - "), 1);
    QCOMPARE(error_lines, errors);
    QVERIFY(lines.last().endsWith(QStringLiteral("INFO - 网络检查完成，结果: ") +
                                  (result ? "True" : "False")));
}

// An offer needs both success and has_update to be true under the loose rule, so 1 and "yes"
// qualify. A JSON object lacking either means no update. A body that is not a JSON object is an
// error, and so is a 404 even when it carries a valid offer. An empty prefix means that the error
// text just has to be non-empty.
void TestUpdate::query_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("outcome");  // found, none, error
    QTest::addColumn<QString>("error_prefix");
    QTest::newRow("offer") << 200 << offer("false") << "found"
                           << "";
    QTest::newRow("no update") << 200 << QByteArray(R"({"success": true, "has_update": false})")
                               << "none"
                               << "";
    QTest::newRow("has_update absent") << 200 << QByteArray(R"({"success": true})") << "none"
                                       << "";
    QTest::newRow("success false")
        << 200 << QByteArray(R"({"success": false, "has_update": true})") << "none"
        << "";
    QTest::newRow("truthy values")
        << 200 << QByteArray(R"({"success": 1, "has_update": "yes"})") << "found"
        << "";
    QTest::newRow("success zero") << 200 << QByteArray(R"({"success": 0, "has_update": true})")
                                  << "none"
                                  << "";
    QTest::newRow("empty object") << 200 << QByteArray("{}") << "none"
                                  << "";
    QTest::newRow("array") << 200 << QByteArray("[1]") << "error"
                           << "";
    QTest::newRow("json text") << 200 << QByteArray("\"x\"") << "error"
                               << "";
    QTest::newRow("empty body") << 200 << QByteArray() << "error"
                                << "";
    QTest::newRow("html") << 200 << QByteArray("<html></html>") << "error"
                          << "";
    QTest::newRow("404 with offer") << 404 << offer("false") << "error"
                                    << "404 Client Error: Not Found for url: ";
    QTest::newRow("503") << 503 << QByteArray("{}") << "error"
                         << "503 Server Error: Service Unavailable for url: ";
}

void TestUpdate::query()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, outcome);
    QFETCH(QString, error_prefix);
    setup_logging();
    FakeService svc;
    // The reason phrase matters because the expected error texts quote it.
    const QByteArray reason = status == 404   ? "Not Found"
                              : status == 503 ? "Service Unavailable"
                                              : "OK";
    svc.answer("/api/check-update", {status, reason, body});
    UpdateChecker checker(QStringLiteral("12345"), CURRENT_VERSION, loopback_settings(svc));
    QSignalSpy found(&checker, &UpdateChecker::update_found);
    QSignalSpy none(&checker, &UpdateChecker::no_update);
    QSignalSpy error(&checker, &UpdateChecker::error_occurred);
    checker.start();
    QTRY_VERIFY_WITH_TIMEOUT(checker.isFinished(), 10000);
    // Handles events still queued for this thread after the worker has ended, before the signals
    // are counted.
    QCoreApplication::processEvents();
    // Whatever the reply, exactly one of the three signals is sent.
    QCOMPARE(found.count() + none.count() + error.count(), 1);
    // A failed query is not repeated: the 404 and 503 rows also expect a single request.
    QCOMPARE(svc.requests.size(), 1);
    QCOMPARE(svc.requests[0].method, QByteArray("GET"));
    QCOMPARE(svc.requests[0].target,
             QByteArray("/api/check-update?app_id=12345&current_version=Velmora+v1.6.0.2602"));
    if (outcome == QLatin1String("found")) {
        QCOMPARE(found.count(), 1);
        // The signal passes on the whole response object, not just the part describing the latest
        // version.
        QCOMPARE(found.at(0).at(0).value<QJsonObject>(), QJsonDocument::fromJson(body).object());
    } else if (outcome == QLatin1String("none")) {
        QCOMPARE(none.count(), 1);
    } else {
        QCOMPARE(error.count(), 1);
        const QString text = error.at(0).at(0).toString();
        QVERIFY(!text.isEmpty());
        // The full message is the prefix followed by the requested address with its query, so it
        // can be predicted only here, where the port is known.
        if (!error_prefix.isEmpty())
            QCOMPARE(text,
                     error_prefix + svc.base() +
                         "/api/check-update?app_id=12345&current_version=Velmora+v1.6.0.2602");
        const QString log = log_lines().join(QLatin1Char('\n'));
        // Other rows log similar errors to the same file, so the search starts from the end. The
        // details entry must then come after the matching message.
        const qsizetype at =
            log.lastIndexOf(QStringLiteral(" - ERROR - 检查更新异常: ") + text + QLatin1Char('\n'));
        QVERIFY(at >= 0);
        QVERIFY(log.indexOf(QStringLiteral(" - ERROR - 异常详情: "), at) > at);
    }
}

void TestUpdate::stopAbortsHangingQuery()
{
    setup_logging();
    FakeService svc;
    // The last value makes the fake record the request and never reply, so the query hangs until
    // it is aborted.
    svc.answer("/api/check-update", {200, "OK", {}, {}, true});
    UpdateChecker checker(QStringLiteral("12345"), CURRENT_VERSION, loopback_settings(svc));
    QSignalSpy error(&checker, &UpdateChecker::error_occurred);
    checker.start();
    // Waits until the request has reached the fake, so that stop() meets a query in progress and
    // not one yet to start.
    QTRY_COMPARE_WITH_TIMEOUT(svc.requests.size(), 1, 10000);
    checker.stop();  // waits THREAD_TIMEOUT, then aborts the request instead of killing the thread
    QVERIFY(checker.isFinished());
    QCoreApplication::processEvents();
    // An aborted query still reports its end, as a single error.
    QCOMPARE(error.count(), 1);
}

// A failed query does not keep the user out: the simple form returns true for "error" as well as
// for "no_update". The error text here ends before the address, since the port varies, and is
// compared as a prefix.
void TestUpdate::outcomes_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("result");
    QTest::addColumn<bool>("simple");
    QTest::addColumn<QString>("final_status");
    QTest::newRow("no update") << 200 << QByteArray(R"({"success": true, "has_update": false})")
                               << "no_update" << true
                               << QStringLiteral("已是最新版本，正在进入软件");
    QTest::newRow("query error") << 500 << QByteArray("{}") << "error" << true
                                 << QStringLiteral(
                                        "检查更新失败: 500 Server Error: Oops for url: ");
}

void TestUpdate::outcomes()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, result);
    QFETCH(bool, simple);
    QFETCH(QString, final_status);
    FakeService svc;
    // The reason phrase goes with both statuses, but shows up only in the message for the 500
    // reply.
    svc.answer("/api/check-update", {status, "Oops", body});
    const UpdateSettings s = loopback_settings(svc);
    QString seen_status;
    QElapsedTimer shown;
    // Watch the status line while the window is up.
    QTimer watch;
    // check_for_updates returns after its window is done, so the window can be inspected only from
    // a timer firing during the call. It is found among the top-level widgets.
    connect(&watch, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *win = qobject_cast<UpdateCheckerWindow *>(w))
                if (win->update_result && seen_status.isEmpty()) {
                    seen_status = win->status_label->text();
                    shown.start();
                    // A bar at 1 of 1 is full, in contrast to the 0 maximum it starts with, which
                    // Qt draws as a busy indicator.
                    QCOMPARE(win->progress_bar->maximum(), 1);
                    QCOMPARE(win->progress_bar->value(), 1);
                }
    });
    watch.start(5);
    const auto got = check_for_updates(s, nullptr, online);
    // Measures from the first sighting of the result to the return of the call, which is how long
    // the final message stayed up.
    const qint64 held = shown.elapsed();
    QCOMPARE(got.value_or(QStringLiteral("None")), result);
    QVERIFY2(seen_status.startsWith(final_status), qPrintable(seen_status));
    // Coarse timers may fire up to 5 % early; the bounds only tell the 2000 ms hold from the 400 ms one.
    QVERIFY2(held >= (result == QLatin1String("error") ? 1500 : 300),
             qPrintable(QString::number(held)));
    QVERIFY(log_lines().last().endsWith(QStringLiteral("INFO - 更新检查完成，结果: ") + result));
    // Runs a second full check against the same fake to see how the outcome maps to a yes or no.
    QCOMPARE(check_for_updates_simple(s, online), simple);
}

// A failed connectivity test ends the check with "network_error" after three attempts and without
// a query. Unlike a query error, it makes the simple form return false.
void TestUpdate::offlineOutcome()
{
    FakeService svc;
    const UpdateSettings s =
        loopback_settings(svc);  // resolvers closed, probes answer 404? no: fake has no answers
    int attempts = 0;
    QString status, style;
    QTimer watch;
    connect(&watch, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *win = qobject_cast<UpdateCheckerWindow *>(w))
                if (win->update_result && status.isEmpty()) {
                    status = win->status_label->text();
                    style = win->status_label->styleSheet();
                }
    });
    watch.start(5);
    // The injected function decides the verdict, so the probe addresses in the settings play no
    // part here.
    const auto got = check_for_updates(s, nullptr, [&](const std::atomic<bool> &) {
        ++attempts;
        return false;
    });
    QCOMPARE(got.value_or(QString()), QStringLiteral("network_error"));
    QCOMPARE(attempts, 3);
    QCOMPARE(status, QStringLiteral("网络连接失败，无法检查更新，即将退出软件"));
    QCOMPARE(style, QStringLiteral("color: #E74C3C; margin: 10px; font-weight: bold;"));
    QVERIFY(svc.requests.isEmpty());  // no query after a failed connectivity test
    QVERIFY(!check_for_updates_simple(s, [](const std::atomic<bool> &) { return false; }));
    bool failed = false, succeeded = false;
    // The callback form reports the same verdict through its callbacks.
    QCOMPARE(check_for_updates_with_callback(
                 s, [&](auto) { succeeded = true; },
                 [&](auto r) { failed = (r == QStringLiteral("network_error")); },
                 [](const std::atomic<bool> &) { return false; }),
             false);
    QVERIFY(failed && !succeeded);
}

// The query worker is started only after a successful connectivity test, so the offline row
// expects one worker and the online row two.
void TestUpdate::workersReleasedWhenDone_data()
{
    QTest::addColumn<bool>("online");
    QTest::addColumn<QString>("result");
    QTest::newRow("both workers ran") << true << "no_update";
    QTest::newRow("only the network check ran") << false << "network_error";
}

void TestUpdate::workersReleasedWhenDone()
{
    QFETCH(bool, online);
    QFETCH(QString, result);
    FakeService svc;
    svc.answer("/api/check-update", {200, "OK", R"({"success": true, "has_update": false})"});
    // Built directly instead of through check_for_updates, so that the window stays alive after
    // its result and the release of its workers can be seen.
    UpdateCheckerWindow window(loopback_settings(svc), nullptr,
                               [online](const std::atomic<bool> &) { return online; });
    // Every worker the window started, watched from outside.
    QList<QPointer<QThread>> seen;
    QTimer watch;
    connect(&watch, &QTimer::timeout, [&] {
        // Polled because the second worker appears later than the first; the contains test keeps
        // one worker from being listed twice.
        for (QThread *t : {static_cast<QThread *>(window.network_checker),
                           static_cast<QThread *>(window.update_checker)})
            if (t && !seen.contains(t))
                seen << t;
    });
    watch.start(1);
    QTRY_VERIFY_WITH_TIMEOUT(window.update_result.has_value(), 20000);
    QCOMPARE(*window.update_result, result);
    QCOMPARE(seen.size(), online ? 2 : 1);
    // Each is released once it has finished, while the window is still there.
    QTRY_VERIFY_WITH_TIMEOUT(
        std::all_of(seen.begin(), seen.end(), [](const auto &t) { return t.isNull(); }), 5000);
}

void TestUpdate::windowGoneWhileChecking()
{
    // The network test runs until it is cancelled: the window goes away meanwhile.
    std::atomic<bool> running{false}, cancelled{false};
    QPointer<QThread> worker;
    {
        UpdateCheckerWindow window(UpdateSettings{}, nullptr, [&](const std::atomic<bool> &cancel) {
            running = true;
            // Ends only on cancellation, so destroying the window without cancelling its worker
            // would leave this loop running.
            while (!cancel)
                QThread::msleep(1);
            cancelled = true;
            return false;
        });
        // The function must already be running when the window goes, otherwise the test would not
        // cover stopping a busy worker.
        QTRY_VERIFY_WITH_TIMEOUT(running.load(), 5000);
        worker = window.network_checker.data();
        QVERIFY(worker && worker->isRunning());
    }
    // Stopped and waited for before it was released.
    QVERIFY(cancelled.load());
    QVERIFY(worker.isNull());
}

// Closing by the title bar counts as confirming, while Escape means exit and leaves no action
// behind. With an optional update, opening the website still lets the program continue.
void TestUpdate::optionalUpdateDialog_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("result_action");
    QTest::newRow("confirm") << "confirm"
                             << "continue"
                             << "confirm";
    QTest::newRow("title bar close") << "close"
                                     << "continue"
                                     << "confirm";
    QTest::newRow("escape") << "escape"
                            << "exit"
                            << "";
    QTest::newRow("website") << "website"
                             << "continue"
                             << "website";
}

void TestUpdate::optionalUpdateDialog()
{
    QFETCH(QString, action);
    QFETCH(QString, result);
    QFETCH(QString, result_action);
    FakeService svc;
    svc.answer("/api/check-update", {200, "OK", offer("false")});
    vm_test::OpenerCapture opener;
    const QList<QUrl> &opened = opener.urls;
    UpdateDialog *seen = nullptr;
    // Set up before the check starts, because the call below does not return until the dialog has
    // been answered.
    when_dialog_shows([&](UpdateDialog *d) {
        seen = d;
        QCOMPARE(d->windowTitle(), QStringLiteral("Velmora 更新提示"));
        QCOMPARE(d->size(), QSize(500, 350));
        QCOMPARE(d->force_update_label->text(), QStringLiteral("是否强制更新: 否"));
        QVERIFY(d->force_update_label->styleSheet().contains(QStringLiteral("#27AE60")));
        QVERIFY(d->confirm_btn->isVisible());
        QCOMPARE(d->confirm_btn->size(), QSize(80, 35));
        QCOMPARE(d->website_btn->size(), QSize(100, 35));
        QCOMPARE(d->current_version_label->text(), QStringLiteral("当前版本: Velmora v1.6.0.2602"));
        QCOMPARE(d->latest_version_label->text(), QStringLiteral("最新版本: Velmora v1.7.0"));
        QCOMPARE(d->changelog_label->text(), QStringLiteral("更新说明: 修复若干问题"));
        if (action == QLatin1String("confirm"))
            d->confirm_btn->click();
        else if (action == QLatin1String("website"))
            d->website_btn->click();
        else if (action == QLatin1String("close"))
            d->close();
        else
            QTest::keyClick(d, Qt::Key_Escape);
    });
    const auto got = check_for_updates(loopback_settings(svc), nullptr, online);
    QCOMPARE(got.value_or(QString()), result);
    // Stops here if no dialog ever appeared, before the pointer is used.
    QVERIFY(seen);
    QCOMPARE(seen->result_action.value_or(QString()), result_action);
    // The website row must open exactly one address, and the other rows none.
    QCOMPARE(opened.size(), action == QLatin1String("website") ? 1 : 0);
}

// A forced update leaves no way to continue: the confirm button is hidden, and both opening the
// website and closing the dialog end in a negative outcome. Compare the optional case, where the
// same two actions let the program go on.
void TestUpdate::forcedUpdateDialog()
{
    FakeService svc;
    svc.answer("/api/check-update", {200, "OK", offer("\"false\"")});  // any non-empty text forces
    vm_test::OpenerCapture opener;
    const QList<QUrl> &opened = opener.urls;
    when_dialog_shows([&](UpdateDialog *d) {
        QCOMPARE(d->force_update_label->text(), QStringLiteral("是否强制更新: 是"));
        QVERIFY(d->force_update_label->styleSheet().contains(QStringLiteral("#FFEBEE")));
        QVERIFY(!d->confirm_btn->isVisible());
        QVERIFY(d->confirm_btn->styleSheet().contains(QStringLiteral("#27AE60")));
        QVERIFY(d->website_btn->isVisible());
        d->website_btn->click();
    });
    const UpdateSettings s = loopback_settings(svc);
    QCOMPARE(check_for_updates(s, nullptr, online).value_or(QString()), QStringLiteral("exit"));
    QCOMPARE(opened, QList<QUrl>{QUrl(s.website_url)});
    // The first handler is used up after one dialog, so the second check needs its own.
    when_dialog_shows([](UpdateDialog *d) { d->close(); });
    QVERIFY(!check_for_updates_simple(s, online));
}

void TestUpdate::incompleteOfferCountsAsError()
{
    FakeService svc;
    // The reply announces an update but lacks current_version, so the dialog cannot be filled. The
    // outcome is "error", the log names the missing key, and the simple form still returns true.
    svc.answer("/api/check-update",
               {200, "OK",
                R"({"success": true, "has_update": true, "latest_version": {"version": "2"}})"});
    const UpdateSettings s = loopback_settings(svc);
    QCOMPARE(check_for_updates(s, nullptr, online).value_or(QString()), QStringLiteral("error"));
    QVERIFY(log_lines().join('\n').contains(QStringLiteral("current_version")));
    QVERIFY(check_for_updates_simple(s, online));
}

void TestUpdate::websiteFailureKeepsDialogOpen()
{
    setup_logging();
    vm_test::MessageBoxCapture capture;
    const QList<vm::dialogs::MessageRequest> &boxes = capture.boxes;
    // Stands in for a desktop without a working browser, by throwing in place of opening the
    // address.
    vm::desktop::set_opener([](const QUrl &) -> bool { throw std::runtime_error("no browser"); });
    // The dialog is created and shown directly, without a check and without blocking, so the test
    // can click and inspect it step by step.
    UpdateDialog d(QJsonDocument::fromJson(offer("false")).object(),
                   QStringLiteral("https://velmora.invalid/"));
    d.show();
    d.website_btn->click();
    QVERIFY(d.isVisible());
    // A failed attempt must not count as the user's choice; the dialog stays usable and the error
    // goes to one message box and the log.
    QVERIFY(!d.result_action);
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].title, QStringLiteral("错误"));
    QCOMPARE(boxes[0].text, QStringLiteral("无法打开官网: no browser"));
    QVERIFY(log_lines().last().endsWith(QStringLiteral("ERROR - 打开官网失败: no browser")));
    // After the failure, closing still works as in the ordinary case and counts as confirming.
    d.close();
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(d.result_action.value_or(QString()), QStringLiteral("confirm"));
    // The opener is set through a free function and not on the dialog, so the throwing one is
    // removed before later tests run.
    vm::desktop::set_opener({});
}

void TestUpdate::windowPlacementAndLook()
{
    FakeService svc;
    UpdateCheckerWindow w(loopback_settings(svc), nullptr, online);
    const QRect g = QGuiApplication::primaryScreen()->geometry();
    // Rounds down for negative values too, which plain integer division does not: -5 gives -3
    // instead of -2. This matters on a screen smaller than the window. A 1920 by 1080 screen gives
    // the position 810, 440.
    auto floor_div = [](int a) { return int(std::floor(a / 2.0)); };
    QCOMPARE(w.pos(), QPoint(floor_div(g.width() - 300), floor_div(g.height() - 200)));
    QCOMPARE(w.size(), QSize(300, 200));
    QCOMPARE(w.windowTitle(), QStringLiteral("Velmora 更新检查器"));
    // No events have been processed since construction, so the first status text and the busy bar
    // are still in place.
    QCOMPARE(w.status_label->text(), QStringLiteral("正在检查网络连接..."));
    QCOMPARE(w.progress_bar->maximum(), 0);
    QVERIFY(w.windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(!w.update_result);
    // Closing the window before an outcome leaves no result, and the workers are waited for.
}

// Default settings name no service, so the check must return true at once. The injected function
// would report a failure, which makes a stray call visible both in the result and in the counter.
void TestUpdate::unconfiguredBuildSkipsCheck()
{
    const int before = QApplication::topLevelWidgets().size();
    UpdateSettings none;
    int probes = 0;
    QVERIFY(check_for_updates_simple(none, [&](const std::atomic<bool> &) {
        ++probes;
        return false;
    }));
    QCOMPARE(probes, 0);
    // An unchanged number of top-level widgets shows that no window was left behind.
    QCOMPARE(QApplication::topLevelWidgets().size(), before);
    QVERIFY(!compiled_settings().configured());  // the project's default build asks no service
}

void TestUpdate::logLineFormat()
{
    setup_logging();
    setup_logging();  // a second set-up must not double the lines
    // The line break belongs to the message: the file holds one timestamp and level, followed by
    // both parts unchanged.
    logger().info(QStringLiteral("一\n二"));
    QFile f(QStringLiteral("Log/update.log"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString all = QString::fromUtf8(f.readAll());
    // Anchored at the end of the file because earlier tests have already logged to it.
    QVERIFY(QRegularExpression(
                QStringLiteral("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d - INFO - 一\n二\n$"))
                .match(all)
                .hasMatch());
    QCOMPARE(all.count(QStringLiteral("INFO - 一")), 1);
    // Update messages must not create this second log file.
    QVERIFY(!QFile::exists(QStringLiteral("Log/kwmain.log")));
}

// Provides a main function with the application object that the widgets need. The moc include
// follows because the test class is declared in this source file and not in a header.
QTEST_MAIN(TestUpdate)
#include "test_update.moc"
