#pragma once
// Start-up: logging, the application object with its font and icon, the update gate,
// the main window, and the agreement wizard on a start without recorded consent.
#include "shell/tab_pages.h"
#include "update/update_settings.h"

#include <QString>
#include <functional>

class QApplication;

namespace vm::shell {

// Creates "Log" and sends the root logger (INFO) to the console and "Log//kwmain.log".
// Without the folder or the file, logging goes on to the console only.
void setup_logging();
// Makes the bold family of FontManager at 9 pt the default font; false when there is none.
bool set_font(QApplication &app);
// Replaces the tab windows that run() builds (default: default_tab_factories()).
void set_tab_factories(TabFactories factories);
// The update gate: true to go on. Runs the start-up update check against the given
// service; without a configured service it answers true at once. A failing check is
// logged and answers true as well.
bool check_for_updates(const vm::update::UpdateSettings &settings = {});
// Replaces the update check for tests (an empty function restores the real one).
void set_update_check(std::function<bool()> check);
// The whole UTF-8 text of a file with CR LF and CR read as LF, or "[文件未找到: path]" /
// "[读取文件错误: error]".
QString load_text_file(const QString &file_path);
// True when the agreement wizard must be shown: "LICENSE//agreement_accepted.txt" is
// missing, unreadable, not UTF-8, or does not hold exactly "accepted".
bool check_first_run();

// Everything after the application object exists, up to the end of the event loop; the
// result is the exit code.
// settings: the update-check service to ask (the compiled ones in the program).
int run(QApplication &app, const vm::update::UpdateSettings &settings = {});
// The program: SIGXFSZ ignored (a save past the file-size limit fails with its reason),
// setup_logging, the application object, run() with the compiled settings.
int main_entry();

}  // namespace vm::shell
