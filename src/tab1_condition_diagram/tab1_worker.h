#pragma once
// The drawing worker of tab 1: one condition diagram, from the parameter set and the save
// path it is given by value; it never touches a widget and reports through its signals.
#include <QString>
#include <QThread>
#include <stdexcept>

#include "tab1_condition_diagram/tab1_drawing.h"
#include "tab1_condition_diagram/tab1_params.h"
#include "core/worker.h"

namespace vm::tab1 {

class CADThread : public vm::DrawThread, private DrawProgress {
    Q_OBJECT
public:
    CADThread(Tab1Params params, QString save_path);

    const Tab1Params params;
    const QString save_path;

    // Emits value, value + 1, …, value + secs, pacing one second after each.
    void progress_in_time(int secs, int progress_cur_value) override;

protected:
    void run() override;

private:
    void drawing_started() override;
    void progress(int value) override;
};

// A column the launch does not draw (too tall for the sheet even at 1:100): what() is the
// reason, and the board shows it framed as a failed drawing.
class DrawRefused : public std::runtime_error {
public:
    explicit DrawRefused(const QString &reason);
    QString reason() const { return QString::fromUtf8(what()); }
    QString board_line() const;
};

// The launch of one drawing: reads the form into the parameter set and makes the worker
// that saves at save_path. Throws before any worker exists when the form cannot be read
// (vm::CalcError, davit lookup) or the column is refused (DrawRefused).
CADThread *make_cad_thread(const Tab1Form &ui, const QString &save_path);

}  // namespace vm::tab1
