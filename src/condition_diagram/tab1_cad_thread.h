#pragma once
// The workers of tab 1: the drawing of one condition diagram, and the reopening of the
// saved drawing. Both get what they need by value when they are made and never touch a
// widget; they report through their signals only.
#include <QString>
#include <QThread>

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
