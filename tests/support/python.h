#pragma once
// Runs the programs the tests check their output with: Debian's Python interpreter, where
// the python3-* readers and writers the tests rely on are installed (a python3 earlier on
// PATH may lack them), and other programs of the listed packages.
#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace vm_test {

inline QString debian_python()
{
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                             : QStringLiteral("python3");
}

struct ProgramRun {
    bool ok = false;  // finished in time with exit code 0
    QByteArray out;
    QString error;  // standard error and the process error, when not ok
};
using PythonRun = ProgramRun;

// A program that cannot be started says so (a missing package is no time-out). A negative
// timeout waits as long as the program runs: the test's own time limit ends a hang.
inline ProgramRun run_program(const QString &program, const QStringList &args, int timeout_ms = -1)
{
    QProcess p;
    p.start(program, args);
    ProgramRun r;
    if (!p.waitForStarted(-1)) {
        r.error = program + QStringLiteral(" could not be started: ") + p.errorString();
        return r;
    }
    r.ok = p.waitForFinished(timeout_ms) && p.exitStatus() == QProcess::NormalExit &&
           p.exitCode() == 0;
    r.out = p.readAllStandardOutput();
    if (!r.ok)
        r.error = QString::fromUtf8(p.readAllStandardError()) + p.errorString();
    return r;
}

// script is a path below the source tree (e.g. "tests/cad/ezdxf_check.py").
inline PythonRun run_python(const QString &script, const QStringList &args, int timeout_ms = 120000)
{
    return run_program(debian_python(),
                       QStringList{QStringLiteral(VELMORA_SOURCE_DIR "/") + script} + args,
                       timeout_ms);
}

}  // namespace vm_test
