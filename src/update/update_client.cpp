/*
 * Runs the start-up check as a chain of steps on the GUI thread: one worker thread tests the
 * network, a second one queries the service, and the outcome becomes a short result string that
 * the entry points map to "go on" or "stop". Steps follow each other through queued signals and
 * single-shot timers, and an exception inside a step becomes the result "error". The window's
 * update_result carries the outcome out; check_for_updates reads it once the window is no longer
 * visible and its local event loop has ended. Logging must be set up before the first window, and
 * both workers must have ended before their objects are deleted.
 */
#include "update/update_client.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <mutex>

#include "update/client_api.h"
#include "widgets/resources_manager.h"
#include "widgets/seams.h"
#include "core/guard.h"
#include "core/textnum.h"
#include "core/worker.h"

namespace vm::update {

using vm::log::Logger;

namespace {

// Tells a failed log set-up apart from other failures. It derives from std::runtime_error, so a
// handler for it must stand before the one for std::exception, as in check_for_updates_simple.
class ModuleLoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

QString what_text(const std::exception &e) { return QString::fromUtf8(e.what()); }

// Plain text of a reply value shown after a label prefix.
QString json_text(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QJsonValue::Null:
        return QStringLiteral("None");
    case QJsonValue::Double: {
        const double d = v.toDouble();
        // Whole numbers are shown without a decimal part: 3.0 takes this branch as 3, while 2.5
        // goes to float_text. The 9e15 bound stays below 2^53 (about 9.007e15), up to which a
        // double holds every integer exactly, and it keeps the cast within long long.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9e15)
            return vm::int_text((long long)d);
        return vm::float_text(d);
    }
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    // Reached for an undefined value. The dialog fetches its members through required(), which
    // throws on an absent one before it could get here.
    default:
        return QString();
    }
}

// A member the dialog needs; missing ones fail the dialog like a key lookup would.
QJsonValue required(const QJsonObject &o, const char *key)
{
    // Searching by iterator keeps "absent" apart from "present but null": a null member is
    // returned, and json_text shows it as None. Only absence throws; while the dialog is being
    // built that ends in the boundary of show_update_dialog and gives the result "error".
    const auto it = o.constFind(QLatin1String(key));
    if (it == o.constEnd())
        throw std::runtime_error(std::string("更新信息缺少字段 '") + key + "'");
    return *it;
}

QJsonObject required_object(const QJsonObject &o, const char *key)
{
    // An absent member throws in required(), one of another type (null and arrays included) throws
    // below, so the caller can rely on having an object.
    const QJsonValue v = required(o, key);
    if (!v.isObject())
        throw std::runtime_error(std::string("更新信息字段 '") + key + "' 不是对象");
    return v.toObject();
}

QString font_family_rule(const char *selector)
{
    // Both values go in with a single arg() call, so a family name that itself contains %1 is not
    // substituted a second time.
    return QStringLiteral("%1 {\n    background-color: white;\n    font-family: \"%2\";\n}")
        .arg(QLatin1String(selector), update_font_family());
}

QFont make_font(int points, bool bold = false)
{
    QFont f(update_font_family());
    f.setPointSize(points);
    if (bold)
        f.setWeight(QFont::Bold);
    return f;
}

}  // namespace

// --- module set-up --------------------------------------------------------------

Logger &setup_logging()
{
    // The folder is relative to the working directory and must exist before the log file in it is
    // opened.
    if (!QFileInfo::exists(QStringLiteral("Log")) && !QDir().mkdir(QStringLiteral("Log")))
        throw ModuleLoadError("无法创建日志文件夹 Log");
    const QString path = QDir::toNativeSeparators(QStringLiteral("Log/update.log"));
    Logger &l = Logger::get(QStringLiteral("update_client"));
    l.set_level(vm::log::Level::Info);
    // Clearing first keeps a repeated set-up from writing each line twice through a second pair of
    // handlers.
    l.clear_handlers();
    const QString format = QStringLiteral("%(asctime)s - %(levelname)s - %(message)s");
    const QString datefmt = QStringLiteral("%Y-%m-%d %H:%M:%S");
    auto file = vm::log::FileHandler::open(path, format, datefmt);
    // The logger has no handlers at this point, so a failure here cannot be reported through it;
    // the exception carries the path to the caller instead.
    if (!file)
        throw ModuleLoadError("无法打开日志文件 " + path.toStdString());
    l.add_handler(file);
    l.add_handler(std::make_shared<vm::log::ConsoleHandler>(format, datefmt));
    l.set_propagate(false);
    return l;
}

