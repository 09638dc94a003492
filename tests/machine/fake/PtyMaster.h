#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

class QSocketNotifier;

// The machine's end of a pseudo terminal, as a QIODevice: the program opens the other end
// (slavePath) as its serial port. The pty is raw (no echo, no line editing). The device keeps
// its own handle of the other end, so a program that closes the port and opens it again
// finds the same machine.
class PtyMaster : public QIODevice
{
public:
    explicit PtyMaster(QObject *parent = nullptr);
    ~PtyMaster() override;

    // Opens a new pty; false when the system has none to give.
    bool openPty();
    QString slavePath() const { return m_slavePath; }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;
    qint64 bytesToWrite() const override { return m_out.size(); }
    void close() override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    void onReadable();
    void flush();

    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    QSocketNotifier *m_readNotifier = nullptr;
    QSocketNotifier *m_writeNotifier = nullptr;
    QByteArray m_in;
    QByteArray m_out;
};
