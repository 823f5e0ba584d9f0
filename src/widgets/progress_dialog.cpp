#include "widgets/progress_dialog.h"

#include "widgets/resources_manager.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>
#include <vector>

namespace vm {

namespace {
std::vector<ProgressDialog *> &open_dialogs()
{
    static std::vector<ProgressDialog *> list;
    return list;
}
}  // namespace

ProgressDialog::ProgressDialog(DrawThread *cadThread, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("绘图进度"));
    setFixedSize(560, 100);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowModality(Qt::ApplicationModal);
    main_layout = new QVBoxLayout(this);
    main_layout->setContentsMargins(20, 20, 20, 20);
    create_ui_components();
    set_font();
    progress_thread = cadThread;
    connect_signals();
    setStyleSheet(QStringLiteral(
        "QDialog { background-color: #f8f9fa; border: 1px solid #e9ecef; border-radius: 6px; }"));
    open_dialogs().push_back(this);
}

ProgressDialog::~ProgressDialog() { std::erase(open_dialogs(), this); }

void ProgressDialog::create_ui_components()
{
    auto *label = new QLabel(QStringLiteral("正在绘制图纸，稍后绘制结果会发送至消息面板......"));
    bar = new QProgressBar;
    bar->setRange(0, 100);
    bar->setValue(3);
    main_layout->addWidget(label);
    main_layout->addWidget(bar);
    main_layout->addStretch();

    m_frame = new QTimer(this);
    m_frame->setSingleShot(true);
    m_frame->setInterval(16);
    // The paint the reports held back: of the value last reported, whichever came last.
    connect(m_frame, &QTimer::timeout, bar, [this] { bar->setUpdatesEnabled(true); });
}

void ProgressDialog::set_font()
{
    QFont f(FontManager::get_font_family(QStringLiteral("b")));
    f.setPointSize(9);
    f.setBold(true);
    setFont(f);
}

void ProgressDialog::connect_signals()
{
    connect(this, &ProgressDialog::update_progress, this, &ProgressDialog::show_progress);
    connect(this, &ProgressDialog::progress_finished, this, &ProgressDialog::delay_close);
    if (!progress_thread)
        return;
    // The dialog is the receiver, so the worker's reports arrive queued on the GUI thread.
    connect(progress_thread, &DrawThread::progress_signal, this, &ProgressDialog::update_progress);
    connect(progress_thread, &DrawThread::draw_successed_signal, this,
            &ProgressDialog::progress_finished);
    connect(progress_thread, &DrawThread::draw_failed_signal, this,
            &ProgressDialog::progress_finished);
}

void ProgressDialog::show_progress(int percent)
{
    // QProgressBar::setValue repaints at once; with the bar's updates held off until the
    // frame's tick a burst of reports paints once. The value itself (and its valueChanged)
    // follows every report in order, so what the bar holds is always the last report.
    if (!m_frame->isActive()) {
        bar->setUpdatesEnabled(false);
        m_frame->start();
    }
    bar->setValue(percent);
}

void ProgressDialog::delay_close()
{
    // The dialog is the timer's context: a dialog destroyed meanwhile cancels the close.
    QTimer::singleShot(1000, this, &QDialog::close);
}

void ProgressDialog::close_all()
{
    const auto list = open_dialogs();
    for (ProgressDialog *d : list)
        d->close();
}

}  // namespace vm