Logger &logger() { return Logger::get(QStringLiteral("update_client")); }

QString update_font_family()
{
    // The program's bold family, as start-up made it the application font.
    const QString family = vm::FontManager::get_font_family(QStringLiteral("b"));
    return family.isEmpty() ? QApplication::font().family() : family;
}

bool truthy(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::Bool:
        return v.toBool();
    case QJsonValue::Double:
        return v.toDouble() != 0.0;
    case QJsonValue::String:
        // Text counts by length alone, so "0" and "false" are true.
        return !v.toString().isEmpty();
    case QJsonValue::Array:
        return !v.toArray().isEmpty();
    case QJsonValue::Object:
        return !v.toObject().isEmpty();
    default:
        return false;  // null, undefined (absent)
    }
}

bool is_forced(const QJsonObject &update_info)
{
    // Does not throw on odd replies: toObject() turns anything that is not an object into an empty
    // one, whose members are undefined and therefore false. The dialog checks the same member
    // strictly with required_object.
    return truthy(update_info.value(QStringLiteral("latest_version"))
                      .toObject()
                      .value(QStringLiteral("force_update")));
}

QString form_urlencode(const QList<QPair<QString, QString>> &pairs)
{
    // Encodes the UTF-8 bytes, not the characters: "中" is E4 B8 AD and becomes %E4%B8%AD. In "%%1"
    // the first percent sign is literal and %1 takes two hex digits padded with 0, so a newline
    // gives %0A. Names and values both pass through here, which keeps a '&' or '=' inside them
    // from splitting a pair.
    auto enc = [](const QString &s) {
        QString out;
        for (const char c : s.toUtf8()) {
            // char may be signed; without this cast a byte above 0x7F would be negative and turn
            // into a huge number when widened to uint.
            const uchar u = uchar(c);
            if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
                u == '-' || u == '.' || u == '_' || u == '~')
                out += QLatin1Char(char(u));
            else if (u == ' ')
                out += QLatin1Char('+');
            else
                out += QStringLiteral("%%1").arg(uint(u), 2, 16, QLatin1Char('0')).toUpper();
        }
        return out;
    };
    QStringList parts;
    for (const auto &p : pairs)
        parts << enc(p.first) + QLatin1Char('=') + enc(p.second);
    return parts.join(QLatin1Char('&'));
}

void center_on_primary_screen(QWidget *w)
{
    // Without an application object there is no screen to ask. Positioning is optional: other
    // failures below are logged and the window stays where it is.
    if (!QGuiApplication::instance())
        return;
    vm::guarded(
        [w] {
            QScreen *screen = QGuiApplication::primaryScreen();
            if (!screen)
                throw std::runtime_error("没有主屏幕");
            const QRect g = screen->geometry();
            // Rounds down for negative numbers too, which happens when the window is larger than
            // the screen: -21 / 2 gives -11 here, where integer division would give -10. The usual
            // case is a 500x350 window on 1920x1080, placed at (710, 365).
            auto floor_div = [](int a, int b) { return int(std::floor(double(a) / b)); };
            w->move(floor_div(g.width() - w->width(), 2), floor_div(g.height() - w->height(), 2));
        },
        [](const QString &why) { logger().error(QStringLiteral("设置窗口位置失败: ") + why); });
}

// --- connectivity thread --------------------------------------------------------

NetworkChecker::NetworkChecker(UpdateSettings settings, Test test)
    : m_settings(std::move(settings)), m_test(std::move(test))
{
    // An empty Test selects the real connectivity check. The lambda holds its own copy of the
    // settings and so does not depend on this object.
    if (!m_test) {
        const UpdateSettings s = m_settings;
        m_test = [s](const std::atomic<bool> &cancel) { return check_network(s, 3.0, &cancel); };
    }
}

NetworkChecker::~NetworkChecker()
{
    // Destroying a running QThread is fatal, and run() still uses m_test and m_cancel, so the
    // thread must have ended before the members go.
    cancel();
    wait();
}

void NetworkChecker::cancel() { m_cancel = true; }

