#include "shell/startup.h"

#include "widgets/app.h"
#include "core/atomic_file.h"
#include "core/guard.h"
#include "core/logging.h"
#include "widgets/resources_manager.h"
#include "core/worker.h"
#include "shell/first_run_wizard.h"
#include "shell/main_window.h"
#include "shell/qt_translations.h"
#include "shell/tab_pages.h"
#include "update/update_client.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QStringDecoder>
#include <cstdio>
#include <fontconfig/fontconfig.h>
#include <memory>
#include <thread>

namespace vm::shell {

namespace {
log::Logger &logger() { return log::Logger::get(QStringLiteral("module")); }

std::function<bool()> &update_check_fn()
{
    static std::function<bool()> fn;
    return fn;
}

TabFactories &tab_factories()
{
    static TabFactories f = default_tab_factories();
    return f;
}

// Strict UTF-8 (no overlong forms, surrogates or code points past U+10FFFF); on failure the
// error text names the offending byte(s) and their position, which the read's error line shows.
bool decode_utf8(const QByteArray &bytes, QString *text, QString *error)
{
    const auto *b = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned c = b[i];
        int need = 0;
        unsigned lo = 0x80, hi = 0xBF;  // range of the first continuation byte
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            need = 1;
        } else if (c == 0xE0) {
            need = 2, lo = 0xA0;
        } else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) {
            need = 2;
        } else if (c == 0xED) {
            need = 2, hi = 0x9F;
        } else if (c == 0xF0) {
            need = 3, lo = 0x90;
        } else if (c >= 0xF1 && c <= 0xF3) {
            need = 3;
        } else if (c == 0xF4) {
            need = 3, hi = 0x8F;
        } else {
            *error = QStringLiteral(
                         "'utf-8' codec can't decode byte 0x%1 in position %2: invalid start byte")
                         .arg(c, 2, 16, QLatin1Char('0'))
                         .arg(i);
            return false;
        }
        qsizetype j = i + 1;
        for (int k = 0; k < need; ++k, ++j) {
            const bool ok = j < n && b[j] >= (k == 0 ? lo : 0x80) && b[j] <= (k == 0 ? hi : 0xBF);
            if (ok)
                continue;
            const QString reason = j >= n ? QStringLiteral("unexpected end of data")
                                          : QStringLiteral("invalid continuation byte");
            if (j - i == 1)
                *error = QStringLiteral("'utf-8' codec can't decode byte 0x%1 in position %2: %3")
                             .arg(c, 2, 16, QLatin1Char('0'))
                             .arg(i)
                             .arg(reason);
            else
                *error = QStringLiteral("'utf-8' codec can't decode bytes in position %1-%2: %3")
                             .arg(i)
                             .arg(j - 1)
                             .arg(reason);
            return false;
        }
        i = j;
    }
    // A leading byte order mark is not dropped: it stays as U+FEFF at the start of the text.
    QStringDecoder dec(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom);
    QString s = dec.decode(bytes);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    *text = s;
    return true;
}

// Reads a whole text file; false with an error text when it cannot be opened or decoded.
bool read_text(const QString &path, QString *text, QString *error)
{
    QFile f(path);
    if (QFileInfo(path).isDir()) {
        *error = QStringLiteral("[Errno 21] Is a directory: '%1'").arg(path);
        return false;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        *error = f.errorString();
        return false;
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        *error = f.errorString();
        return false;
    }
    return decode_utf8(bytes, text, error);
}
}  // namespace

void setup_logging()
{
    QDir().mkpath(QStringLiteral("Log"));
    log::basic_config(QStringLiteral("Log//kwmain.log"));
}

bool set_font(QApplication &app)
{
    const QString family = FontManager::get_font_family(QStringLiteral("b"));
    if (family.isEmpty())
        return false;
    QFont font(family);
    font.setPointSize(9);
    app.setFont(font);
    return true;
}

void set_tab_factories(TabFactories factories) { tab_factories() = std::move(factories); }

void set_update_check(std::function<bool()> check) { update_check_fn() = std::move(check); }

