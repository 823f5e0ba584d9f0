#pragma once
// The workers of tab 1: one condition diagram, from the parameter set and the save path it is
// given by value; and the sheet rule's choice for the check, off the GUI thread. Neither
// touches a widget; both report through their signals.
#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QThread>
#include <optional>
#include <vector>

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
    // The texts the saved drawing left to place by hand; read after draw_successed_signal.
    std::vector<QString> by_hand() const;

protected:
    void run() override;

private:
    void drawing_started() override;
    void progress(int value) override;

    mutable QMutex m_by_hand_mutex;
    std::vector<QString> m_by_hand;
};

// The sheet rule's choice for one set (choose_sheet: its trial drawings), for the check when
// it takes longer than the check may wait. Emits chosen once it ends; a stop asked for
// (requestInterruption) ends it between two trials.
class SheetChoiceThread : public QThread {
    Q_OBJECT
public:
    SheetChoiceThread(QByteArray template_dxf, Tab1Params params);

    const QByteArray template_dxf;
    const Tab1Params params;
    // The choice once the run ended; none when it failed or was stopped.
    std::optional<SheetChoice> choice() const;

signals:
    void chosen();

protected:
    void run() override;

private:
    mutable QMutex m_mutex;
    std::optional<SheetChoice> m_choice;
};

}  // namespace vm::tab1