void NetworkChecker::run()
{
    bool network_ok = false;
    // The receiver waits for exactly one emission; nothing may skip it.
    vm::guarded(
        [&] {
            // Up to three attempts with a pause after the first and the second. The inner guard
            // makes an exception count as one failed attempt, so the next attempt still takes
            // place. A cancel() before the first attempt skips the loop and leaves the result
            // false.
            for (int attempt = 0; attempt < 3 && !m_cancel; ++attempt) {
                vm::guarded([&] { network_ok = m_test(m_cancel); },
                            [attempt](const QString &why) {
                                logger().error(
                                    QStringLiteral("网络检查异常 (第%1次): ").arg(attempt + 1) +
                                    why);
                            });
                if (network_ok)
                    break;
                if (attempt < 2) {
                    // One second between attempts, cut short by cancel().
                    QDeadlineTimer pause(1000);
                    // Sleeping in 10 ms slices lets cancel() take effect almost at once, so that a
                    // waiting destructor is not held up for the full second.
                    while (!pause.hasExpired() && !m_cancel)
                        QThread::msleep(10);
                }
            }
            logger().info(QStringLiteral("网络检查完成，结果: ") +
                          (network_ok ? QStringLiteral("True") : QStringLiteral("False")));
        },
        [](const QString &) {});
    // Stands outside the guard so that it is reached after a failure as well. It is emitted on the
    // worker thread, and the window receives it as a queued call on the GUI thread.
    emit network_result(network_ok);
}

// --- query thread ---------------------------------------------------------------

UpdateChecker::UpdateChecker(QString app_id_, QString current_version_, UpdateSettings settings)
    : app_id(std::move(app_id_)), current_version(std::move(current_version_)),
      m_settings(std::move(settings))
{}

UpdateChecker::~UpdateChecker()
{
    if (isRunning()) {
        // The flag is set before the signal because run() connects the signal first and tests the
        // flag second; in that order a request to abort is seen whichever side is faster.
        m_abort = true;
        emit abort_requested();
        wait();
    }
}

void UpdateChecker::stop()
{
    // Must be called from another thread, since a thread cannot wait for itself. The window calls
    // it once an outcome has arrived; run() then has little left to do but return, and the first
    // wait normally suffices.
    quit();
    if (wait(THREAD_TIMEOUT))
        return;
    // Still in the request: abort it instead of killing the thread, then wait for the end.
    m_abort = true;
    emit abort_requested();
    wait();
}

