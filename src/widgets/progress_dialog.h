#pragma once
// The modal "绘图进度" dialog of the drawing jobs: follows a DrawThread's progress and
// closes itself one second after the job reports success or failure.
#include "core/worker.h"

#include <QDialog>
#include <QPointer>

class QProgressBar;
class QTimer;
class QVBoxLayout;

namespace vm {

class ProgressDialog : public QDialog {
    Q_OBJECT
public:
    // Build it (and so connect it) before the thread starts; show it with show() when the
    // thread reports its start. The dialog does not own the thread.
    explicit ProgressDialog(DrawThread *cadThread, QWidget *parent = nullptr);
    ~ProgressDialog() override;

    // Closes every progress dialog of the program (the main window does this when it closes).
    static void close_all();

    QVBoxLayout *main_layout = nullptr;
    QProgressBar *bar = nullptr;
    QPointer<DrawThread> progress_thread;

signals:
    void update_progress(int percent);
    void progress_finished();

public slots:
    void delay_close();

private:
    void create_ui_components();
    void set_font();
    void connect_signals();
    // Sets the bar to a report at once; its paint waits for the frame's tick.
    void show_progress(int percent);

    QTimer *m_frame = nullptr;  // one paint of the bar per frame, however many reports
};

}  // namespace vm
