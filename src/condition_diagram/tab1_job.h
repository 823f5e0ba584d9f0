#pragma once
// Tab 1: the gate from the draw button to a drawing worker (input check, save path), the
// worker's start and result messages, and the reopening of the saved drawing. Workers
// report through their signals only; every function here runs on the GUI thread.
#include <QString>
#include <functional>

#include "condition_diagram/tab1_form.h"
#include "shell/core/worker.h"

namespace vm::tab1 {

// Path of the drawing the next run saves and the open button opens; "" when none was chosen.
extern QString conditiondiagram_path;

inline const QString kDefaultDrawingName = QStringLiteral("工艺条件图.dxf");
inline const QString kDrawingFilter = QStringLiteral("图形文件 (*.dxf)");
inline const QString kSaveDialogTitle = QStringLiteral("选择文件保存位置");

// Board lines of the draw road.
inline const QString kCheckFailedLine = QStringLiteral("\n......❌数据检查不通过，不可以绘制......");
inline const QString kChoosePathLine = QStringLiteral("\n......ℹ️选择保存位置......");
inline const QString kPathChosenLine = QStringLiteral("\n......✅选择完成......");
inline const QString kPathCancelledLine = QStringLiteral("\n......ℹ️取消选择保存位置......");
inline const QString kDrawCancelledLine = QStringLiteral("\n......ℹ️取消绘制......");
inline const QString kDrawStartLine =
    QStringLiteral("\n......✅数据检查通过，正在绘制工艺条件图（约75s，请勿进行其他操作）......");
inline const QString kWorkStartLine = QStringLiteral("\n......⏳正在打开AutoCAD绘制......\n");
inline const QString kDrawDoneLine = QStringLiteral("\n......✅绘制完成......");
inline const QString kDrawFailedLine = QStringLiteral(
    "\n......❌绘制失败：可能有其他操作干扰了绘图，请稍后再试，或重启应用并关闭AutoCAD后再次绘制......");
// Board lines of the reopen road.
inline const QString kOpenStartLine = QStringLiteral("\n......⏳正在打开绘图结果(请勿进行其他操作)......");
inline const QString kOpenNoFileLine = QStringLiteral("\n......❌打开失败:未找到该文件......");
inline const QString kOpenDoneLine = QStringLiteral("\n......✅打开成功......");
inline const QString kOpenFailedLine =
    QStringLiteral("\n......❌打开失败:可能有其他操作或文件不存在，请稍后或重启应用后再次绘制......");

// ---- preflight
// Input check, then the save dialog; true when the drawing may start.
bool check_before_draw(Tab1Form &ui);
void choose_savepath(Tab1Form &ui);

// ---- the drawing job
// Makes the worker of one drawing from the form (the parameter set is read here, once).
// Throws when the form cannot be read or the column is refused; the default factory makes
// the condition-diagram worker (make_cad_thread) saving at conditiondiagram_path.
using CadThreadFactory = std::function<DrawThread *(Tab1Form &ui)>;
CadThreadFactory set_cad_thread_factory(CadThreadFactory factory);  // empty restores the default

// Creates the worker, builds its progress dialog, connects both and starts the worker.
// Throws (before any worker runs) when the factory does.
void start_cad_thread(Tab1Form &ui);
// The worker of the latest run while it exists.
DrawThread *cad_thread();

void on_cad_thread_start(Tab1Form &ui, DrawThread *CAD_thread);
void on_cad_thread_draw_successed_signal(Tab1Form &ui);
void on_cad_thread_draw_failed_signal(Tab1Form &ui);

// ---- reopening the saved drawing
void start_opendrawpic(Tab1Form &ui);
void on_open_drawpic_start(Tab1Form &ui);
void on_open_drawpic_open_drawpic_nofile(Tab1Form &ui);
void on_open_drawpic_sucessed(Tab1Form &ui);
void on_open_drawpic_failed(Tab1Form &ui);

}  // namespace vm::tab1
