#pragma once

#include <QProcess>
#include <QString>

// Two connected pseudo terminals from socat, standing in for a serial cable.
// start() fails (and tests skip) when socat is not installed.
class PtyPair
{
public:
    PtyPair() = default;
    ~PtyPair();
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    static bool socatAvailable();
    bool start();
    // Ends socat: both ends vanish as a pulled cable would.
    void stop();
    QString programEnd() const;
    QString machineEnd() const;

private:
    QProcess m_process;
    QString m_ends[2];
};
