#pragma once
// Start-up update check: a small window tests the network, asks the update-check service
// whether a newer version exists, and either lets start-up go on, offers the update in a
// dialog, or ends the program.
#include <QDialog>
#include <QJsonObject>
#include <QJsonValue>
#include <QPointer>
#include <QThread>
#include <QWidget>
#include <atomic>
#include <functional>
#include <optional>
#include <stdexcept>

#include "core/logging.h"
#include "update/update_settings.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace vm::update {

inline const QString CURRENT_VERSION = QStringLiteral("Velmora v1.6.0.2602");
inline constexpr int THREAD_TIMEOUT = 3000;  // ms a stopping query thread is given

// The "update_client" logger writing Log/update.log (own file, console copy, no propagation).
// Throws std::runtime_error when the folder or the file cannot be opened.
vm::log::Logger &setup_logging();
// The logger after setup_logging() succeeded once.
vm::log::Logger &logger();

// Truth value of a reply member: absent, null, false, 0, "", [] and {} are false.
bool truthy(const QJsonValue &v);
// latest_version.force_update by truth value; absent counts as false.
bool is_forced(const QJsonObject &update_info);
// application/x-www-form-urlencoded pairs ("a b" -> "a+b").
QString form_urlencode(const QList<QPair<QString, QString>> &pairs);
// Moves a window to the middle of the primary screen by its own size (floor division).
void center_on_primary_screen(QWidget *w);

class NetworkChecker : public QThread {
    Q_OBJECT
public:
    using Test = std::function<bool(const std::atomic<bool> &cancel)>;
    // test replaces the connectivity test (tests); by default check_network with settings.
    explicit NetworkChecker(UpdateSettings settings, Test test = {});
    ~NetworkChecker() override;
    // Ends a run early (between probes and pauses); the run then reports false.
    void cancel();

signals:
    void network_result(bool ok);

protected:
    void run() override;

private:
    UpdateSettings m_settings;
    Test m_test;
    std::atomic<bool> m_cancel{false};
};

class UpdateChecker : public QThread {
    Q_OBJECT
public:
    UpdateChecker(QString app_id, QString current_version, UpdateSettings settings);
    ~UpdateChecker() override;
    const QString app_id;
    const QString current_version;
    // Asks the thread to end; a query still running after THREAD_TIMEOUT is aborted
    // (never terminated) and waited for.
    void stop();

signals:
    void update_found(const QJsonObject &update_info);
    void no_update();
    void error_occurred(const QString &error_msg);
    void abort_requested();  // internal: reaches the request on the query thread

protected:
    void run() override;

private:
    UpdateSettings m_settings;
    std::atomic<bool> m_abort{false};
};

class UpdateDialog : public QDialog {
    Q_OBJECT
public:
    // Throws std::runtime_error when the reply lacks a field the dialog shows.
    explicit UpdateDialog(const QJsonObject &update_info, QString website_url,
                          QWidget *parent = nullptr);
    const QJsonObject update_info;
    std::optional<QString> result_action;

    QLabel *title_label = nullptr;
    QLabel *current_version_label = nullptr;
    QLabel *latest_version_label = nullptr;
    QLabel *force_update_label = nullptr;
    QLabel *changelog_label = nullptr;
    QLabel *tip_label = nullptr;
    QPushButton *confirm_btn = nullptr;
    QPushButton *website_btn = nullptr;

    void on_confirm();
    void on_website();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void init_ui();
    void create_widgets();
    void setup_layout();
    void apply_styles();
    QString m_website_url;
};

class UpdateCheckerWindow : public QWidget {
    Q_OBJECT
public:
    explicit UpdateCheckerWindow(UpdateSettings settings, QWidget *parent = nullptr,
                                 NetworkChecker::Test network_test = {});
    ~UpdateCheckerWindow() override;

    std::optional<QString> update_result;
    // The workers while they exist: each is released once it has finished, and
    // shutdown_threads() stops, waits for and releases a running one (never destroyed running).
    QPointer<NetworkChecker> network_checker;
    QPointer<UpdateChecker> update_checker;
    UpdateDialog *update_dialog =
        nullptr;  // the dialog of an offered update, kept hidden after it ends

    QLabel *title_label = nullptr;
    QLabel *status_label = nullptr;
    QProgressBar *progress_bar = nullptr;

    // Stops both workers, waits for them and releases them (used before the window goes away).
    void shutdown_threads();

    void show_update_dialog(const QJsonObject &update_info);
    void show_no_update();
    void show_error(const QString &error_msg);

private:
    void init_ui();
    void create_widgets();
    void setup_layout();
    void apply_styles();
    void start_update_check();
    void start_network_check();
    void on_network_check_complete(bool network_ok);
    void start_actual_update_check();
    void stop_update_checker();
    // Runs one step of the check inside its boundary (vm::guarded).
    template <class F> void in_boundary(F &&step);

    UpdateSettings m_settings;
    NetworkChecker::Test m_network_test;
};

// Text form: runs one check in a new window and returns its result (nullopt when the
// window went away before an outcome). Waits in a local event loop.
std::optional<QString> check_for_updates(const UpdateSettings &settings, QWidget *parent = nullptr,
                                         NetworkChecker::Test network_test = {});
// Yes/no form used by start-up: true lets the program start. A build without a
// configured service answers true at once, without any window or traffic.
bool check_for_updates_simple(const UpdateSettings &settings,
                              NetworkChecker::Test network_test = {});
using ResultCallback = std::function<void(const std::optional<QString> &)>;
bool check_for_updates_with_callback(const UpdateSettings &settings,
                                     ResultCallback success_callback = {},
                                     ResultCallback failure_callback = {},
                                     NetworkChecker::Test network_test = {});

// The font family of the update windows (the program's bold family).
QString update_font_family();

}  // namespace vm::update