bool check_for_updates(const vm::update::UpdateSettings &settings)
{
    const auto &check = update_check_fn();
    try {
        if (!check)
            return vm::update::check_for_updates_simple(settings);
        return check();
    } catch (const std::exception &e) {
        logger().info(QStringLiteral("更新检查过程出错: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        logger().info(QStringLiteral("更新检查过程出错: 未知错误"));
    }
    return true;
}

QString load_text_file(const QString &file_path)
{
    if (!QFileInfo::exists(file_path))
        return QStringLiteral("[文件未找到: ") + file_path + QStringLiteral("]");
    QString text, error;
    if (!read_text(file_path, &text, &error))
        return QStringLiteral("[读取文件错误: ") + error + QStringLiteral("]");
    return text;
}

bool check_first_run()
{
    const QString path = FirstRunWizard::marker_path;
    if (!QFileInfo::exists(path))
        return true;
    QString text, error;
    if (!read_text(path, &text, &error)) {
        // An unreadable marker is no consent: ask again rather than fail the start.
        logger().error(QStringLiteral("读取同意状态出错: ") + error);
        return true;
    }
    return text != QLatin1String("accepted");
}

int run(QApplication &app, const vm::update::UpdateSettings &settings)
{
    try {
        logger().info(QStringLiteral("Velmora 启动"));
        // Registering the two font files is milliseconds of work of its own (Qt's font
        // database may be used from any thread); meanwhile this thread loads the translations
        // and the window icon, starts the accessibility bridge (which the first widget would
        // otherwise start, waiting for the session bus) and reads the icon theme's index.
        // A failure is met again, on this thread, when set_font asks for the families.
        std::jthread fonts(
            [] { vm::guarded([] { FontManager::load_fonts(); }, [](const QString &) {}); });
        // Before the first window (the update check's): Qt's dialogs and menus in Chinese.
        install_qt_translations(app);
        const QIcon window_icon(QStringLiteral("logo//main.png"));
        QAccessible::isActive();
        setup_icon_theme();
        QIcon::fromTheme(QStringLiteral("system-search"));  // tab 1's first theme icon
        fonts.join();
        set_font(app);
        app.setWindowIcon(window_icon);
        PicManager::init_resources();
        if (!shell::check_for_updates(settings))
            return 0;

        auto window = std::make_unique<MainWindow>(tab_factories());
        window->setWindowTitle(QStringLiteral("Velmora"));
        window->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                               Qt::WindowCloseButtonHint);
        const QString eula = load_text_file(QStringLiteral("LICENSE//EULA.txt"));
        const QString privacy = load_text_file(QStringLiteral("PrivacyPolicy//隐私政策.txt"));

        std::unique_ptr<FirstRunWizard> wizard;
        if (check_first_run()) {
            MainWindow *w = window.get();
            wizard = std::make_unique<FirstRunWizard>(eula, privacy, [w] { w->show(); });
            wizard->show();
        } else {
            window->show();
        }
        const int code = app.exec();
        // No worker may outlive the windows it reports to, nor run past the application.
        jobs::request_stop_all();
        jobs::wait_all();
        return code;
    } catch (const ExitRequest &e) {
        jobs::request_stop_all();
        jobs::wait_all();
        return e.code();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "Velmora: 启动失败: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "Velmora: 启动失败\n");
    }
    jobs::request_stop_all();
    jobs::wait_all();
    return 1;
}

int main_entry()
{
    // Before the first thread and the first write (the log): a save past the file-size
    // limit is then a failure the window reports, not the end of the program.
    ignore_file_size_signal();
    try {
        setup_logging();
        // No command-line argument reaches the toolkit: only the program name.
        static int argc = 1;
        static char name[] = "Velmora";
        static char *argv[] = {name, nullptr};
        // Reading the font configuration and the system fonts' caches is milliseconds of work
        // that the first font registration would otherwise do; it overlaps the making of the
        // application object, which mostly waits for the display server.
        std::jthread font_configuration([] { FcInit(); });
        QApplication app(argc, argv);
        font_configuration.join();
        return run(app, vm::update::compiled_settings());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "Velmora: 启动失败: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "Velmora: 启动失败\n");
    }
    return 1;
}

}  // namespace vm::shell
