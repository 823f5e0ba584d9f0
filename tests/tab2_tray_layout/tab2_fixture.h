#pragma once
// Small fixtures shared by the tab-2 tests: a fixed clock, a captured log, a form filled
// with a consistent tray.
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QVariantMap>

#include <memory>

#include "core/logging.h"
#include "support/log_capture.h"
#include "support/seam_fixtures.h"
#include "tab2_tray_layout/tab2_handlers.h"
#include "tab2_tray_layout/tab2_holes.h"
#include "tab2_tray_layout/tab2_params.h"

namespace tab2_test {

// The time every board block starts with while the clock is fixed.
inline const QString kTime = vm_test::kFixedTimeText;

// Texts the tab must show, written out here so that a wrong text in the program fails.
inline const QString kExpectNoRealRoot = QStringLiteral("无实数解");
inline const QString kExpectOnePiece = QStringLiteral("整块式");
inline const QString kExpectInLine = QStringLiteral("正三角顺排");
inline const QString kExpectTabBarStyle =
    QStringLiteral("QTabBar::tab { font-size: 11px; font-weight: bold;  min-height: 30px;}"
                   "QTabBar::tab:selected { font-size: 13px; font-weight: bold; }");

using vm_test::fix_clock;

using vm_test::CapturedLog;

// Collects the lines of every record that reaches the root logger.
inline std::shared_ptr<CapturedLog> capture_log()
{
    auto h = std::make_shared<CapturedLog>();
    vm::log::Logger::root().set_level(vm::log::Level::Info);
    vm::log::Logger::root().add_handler(h);
    return h;
}

// What every tab-2 test starts with: the fixed clock and the captured log.
inline std::shared_ptr<CapturedLog> start_session()
{
    fix_clock();
    return capture_log();
}

// Field symbols of the check, mapped to their line edits.
inline QLineEdit *field(vm::tab2::Tab2Form &ui, const QString &symbol)
{
    const QMap<QString, QLineEdit *> m = {{"d0", ui.tb_lineEdit_hole_d0},
                                          {"t", ui.tb_lineEdit_hole_dstnce},
                                          {"t'", ui.tb_lineEdit_dysjx_di},
                                          {"h'", ui.tb_lineEdit_dysjx_h},
                                          {"Wc", ui.tb_lineEdit_Wc},
                                          {"Ws", ui.tb_lineEdit_yly_frt_Ws},
                                          {"Ws'", ui.tb_lineEdit_jky_behd_Ws},
                                          {"lw", ui.tb_lineEdit_lw},
                                          {"Wd", ui.tb_lineEdit_Wd}};
    return m.value(symbol);
}

// A consistent tray (D 1000) in the given layout; `overrides` replace single fields.
// Fields are written in an order in which no handler overwrites a value set later.
inline void fill(vm::tab2::Tab2Form &ui, const QString &layout,
                 const QMap<QString, QString> &overrides = {})
{
    ui.tb_comboBox_D->setCurrentText(QStringLiteral("1000"));
    ui.tb_comboBox_hole_layout->setCurrentText(layout);
    const bool iso = layout == vm::tab2::kLayoutIsosceles;
    QMap<QString, QString> v = {
        {"Wd", "120"},          {"lw", "649.923"}, {"Ws", "70"},           {"Ws'", "70"},
        {"Wc", "50"},           {"d0", "5"},       {"t", iso ? "" : "15"}, {"t'", iso ? "20" : ""},
        {"h'", iso ? "17" : ""}};
    for (auto it = overrides.cbegin(); it != overrides.cend(); ++it)
        v[it.key()] = it.value();
    for (const char *s : {"Wd", "lw", "Ws", "Ws'", "Wc", "d0", "t", "t'", "h'"})
        field(ui, QString::fromUtf8(s))->setText(v.value(QString::fromUtf8(s)));
}

// Field texts for a table row, {{"Wc", "200"}, …}, and back to fill()'s overrides.
inline QVariantMap texts(std::initializer_list<std::pair<const char *, const char *>> kv)
{
    QVariantMap m;
    for (auto &[k, v] : kv)
        m.insert(QString::fromUtf8(k), QString::fromUtf8(v));
    return m;
}

inline QMap<QString, QString> overrides(const QVariantMap &fields)
{
    QMap<QString, QString> o;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        o.insert(it.key(), it.value().toString());
    return o;
}

}  // namespace tab2_test