void UpdateChecker::run()
{
    // update_check_url must have no query part of its own, because the '?' is added here. The
    // version "Velmora v1.6.0.2602" is sent as Velmora+v1.6.0.2602.
    const QString url = m_settings.update_check_url + QLatin1Char('?') +
                        form_urlencode({{QStringLiteral("app_id"), app_id},
                                        {QStringLiteral("current_version"), current_version}});
    // Lives outside the guarded step so that the failure handler can log it. It stays empty when
    // the failure comes before the request has ended.
    QString detail;
    vm::guarded(
        [&] {
            // The manager is created inside run() so that it and its reply belong to the query
            // thread, where the loop below delivers their events.
            QNetworkAccessManager nam;
            // The query is already percent-encoded; parsing it as encoded text keeps its %
            // sequences from being encoded again.
            QNetworkRequest req{QUrl::fromEncoded(url.toUtf8(), QUrl::StrictMode)};
            req.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::NoLessSafeRedirectPolicy);
            req.setTransferTimeout(30000);
            req.setSslConfiguration(ssl_configuration(m_settings));
            QNetworkReply *reply = nam.get(req);
            QEventLoop loop;
            connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            // The signal is emitted on another thread, while a reply may only be used on its own.
            // The queued connection makes abort() run here, inside the local loop.
            connect(this, &UpdateChecker::abort_requested, reply, &QNetworkReply::abort,
                    Qt::QueuedConnection);
            // Catches an abort requested before the connection above existed. A later one arrives
            // through the signal.
            if (m_abort)
                reply->abort();
            // abort() finishes the reply at once, so entering the loop after it would wait for a
            // signal that has already been sent.
            if (!reply->isFinished())
                loop.exec();
            // Releases the reply on every way out, including the throws below. Locals are
            // destroyed in reverse order, so this happens while the manager, the reply's parent,
            // still exists.
            std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> guard(
                reply, [](QNetworkReply *r) { r->deleteLater(); });

            const QVariant status_v = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            // 0 stands for "no HTTP answer", as after a failed lookup, a failed handshake or a
            // timeout; the log then shows 无 for the status.
            const int status = status_v.isValid() ? status_v.toInt() : 0;
            const QString final_url = reply->url().toString(QUrl::FullyEncoded);
            detail = QStringLiteral("请求: %1\n状态码: %2\n网络错误码: %3")
                         .arg(final_url, status ? vm::int_text(status) : QStringLiteral("无"),
                              vm::int_text(int(reply->error())));
            // Tested before reply->error() because Qt reports such statuses as network errors too.
            // This way the text names the status, for example "404 Client Error: Not Found for
            // url: ...".
            if (status >= 400 && status <= 599) {
                const QString reason =
                    reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
                throw std::runtime_error((vm::int_text(status) +
                                          (status < 500 ? QStringLiteral(" Client Error: ")
                                                        : QStringLiteral(" Server Error: ")) +
                                          reason + QStringLiteral(" for url: ") + final_url)
                                             .toStdString());
            }
            if (reply->error() != QNetworkReply::NoError) {
                // Our own abort and a transfer timeout can both show up as OperationCanceledError.
                // The flag is therefore tested first, and what remains of that code is reported as
                // the 30-second timeout set above.
                if (m_abort)
                    throw std::runtime_error("更新查询已取消");
                if (reply->error() == QNetworkReply::OperationCanceledError ||
                    reply->error() == QNetworkReply::TimeoutError)
                    throw std::runtime_error(("请求超时 (30 秒): " + final_url).toStdString());
                throw std::runtime_error(reply->errorString().toStdString());
            }
            const QByteArray body = reply->readAll();
            QJsonParseError perr;
            const QJsonDocument doc = QJsonDocument::fromJson(body, &perr);
            if (perr.error != QJsonParseError::NoError)
                throw std::runtime_error(("回复不是有效的 JSON: " + perr.errorString() + " (位置 " +
                                          vm::int_text(perr.offset) + ")")
                                             .toStdString());
            if (!doc.isObject())
                throw std::runtime_error("回复不是 JSON 对象");
            const QJsonObject data = doc.object();
            // Both members must be true for an offer. A valid object with success false counts as
            // "no update", not as an error.
            if (truthy(data.value(QStringLiteral("success"))) &&
                truthy(data.value(QStringLiteral("has_update"))))
                emit update_found(data);
            else
                emit no_update();
        },
        [&](const QString &text) {
            // The window leaves its busy state only through one of the three outcome signals, so a
            // failure has to emit one as well. The user sees the short text; the request details
            // go to the log alone.
            logger().error(QStringLiteral("检查更新异常: ") + text);
            logger().error(QStringLiteral("异常详情: ") +
                           QStringLiteral("UpdateChecker.run 失败: ") + text +
                           (detail.isEmpty() ? QString() : QLatin1Char('\n') + detail));
            emit error_occurred(text);
        },
        [this] {
            logger().error(QStringLiteral("检查更新异常: 未知错误"));
            emit error_occurred(QStringLiteral("未知错误"));
        });
}

// --- update dialog --------------------------------------------------------------

UpdateDialog::UpdateDialog(const QJsonObject &info, QString website_url, QWidget *parent)
    : QDialog(parent), update_info(info), m_website_url(std::move(website_url))
{
    init_ui();
}

void UpdateDialog::init_ui()
{
    setWindowTitle(QStringLiteral("Velmora 更新提示"));
    // The size has to be fixed before centring, which computes the position from it. The widgets
    // must exist before layout and styles, which use their pointers.
    setFixedSize(500, 350);
    setWindowFlags(Qt::WindowStaysOnTopHint | Qt::Dialog);
    center_on_primary_screen(this);
    create_widgets();
    setup_layout();
    apply_styles();
    // The window keeps a plain pointer to this dialog, which would dangle if closing deleted it.
    // As a child, the dialog is freed together with the window.
    setAttribute(Qt::WA_DeleteOnClose, false);
}

