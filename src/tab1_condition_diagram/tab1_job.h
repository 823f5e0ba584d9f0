#pragma once
// Tab 1: the gate from the draw button to a drawing worker (input check, save path), the
// worker's start and result messages, and the reopening of the saved drawing, on the
// shared drawing-job road. Workers report through their signals only; every function
// here runs on the GUI thread. The tab's state lives in its form object.
#include <QString>
#include <functional>

#include "tab1_condition_diagram/tab1_drawing.h"
#include "tab1_condition_diagram/tab1_form.h"
#include "core/worker.h"
#include "widgets/drawing_job.h"

namespace vm::tab1 {

inline const QString kDefaultDrawingName = QStringLiteral("工艺条件图.dxf");
inline const QString kDrawingFilter = QStringLiteral("图形文件 (*.dxf)");
inline const QString kTemplatePath = kConditionTemplate;

// Board lines of the draw road (the others are the road's own).
inline const QString kDrawStartLine =
    QStringLiteral("\n......✅数据检查通过，正在绘制工艺条件图（约75s，请勿进行其他操作）......");
inline const QString kDrawFailedLine = QStringLiteral(
    "\n......❌绘制失败：可能有其他操作干扰了绘图，请稍后再试，或重启应用并按下方原因处理后再次绘制......");

// The texts tab 1 gives the drawing-job road.
DrawingJobTexts job_texts();

// ---- preflight
// Input check, then the save dialog; true when the drawing may start.
bool check_before_draw(Tab1Form &ui);
void choose_savepath(Tab1Form &ui);

// ---- the drawing job
// Makes the worker of one drawing from the form (the parameter set is read here, once).
// Throws when the form cannot be read or the column is refused (DrawRefused); the real
// maker is make_cad_thread, saving at the form's conditiondiagram_path.
using CadThreadFactory = std::function<DrawThread *(Tab1Form &ui)>;
CadThreadFactory set_cad_thread_factory(CadThreadFactory factory);  // empty restores the default

// Creates the worker, builds its progress dialog, connects both and starts the worker.
// Throws (before any worker runs) when the factory does.
void start_cad_thread(Tab1Form &ui);
// The worker of the latest run while it exists.
DrawThread *cad_thread(const Tab1Form &ui);

void on_cad_thread_start(Tab1Form &ui);
void on_cad_thread_draw_successed_signal(Tab1Form &ui);
void on_cad_thread_draw_failed_signal(Tab1Form &ui);

// ---- reopening the saved drawing
using OPENDRAWPIC = OpenDrawingThread;
void start_opendrawpic(Tab1Form &ui);
void on_open_drawpic_start(Tab1Form &ui);
void on_open_drawpic_open_drawpic_nofile(Tab1Form &ui);
void on_open_drawpic_sucessed(Tab1Form &ui);
void on_open_drawpic_failed(Tab1Form &ui);

}  // namespace vm::tab1
