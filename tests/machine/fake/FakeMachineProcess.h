#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// The fake machine program (fenrik-fake-machine) run as a child, for tests that meet the
// machine as a person does. start() waits for its "ready" line and reads what it opened.
class FakeMachineProcess
{
public:
    explicit FakeMachineProcess(QString program);
    ~FakeMachineProcess();
    FakeMachineProcess(const FakeMachineProcess &) = delete;
    FakeMachineProcess &operator=(const FakeMachineProcess &) = delete;

    // False when it did not come up within timeoutMs (a guard, stretched on a loaded machine);
    // errorText() then says why.
    bool start(const QStringList &arguments, int timeoutMs = 20000);
    // Switches a fault on while it runs ("silent", "drop-after=1", ...; see its --help), or
    // every fault off with "clear"; true once it has taken it.
    bool inject(const QString &fault, int timeoutMs = 20000);
    // Asks it to end (SIGTERM) and waits; true when it ended by itself with status 0.
    bool stop(int timeoutMs = 10000);

    QString tcpAddress() const { return m_tcp; }
    QString ptyPath() const { return m_pty; }
    QString sdFolder() const { return m_sd; }
    QString errorText() const;
    QByteArray standardError();

private:
    QString m_program;
    QProcess m_process;
    QByteArray m_out;
    QByteArray m_err;
    QString m_tcp;
    QString m_pty;
    QString m_sd;
};
