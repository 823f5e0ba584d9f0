#pragma once
// The workers of tab 1: the drawing of one condition diagram, and the reopening of the
// saved drawing. Both get what they need by value when they are made and never touch a
// widget; they report through their signals only.
#include <QString>
#include <QThread>
#include <stdexcept>

#include "condition_diagram/tab1_drawing.h"
#include "condition_diagram/tab1_params.h"
#include "shell/core/worker.h"

namespace vm::tab1 {

class CADThread : public vm::DrawThread, private DrawProgress {
    Q_OBJECT
public:
    CADThread(Tab1Params params, QString save_path);

    const Tab1Params params;
    const QString save_path;
    // Why the last run failed; read after draw_failed_signal.
    QString failure_cause() const;

    // Emits value, value + 1, …, value + secs, pacing one second after each.
    void progress_in_time(int secs, int progress_cur_value) override;

protected:
    void run() override;

private:
    void drawing_started() override;
    void progress(int value) override;
    QString m_cause;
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

// Opens the saved drawing with the desktop's default application.
class OPENDRAWPIC : public QThread {
    Q_OBJECT
public:
    explicit OPENDRAWPIC(QString path);
    const QString path;

signals:
    void open_drawpic_start();
    void open_drawpic_nofile();
    void open_drawpic_failed();
    void open_drawpic_sucessed();

protected:
    void run() override;
};

}  // namespace vm::tab1