void UpdateDialog::create_widgets()
{
    // Each label gets its parent at once. If a later required() throws out of the constructor, the
    // QDialog base is destroyed and takes the labels made so far with it.
    auto label = [this](const QString &text, int points, bool bold = false) {
        auto *l = new QLabel(text, this);
        l->setFont(make_font(points, bold));
        l->setAlignment(Qt::AlignCenter);
        return l;
    };
    title_label = label(QStringLiteral("检查到有可用更新"), 16, true);
    current_version_label = label(
        QStringLiteral("当前版本: ") + json_text(required(update_info, "current_version")), 10);
    const QJsonObject latest = required_object(update_info, "latest_version");
    latest_version_label =
        label(QStringLiteral("最新版本: ") + json_text(required(latest, "version")), 10);
    const bool forced = is_forced(update_info);
    force_update_label = label(QStringLiteral("是否强制更新: ") +
                                   (forced ? QStringLiteral("是") : QStringLiteral("否")),
                               11);
    changelog_label =
        label(QStringLiteral("更新说明: ") + json_text(required(latest, "changelog")), 10);
    tip_label = label(QStringLiteral("请先卸载旧版本再前往官网下载最新版！"), 11);

    confirm_btn = new QPushButton(QStringLiteral("确认"), this);
    website_btn = new QPushButton(QStringLiteral("前往官网"), this);
    confirm_btn->setFont(make_font(10));
    website_btn->setFont(make_font(10));
    confirm_btn->setFixedSize(80, 35);
    website_btn->setFixedSize(100, 35);
    connect(confirm_btn, &QPushButton::clicked, this, [this] { on_confirm(); });
    connect(website_btn, &QPushButton::clicked, this, [this] { on_website(); });
    // A forced update leaves only the website button and closing the dialog, and both lead to
    // "exit". The hidden button still exists because apply_styles uses it.
    if (forced)
        confirm_btn->hide();
}

void UpdateDialog::setup_layout()
{
    auto *layout = new QVBoxLayout;
    for (QLabel *l : {title_label, current_version_label, latest_version_label, force_update_label,
                      changelog_label, tip_label})
        layout->addWidget(l);
    auto *button_layout = new QHBoxLayout;
    button_layout->addStretch();
    // Has to follow the same test as create_widgets, which hides the button when the update is
    // forced.
    if (!is_forced(update_info))
        button_layout->addWidget(confirm_btn);
    button_layout->addWidget(website_btn);
    button_layout->addStretch();
    layout->addLayout(button_layout);
    setLayout(layout);
}

void UpdateDialog::apply_styles()
{
    title_label->setStyleSheet(QStringLiteral("color: #2E86AB; margin: 20px;"));
    current_version_label->setStyleSheet(QStringLiteral("color: #666; margin: 5px;"));
    latest_version_label->setStyleSheet(QStringLiteral("color: #666; margin: 5px;"));
    if (is_forced(update_info))
        force_update_label->setStyleSheet(QStringLiteral(
            "color: #E74C3C; margin: 5px; font-weight: bold; background-color: #FFEBEE; padding: 8px; border-radius: 5px;"));
    else
        force_update_label->setStyleSheet(QStringLiteral(
            "color: #27AE60; margin: 5px; font-weight: bold; background-color: #E8F5E8; padding: 8px; border-radius: 5px;"));
    changelog_label->setStyleSheet(QStringLiteral("color: #666; margin: 5px;"));
    tip_label->setStyleSheet(QStringLiteral("color: #E74C3C; margin: 15px; font-weight: bold;"));
    const std::pair<QPushButton *, std::pair<const char *, const char *>> button_styles[] = {
        {confirm_btn, {"#27AE60", "#229954"}},
        {website_btn, {"#3498DB", "#2980B9"}},
    };
    for (const auto &[button, colours] : button_styles)
        button->setStyleSheet(
            QStringLiteral("QPushButton {\n    background-color: %1;\n    color: white;\n"
                           "    border: none;\n    border-radius: 5px;\n    font-weight: bold;\n}\n"
                           "QPushButton:hover {\n    background-color: %2;\n}")
                .arg(QLatin1String(colours.first), QLatin1String(colours.second)));
    setStyleSheet(font_family_rule("QDialog"));
}

void UpdateDialog::on_confirm()
{
    vm::guarded(
        [this] {
            // result_action records which way the dialog was left. The window does not read it: it
            // decides by the dialog code and is_forced alone.
            result_action = QStringLiteral("confirm");
            accept();
        },
        [](const QString &why) { logger().error(QStringLiteral("更新检查过程出错: ") + why); });
}

