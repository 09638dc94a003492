/*
 * Runs socat as a child process that joins two pseudo terminals and reads their paths from what it
 * prints. start() has to succeed before the two end getters mean anything, since the paths come
 * from socat's log. stop() ends the process and is harmless when nothing runs, so the destructor
 * can call it in every state.
 */
#include "PtyPair.h"

#include <support/Wait.h>

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QStandardPaths>

PtyPair::~PtyPair()
{
    stop();
}

bool PtyPair::socatAvailable()
{
    return !QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty();
}

bool PtyPair::start()
{
    if (!socatAvailable())
        return false;
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(QStringLiteral("socat"),
                    {QStringLiteral("-d"), QStringLiteral("-d"),
                     QStringLiteral("pty,raw,echo=0"), QStringLiteral("pty,raw,echo=0")});
    if (!m_process.waitForStarted(fenrik::test::guardMs(3000)))
        return false;
    // socat names each pty on stderr ("PTY is /dev/pts/N") before it relays.
    static const QRegularExpression ptyLine(QStringLiteral("PTY is (\\S+)"));
    QByteArray log;
    int found = 0;
    QDeadlineTimer deadline(fenrik::test::guardMs(5000));
    // Each pass waits at most 100 ms, then adds whatever stderr holds to the log.
    while (found < 2 && !deadline.hasExpired()) {
        m_process.waitForReadyRead(100);
        log += m_process.readAllStandardError();
        // Counting starts again because the whole log is matched afresh: a line split over two
        // reads is still found, and no line counts twice.
        found = 0;
        auto matches = ptyLine.globalMatch(QString::fromLocal8Bit(log));
        while (matches.hasNext() && found < 2)
            m_ends[found++] = matches.next().captured(1);
    }
    if (found < 2 || !log.contains("starting data transfer loop")) {
        // The relay may still be a moment behind the second pty line.
        QDeadlineTimer relay(fenrik::test::guardMs(2000));
        while (!log.contains("starting data transfer loop") && !relay.hasExpired()) {
            m_process.waitForReadyRead(100);
            log += m_process.readAllStandardError();
        }
    }
    return found == 2;
}

void PtyPair::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    // A socat that ignores the polite request is killed, and the second wait reaps it.
    if (!m_process.waitForFinished(fenrik::test::guardMs(3000))) {
        m_process.kill();
        m_process.waitForFinished(fenrik::test::guardMs(3000));
    }
}

QString PtyPair::programEnd() const
{
    return m_ends[0];
}

QString PtyPair::machineEnd() const
{
    return m_ends[1];
}
