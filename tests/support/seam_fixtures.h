#pragma once
// Test stand-ins for the program's seams: the clock, the desktop opener, the save dialog
// and the message box. Each installs itself on construction and restores the real one
// when it goes out of scope.
#include <QDateTime>
#include <QList>
#include <QMessageBox>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QUrl>

#include "widgets/seams.h"
#include "core/textnum.h"

namespace vm_test {

// The moment every fixed clock shows, and how time stamps write it.
inline QDateTime fixed_time() { return QDateTime(QDate(2026, 1, 5), QTime(9, 3, 2)); }
inline const QString kFixedTimeText = QStringLiteral("Mon Jan  5 09:03:02 2026");

// Fixes the clock for the rest of the run.
inline void fix_clock()
{
    vm::set_clock([] { return fixed_time(); });
}

// Fixes the clock while in scope and counts how often it is read.
struct FixedClock {
    int reads = 0;
    FixedClock()
    {
        vm::set_clock([this] {
            ++reads;
            return fixed_time();
        });
    }
    ~FixedClock() { vm::set_clock({}); }
    FixedClock(const FixedClock &) = delete;
    FixedClock &operator=(const FixedClock &) = delete;
};

// Captures every desktop open and answers with a chosen result. Jobs open from their
// worker threads, so the list is guarded; read it once the job is done.
struct OpenerCapture {
    QList<QUrl> urls;
    bool answer = true;
    OpenerCapture()
    {
        vm::desktop::set_opener([this](const QUrl &u) {
            QMutexLocker l(&mutex);
            urls << u;
            return answer;
        });
    }
    ~OpenerCapture() { vm::desktop::set_opener({}); }
    OpenerCapture(const OpenerCapture &) = delete;
    OpenerCapture &operator=(const OpenerCapture &) = delete;

private:
    QMutex mutex;
};

// Answers a file dialog (the save or the open one, by its setter) with `answer` ("" is a
// cancel) and records what it was asked.
template <vm::dialogs::FileDialog (*Install)(vm::dialogs::FileDialog)> struct FileDialogAnswer {
    QString answer;
    QList<vm::dialogs::FileRequest> asked;
    FileDialogAnswer()
    {
        Install([this](const vm::dialogs::FileRequest &r) {
            asked << r;
            return answer;
        });
    }
    ~FileDialogAnswer() { Install({}); }
    FileDialogAnswer(const FileDialogAnswer &) = delete;
    FileDialogAnswer &operator=(const FileDialogAnswer &) = delete;
    // The latest request; an empty one when nothing was asked.
    vm::dialogs::FileRequest last() const
    {
        return asked.isEmpty() ? vm::dialogs::FileRequest{} : asked.last();
    }
};
using SaveDialog = FileDialogAnswer<&vm::dialogs::set_save_dialog>;
using OpenDialog = FileDialogAnswer<&vm::dialogs::set_open_dialog>;

// Records every message box and answers it with `answer`.
struct MessageBoxCapture {
    QList<vm::dialogs::MessageRequest> boxes;
    QMessageBox::StandardButton answer = QMessageBox::Ok;
    MessageBoxCapture()
    {
        vm::dialogs::set_message_box([this](const vm::dialogs::MessageRequest &r) {
            boxes << r;
            return answer;
        });
    }
    ~MessageBoxCapture() { vm::dialogs::set_message_box({}); }
    MessageBoxCapture(const MessageBoxCapture &) = delete;
    MessageBoxCapture &operator=(const MessageBoxCapture &) = delete;
};

}  // namespace vm_test