void UpdateDialog::on_website()
{
    vm::guarded(
        [this] {
            // Opening comes first, so that a failure leaves the dialog on screen with no action
            // recorded and the user can choose again. After success an optional update still gives
            // "continue".
            vm::desktop::open_url(QUrl(m_website_url));
            result_action = QStringLiteral("website");
            accept();
        },
        [this](const QString &why) {
            logger().error(QStringLiteral("打开官网失败: ") + why);
            vm::dialogs::warning(this, QStringLiteral("错误"),
                                 QStringLiteral("无法打开官网: ") + why);
        });
}

void UpdateDialog::closeEvent(QCloseEvent *event)
{
    // Closing by the title bar counts as confirming, but does not replace a choice already
    // recorded. The default handling would reject, and the window turns a rejected dialog into
    // "exit" even for an optional update.
    if (!result_action)
        result_action = QStringLiteral("confirm");
    accept();
    event->accept();
}

// --- checker window -------------------------------------------------------------

UpdateCheckerWindow::UpdateCheckerWindow(UpdateSettings settings, QWidget *parent,
                                         NetworkChecker::Test network_test)
    : QWidget(parent), m_settings(std::move(settings)), m_network_test(std::move(network_test))
{
    init_ui();
    start_update_check();
}

UpdateCheckerWindow::~UpdateCheckerWindow() { shutdown_threads(); }

void UpdateCheckerWindow::shutdown_threads()
{
    // Both pointers are QPointers and become null once a finished worker has been released or
    // deleted here. That makes a second call harmless, as when check_for_updates calls this and
    // the destructor follows.
    if (network_checker) {
        network_checker->cancel();
        network_checker->wait();
        delete network_checker.data();
    }
    if (update_checker) {
        // stop() is needed only for a running query; the wait below then returns at once and
        // guarantees that the thread has ended before the delete.
        if (update_checker->isRunning())
            update_checker->stop();
        update_checker->wait();
        delete update_checker.data();
    }
}

void UpdateCheckerWindow::init_ui()
{
    setWindowTitle(QStringLiteral("Velmora 更新检查器"));
    setFixedSize(300, 200);
    setWindowFlags(Qt::WindowStaysOnTopHint | Qt::Window | Qt::WindowTitleHint);
    center_on_primary_screen(this);
    create_widgets();
    setup_layout();
    apply_styles();
}

void UpdateCheckerWindow::create_widgets()
{
    title_label = new QLabel(QStringLiteral("Velmora 更新检查"));
    title_label->setFont(make_font(12, true));
    title_label->setAlignment(Qt::AlignCenter);
    status_label = new QLabel(QStringLiteral("正在检查更新..."));
    status_label->setFont(make_font(10));
    status_label->setAlignment(Qt::AlignCenter);
    progress_bar = new QProgressBar;
    // An equal minimum and maximum of 0 makes the bar show a busy animation. The outcome steps set
    // the range 0 to 1 and the value 1, which gives a full, still bar.
    progress_bar->setRange(0, 0);
}

void UpdateCheckerWindow::setup_layout()
{
    auto *layout = new QVBoxLayout;
    layout->addWidget(title_label);
    layout->addWidget(status_label);
    layout->addWidget(progress_bar);
    // The widgets were created without a parent; setting the layout makes the window their owner.
    setLayout(layout);
}

void UpdateCheckerWindow::apply_styles()
{
    title_label->setStyleSheet(QStringLiteral("color: #2E86AB; margin: 20px;"));
    status_label->setStyleSheet(QStringLiteral("color: #666; margin: 10px;"));
    progress_bar->setStyleSheet(QStringLiteral(
        "QProgressBar {\n    border: 2px solid #E0E0E0;\n    border-radius: 5px;\n    text-align: center;\n    margin: 20px;\n}\n"
        "QProgressBar::chunk {\n    background-color: #3498DB;\n    border-radius: 3px;\n}"));
    setStyleSheet(font_family_rule("QWidget"));
}

template <class F> void UpdateCheckerWindow::in_boundary(F &&step)
{
    // The steps run from timers and queued signals, and exceptions must not travel through Qt's
    // event loop, so each is stopped here. The result "error" replaces whatever the failed step
    // had already set.
    vm::guarded(std::forward<F>(step), [this](const QString &why) {
        // A step that fails ends the check like a failed query: start-up goes on.
        logger().error(QStringLiteral("显示错误信息: ") + why);
        update_result = QStringLiteral("error");
        close();
    });
}

