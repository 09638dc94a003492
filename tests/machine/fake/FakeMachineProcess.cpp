/*
 * Runs the fake machine as a child process and follows it through its standard streams. What
 * arrives is added to m_out and m_err, which are kept whole, so a wait looks for its answer in all
 * the output so far. The links the child prints are read once, when it reports ready. Stopping it
 * goes through a terminate request first and a kill if that runs out of time.
 */
#include "FakeMachineProcess.h"

#include <support/Wait.h>

#include <QDeadlineTimer>

#include <utility>

FakeMachineProcess::FakeMachineProcess(QString program)
    : m_program(std::move(program))
{
}

FakeMachineProcess::~FakeMachineProcess()
{
    // Asked first, so it takes its temporary card folder away.
    stop(5000);
}

bool FakeMachineProcess::start(const QStringList &arguments, int timeoutMs)
{
    timeoutMs = fenrik::test::guardMs(timeoutMs);
    m_process.start(m_program, arguments);
    if (!m_process.waitForStarted(timeoutMs))
        return false;
    const QDeadlineTimer deadline(timeoutMs);
    while (!m_out.contains("ready\n")) {
        if (m_process.state() == QProcess::NotRunning || deadline.hasExpired())
            return false;
        // At least 1 ms, since the time left can reach 0 after the check above; the loop then
        // looks at the state and the deadline again.
        m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        m_out += m_process.readAllStandardOutput();
        m_err += m_process.readAllStandardError();
    }
    for (const QByteArray &line : m_out.split('\n')) {
        const QString text = QString::fromLocal8Bit(line);
        if (text.startsWith(QLatin1String("tcp ")))
            m_tcp = text.mid(4);
        else if (text.startsWith(QLatin1String("pty ")))
            m_pty = text.mid(4);
        else if (text.startsWith(QLatin1String("sd ")))
            m_sd = text.mid(3);
    }
    return true;
}

bool FakeMachineProcess::inject(const QString &fault, int timeoutMs)
{
    timeoutMs = fenrik::test::guardMs(timeoutMs);
    const QByteArray taken = "faults set\n";
    // Earlier confirmations stay in m_out, so success is one more than before, not mere presence.
    // A refused fault is answered on the error stream only, so the wait then runs to the deadline
    // and returns false.
    const int before = m_out.count(taken);
    const QByteArray line =
        (fault == QLatin1String("clear") ? QByteArray("clear") : "fault " + fault.toUtf8()) + '\n';
    if (m_process.state() != QProcess::Running || m_process.write(line) != line.size())
        return false;
    const QDeadlineTimer deadline(timeoutMs);
    while (m_out.count(taken) == before) {
        if (m_process.state() == QProcess::NotRunning || deadline.hasExpired())
            return false;
        m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        m_out += m_process.readAllStandardOutput();
        m_err += m_process.readAllStandardError();
    }
    return true;
}

bool FakeMachineProcess::stop(int timeoutMs)
{
    timeoutMs = fenrik::test::guardMs(timeoutMs);
    if (m_process.state() == QProcess::NotRunning)
        return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    m_process.terminate();
    if (!m_process.waitForFinished(timeoutMs)) {
        // A forced end counts as a failure even though the process is gone.
        m_process.kill();
        m_process.waitForFinished(timeoutMs);
        return false;
    }
    return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}

QByteArray FakeMachineProcess::standardError()
{
    m_err += m_process.readAllStandardError();
    return m_err;
}

QString FakeMachineProcess::errorText() const
{
    return m_process.errorString() + QStringLiteral("; out: ") + QString::fromLocal8Bit(m_out)
           + QStringLiteral("; err: ") + QString::fromLocal8Bit(m_err);
}
