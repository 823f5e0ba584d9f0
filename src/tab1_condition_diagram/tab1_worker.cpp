/*
 * Runs the condition diagram and the trial sheet choice on threads of their own and hands the
 * results back through signals and mutex-guarded copies. A drawing run ends in either fail or
 * draw_successed_signal. A sheet run emits chosen even after an exception, so the receiver has to
 * ask choice() whether there is a result. Both store their result before that last signal goes
 * out.
 */
#include "tab1_condition_diagram/tab1_worker.h"

#include "cad/cad.h"
#include "tab1_condition_diagram/tab1_log.h"

namespace vm::tab1 {

// SCfactor is read from the member choice because c has been moved from by then; this relies on
// choice being declared before SCfactor.
CADThread::CADThread(Tab1Params p, QString path, SheetChoice c)
    : vm::DrawThread(nullptr), params(std::move(p)), save_path(std::move(path)),
      choice(std::move(c)), SCfactor(choice.SCfactor)
{}

void CADThread::drawing_started() { emit start_signal(); }

void CADThread::progress(int value) { emit progress_signal(value); }

void CADThread::progress_in_time(int secs, int progress_cur_value)
{
    // Both ends are included: secs = 3 from 10 emits 10, 11, 12 and 13 and paces four times.
    for (int c = progress_cur_value; c <= progress_cur_value + secs; ++c) {
        emit progress_signal(c);
        vm::cad::pace(1.0);
    }
}

std::vector<QString> CADThread::by_hand() const
{
    QMutexLocker lock(&m_by_hand_mutex);
    return m_by_hand;
}

void CADThread::run()
{
    try {
        QString cause;
        std::vector<QString> by_hand;
        if (!draw_conditiondiagram(params, save_path, *this, &cause, choice, &by_hand)) {
            fail(cause);
            return;
        }
        {
            QMutexLocker lock(&m_by_hand_mutex);
            m_by_hand = std::move(by_hand);
        }
        // The drawing is saved; whatever the session still holds is saved and closed with it.
        try {
            auto acad = vm::cad::Application::attach();
            // The inner try lets Quit run even when a Close throws. Neither error reaches fail:
            // the diagram is already saved, so they are only logged and the run still reports
            // success.
            try {
                if (acad->Documents().Count() > 0)
                    for (const auto &d : acad->Documents().all())
                        d->Close(true);
            } catch (const std::exception &e) {
                logger().error(QStringLiteral("工艺条件图：关闭cad时出错: ") +
                               QString::fromUtf8(e.what()));
            }
            acad->Quit();
        } catch (const std::exception &e) {
            logger().error(QStringLiteral("工艺条件图：关闭cad时出错: ") +
                           QString::fromUtf8(e.what()));
        }
        emit draw_successed_signal();
    } catch (...) {
        fail(QStringLiteral("未知错误"));
    }
}

SheetChoiceThread::SheetChoiceThread(QByteArray t, Tab1Params p)
    : QThread(nullptr), template_dxf(std::move(t)), params(std::move(p))
{}

std::optional<SheetChoice> SheetChoiceThread::choice() const
{
    QMutexLocker lock(&m_mutex);
    return m_choice;
}

void SheetChoiceThread::run()
{
    try {
        SheetChoice c = choose_sheet(template_dxf, params, working_values(params),
                                     [this] { return isInterruptionRequested(); });
        // A result with neither a factor nor a refusal is not stored, which leaves choice() empty
        // just as an exception does.
        if (c.SCfactor || c.refusal) {
            QMutexLocker lock(&m_mutex);
            m_choice = std::move(c);
        }
    } catch (...) {
        // A column the trial drawings cannot draw: the check leaves it to the drawing, which
        // reports why.
    }
    emit chosen();
}

}  // namespace vm::tab1