void UpdateCheckerWindow::start_update_check()
{
    status_label->setText(QStringLiteral("正在检查网络连接..."));
    progress_bar->setRange(0, 0);
    // Nothing runs until an event loop does, so the constructor returns first and
    // check_for_updates can show the window. With this as context, the timer is dropped if the
    // window is destroyed.
    QTimer::singleShot(50, this, [this] { start_network_check(); });
}

void UpdateCheckerWindow::start_network_check()
{
    in_boundary([this] {
        network_checker = new NetworkChecker(m_settings, m_network_test);
        // Connected before the thread starts, because the result is emitted only once.
        connect(network_checker, &NetworkChecker::network_result, this,
                [this](bool ok) { on_network_check_complete(ok); });
        vm::jobs::start(network_checker);  // released once finished
    });
}

void UpdateCheckerWindow::on_network_check_complete(bool network_ok)
{
    in_boundary([this, network_ok] {
        if (network_ok) {
            status_label->setText(QStringLiteral("网络连接正常，正在检查更新..."));
            // The delay returns control to the event loop, which can paint the new text before the
            // next step.
            QTimer::singleShot(100, this, [this] { start_actual_update_check(); });
            return;
        }
        status_label->setText(QStringLiteral("网络连接失败，无法检查更新，即将退出软件"));
        status_label->setStyleSheet(
            QStringLiteral("color: #E74C3C; margin: 10px; font-weight: bold;"));
        progress_bar->setRange(0, 1);
        progress_bar->setValue(1);
        // Set before the two-second display of the message, so closing the window early gives the
        // same result.
        update_result = QStringLiteral("network_error");
        QTimer::singleShot(2000, this, &QWidget::close);
    });
}

void UpdateCheckerWindow::start_actual_update_check()
{
    in_boundary([this] {
        status_label->setText(QStringLiteral("正在检查更新..."));
        update_checker = new UpdateChecker(m_settings.app_id, CURRENT_VERSION, m_settings);
        connect(update_checker, &UpdateChecker::update_found, this,
                [this](const QJsonObject &info) { show_update_dialog(info); });
        connect(update_checker, &UpdateChecker::no_update, this, [this] { show_no_update(); });
        connect(update_checker, &UpdateChecker::error_occurred, this,
                [this](const QString &m) { show_error(m); });
        vm::jobs::start(update_checker);  // released once finished
    });
}

void UpdateCheckerWindow::stop_update_checker()
{
    // The outcome signal is sent from inside run(), so the thread may still be finishing when its
    // receiver runs.
    if (update_checker && update_checker->isRunning())
        update_checker->stop();
}

void UpdateCheckerWindow::show_update_dialog(const QJsonObject &update_info)
{
    // An offer the dialog cannot show (the reply lacks a field) fails here like any step.
    in_boundary([&] {
        stop_update_checker();
        // Hiding makes HideWatcher quit the loop in check_for_updates, but that loop cannot return
        // while the dialog's nested loop sits on top of it. It returns after this step has ended,
        // when update_result is set.
        hide();
        update_dialog = new UpdateDialog(update_info, m_settings.website_url, this);
        update_dialog->setWindowModality(Qt::ApplicationModal);
        const int r = update_dialog->exec();
        // An accepted dialog continues start-up unless the update is forced. Escape rejects the
        // dialog and gives "exit" in both cases.
        if (r == QDialog::Accepted)
            update_result =
                is_forced(update_info) ? QStringLiteral("exit") : QStringLiteral("continue");
        else
            update_result = QStringLiteral("exit");
        close();
    });
}

void UpdateCheckerWindow::show_no_update()
{
    in_boundary([this] {
        stop_update_checker();
        status_label->setText(QStringLiteral("已是最新版本，正在进入软件"));
        progress_bar->setRange(0, 1);
        progress_bar->setValue(1);
        update_result = QStringLiteral("no_update");
        QTimer::singleShot(400, this, &QWidget::close);
    });
}

void UpdateCheckerWindow::show_error(const QString &error_msg)
{
    in_boundary([&] {
        logger().error(QStringLiteral("显示错误信息: ") + error_msg);
        stop_update_checker();
        status_label->setText(QStringLiteral("检查更新失败: ") + error_msg);
        progress_bar->setRange(0, 1);
        progress_bar->setValue(1);
        // The reason is shown for two seconds, yet check_for_updates_simple lets the program start
        // on this result.
        update_result = QStringLiteral("error");
        QTimer::singleShot(2000, this, &QWidget::close);
    });
}

