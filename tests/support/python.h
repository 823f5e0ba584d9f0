#pragma once
// Runs a Python check script with Debian's interpreter, where the python3-* readers and
// writers the tests rely on are installed (a python3 earlier on PATH may lack them).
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

struct PythonRun {
    bool ok = false;     // finished in time with exit code 0
    QByteArray out;
    QString error;       // standard error and the process error, when not ok
};

// script is a path below the source tree (e.g. "tests/cad/ezdxf_check.py").
inline PythonRun run_python(const QString &script, const QStringList &args, int timeout_ms = 120000)
{
    QProcess p;
    p.start(debian_python(), QStringList{QStringLiteral(VELMORA_SOURCE_DIR "/") + script} + args);
    PythonRun r;
    r.ok = p.waitForFinished(timeout_ms) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    r.out = p.readAllStandardOutput();
    if (!r.ok)
        r.error = QString::fromUtf8(p.readAllStandardError()) + p.errorString();
    return r;
}

}  // namespace vm_test
