#pragma once
// The drawing worker of tab 1: one condition diagram, from the parameter set and the save
// path it is given by value; it never touches a widget and reports through its signals.
#include <QString>
#include <QThread>
#include <optional>

#include "tab1_condition_diagram/tab1_drawing.h"
#include "tab1_condition_diagram/tab1_params.h"
#include "tab1_condition_diagram/tab1_sheet.h"
#include "core/worker.h"

namespace vm::tab1 {

class CADThread : public vm::DrawThread, private DrawProgress {
    Q_OBJECT
public:
    // choice: what the launch's sheet check found for these params (no factor: the drawing
    // finds it).
    CADThread(Tab1Params params, QString save_path, SheetChoice choice = {});

    const Tab1Params params;
    const QString save_path;
    const SheetChoice choice;
    const std::optional<int> SCfactor;

    // Emits value, value + 1, …, value + secs, pacing one second after each.
    void progress_in_time(int secs, int progress_cur_value) override;

protected:
    void run() override;

private:
    void drawing_started() override;
    void progress(int value) override;
};

}  // namespace vm::tab1
