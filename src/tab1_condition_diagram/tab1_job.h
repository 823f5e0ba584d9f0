#pragma once
// Tab 1 on the shared drawing-job road: what the tab hands vm::DrawingJob (its texts, its
// controls with the operation panel lock, the worker's maker), the start of the worker and
// its result handlers, and the reopening of the saved drawing. Workers report through their
// signals only; every function here runs on the GUI thread. The tab's state lives in its
// form object.
#include <QString>
#include <functional>
#include <stdexcept>
#include <vector>

#include "core/worker.h"
#include "tab1_condition_diagram/tab1_form.h"
#include "widgets/drawing_job.h"

namespace vm::tab1 {

inline const QString kDefaultDrawingName = QStringLiteral("工艺条件图.dxf");
inline const QString kDrawingFilter = QStringLiteral("图形文件 (*.dxf)");

// Board lines of the draw road (the others are the road's own).
inline const QString kDrawStartLine =
    QStringLiteral("\n......✅数据检查通过，正在绘制工艺条件图（请勿进行其他操作）......");
inline const QString kDrawFailedLine = QStringLiteral(
    "\n......❌绘制失败：可能有其他操作干扰了绘图，请稍后再试，或重启应用并按下方原因处理后再次绘制......");

// The warning of a drawing made with texts left to place by hand, in by_hand_warning's words:
// the board's line after the success line (and under the choose line before the save
// dialog), "" for none; and the head of the check's line.
QString by_hand_line(const std::vector<QString> &texts);
inline const QString kByHandCheckHead = QStringLiteral("    ⚠️【绘图设置】");

// The texts tab 1 gives the drawing-job road.
DrawingJobTexts job_texts();
// The form's parts the road reaches: the window, the signal context, the board, the panel lock.
DrawingJobControls job_controls(Tab1Form &ui);

// ---- operation panel lock: mode 0 enables the six action controls, any other disables them
void set_control_ifdisabled(Tab1Form &ui, int mode);

// ---- the drawing job
// A column the launch does not draw (too tall for the sheet even at 1:100): what() is the
// reason, and the board shows it framed as a failed drawing.
class DrawRefused : public std::runtime_error {
public:
    explicit DrawRefused(const QString &reason);
    QString reason() const { return QString::fromUtf8(what()); }
    QString board_line() const;
};

// Makes the worker of one drawing from the form (the parameter set is read here, once).
// Throws before any worker exists when the form cannot be read (vm::CalcError, davit lookup)
// or the column is refused (DrawRefused); the real maker saves at the form's
// conditiondiagram_path.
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
