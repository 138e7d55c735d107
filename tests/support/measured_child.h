#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>

#include "support/child_environment.h"
#include "support/resident_memory.h"

// A child process measured from outside by a benchmark, with per-user folders of its own; it
// is killed when this goes.
class MeasuredChild
{
public:
    // Whether its standard output is kept for waitForLine() or thrown away.
    enum class Output { Discarded, Read };

    MeasuredChild(const QString &program, const QStringList &arguments, QProcessEnvironment environment,
                  Output output = Output::Discarded)
    {
        giveUserFolders(environment, m_home.path());
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (output == Output::Discarded)
            m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start(program, arguments);
        m_process.waitForStarted();
    }
    ~MeasuredChild()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    MeasuredChild(const MeasuredChild &) = delete;
    MeasuredChild &operator=(const MeasuredChild &) = delete;

    // Without an event loop, only a wait takes note of an exit.
    bool running()
    {
        m_process.waitForFinished(0);
        return m_process.state() == QProcess::Running;
    }
    // Waits for `line` on its output; false when it ends or stays silent past the wait.
    bool waitForLine(const QByteArray &line, qint64 timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        while (running() && clock.elapsed() < timeoutMs) {
            if (m_process.canReadLine() && m_process.readLine().trimmed() == line)
                return true;
            m_process.waitForReadyRead(200);
        }
        return false;
    }
    qint64 pid() const { return m_process.processId(); }
    qint64 residentKb() const { return residentKbOf(m_process.processId()); }
    // Whether the media engine's video output thread runs in it (its video plays).
    bool videoRunning() const { return videoOutputRunning(m_process.processId()); }

    static bool videoOutputRunning(qint64 pid)
    {
        const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
        for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile name(tasks + u'/' + task + QStringLiteral("/comm"));
            if (name.open(QIODevice::ReadOnly) && name.readAll().trimmed() == "mpv/vo")
                return true;
        }
        return false;
    }

private:
    QTemporaryDir m_home;
    QProcess m_process;
};

// The middle value, or the mean of the two middle ones.
inline double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}