// --- entry points ---------------------------------------------------------------

namespace {

// Quits a local loop when the watched window is hidden or closed.
class HideWatcher : public QObject {
public:
    HideWatcher(QWidget *w, QEventLoop *loop) : m_loop(loop) { w->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *e) override
    {
        // The filter sees a Close event before the window has handled it, while the window is
        // still visible. Quitting through a zero timer waits until that handling is over;
        // returning false below lets it take place.
        if (e->type() == QEvent::Hide || e->type() == QEvent::Close)
            QTimer::singleShot(0, m_loop, &QEventLoop::quit);
        return false;
    }

private:
    QEventLoop *m_loop;
};

void ensure_module_loaded()
{
    static std::once_flag once;
    static std::string failure;
    std::call_once(once, [] {
        // An exception leaving call_once would keep the flag unset and repeat the set-up on the
        // next call. Storing the text instead makes the failure lasting: later calls throw the
        // same message again.
        try {
            setup_logging();
        } catch (const std::exception &e) {
            failure = e.what();
        }
    });
    if (!failure.empty())
        throw ModuleLoadError(failure);
}

}  // namespace

std::optional<QString> check_for_updates(const UpdateSettings &settings, QWidget *parent,
                                         NetworkChecker::Test network_test)
{
    ensure_module_loaded();
    auto *window = new UpdateCheckerWindow(settings, parent, std::move(network_test));
    window->show();
    {
        QEventLoop loop;
        HideWatcher watcher(window, &loop);
        // A Close event can be ignored by the window, so the loop may quit while the window is
        // still visible; it is then entered again.
        while (window->isVisible())
            loop.exec();
    }
    // Copied before the window is released. The workers are ended next, so the later destruction
    // finds none left to wait for.
    const std::optional<QString> result = window->update_result;
    logger().info(QStringLiteral("更新检查完成，结果: ") + result.value_or(QStringLiteral("None")));
    window->shutdown_threads();
    window->deleteLater();
    return result;
}

bool check_for_updates_simple(const UpdateSettings &settings, NetworkChecker::Test network_test)
{
    if (!settings.configured())
        return true;  // no service in this build: nothing to ask, nothing sent
    try {
        const auto result = check_for_updates(settings, nullptr, std::move(network_test));
        // No result means the window went away before an outcome, and here that stops start-up.
        if (!result)
            return false;
        // "network_error" and "exit" are the results that stop the program. A failed query does
        // not: "error" lets it start.
        return *result == QLatin1String("no_update") || *result == QLatin1String("continue") ||
               *result == QLatin1String("error");
    } catch (const ModuleLoadError &e) {
        // Without its own log the failure goes to the main log.
        Logger::get(QStringLiteral("module"))
            .error(QStringLiteral("无法导入更新模块: ") + what_text(e));
    } catch (const std::exception &e) {
        logger().error(QStringLiteral("更新检查过程出错: ") + what_text(e));
    } catch (...) {
        logger().error(QStringLiteral("更新检查过程出错: 未知错误"));
    }
    // Reached after an exception only: a check that breaks down does not keep the program from
    // starting.
    return true;
}

bool check_for_updates_with_callback(const UpdateSettings &settings,
                                     ResultCallback success_callback,
                                     ResultCallback failure_callback,
                                     NetworkChecker::Test network_test)
{
    try {
        const auto result = check_for_updates(settings, nullptr, std::move(network_test));
        // Differs from check_for_updates_simple in one case: without a result the check counts as
        // passed, and success_callback receives an empty optional.
        const bool stop = result && (*result == QLatin1String("network_error") ||
                                     *result == QLatin1String("exit"));
        if (!stop) {
            if (success_callback)
                success_callback(result);
            return true;
        }
        if (failure_callback)
            failure_callback(result);
        return false;
    } catch (const std::exception &e) {
        logger().error(QStringLiteral("更新检查过程出错: ") + what_text(e));
    } catch (...) {
        logger().error(QStringLiteral("更新检查过程出错: 未知错误"));
    }
    // Reached after an exception only; the failure is passed on as the result "error", which
    // counts as going on.
    if (success_callback)
        success_callback(QStringLiteral("error"));
    return true;
}

}  // namespace vm::update
