/*
 * Offers the master end of a pseudo terminal as a QIODevice, so that a test can talk to a program
 * that opens the slave path. openPty() creates the pair; after that socket notifiers move bytes
 * between the descriptor and the buffers m_in and m_out, which needs a running event loop.
 */
#include "PtyMaster.h"

#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

// What one wake-up reads at most; the rest waits for the next.
constexpr int kReadChunk = 65536;

} // namespace

PtyMaster::PtyMaster(QObject *parent)
    : QIODevice(parent)
{
}

PtyMaster::~PtyMaster()
{
    close();
}

bool PtyMaster::openPty()
{
    if (m_master >= 0)
        return false;
    char name[256] = {};
    termios raw{};
    cfmakeraw(&raw);
    // Raw mode keeps the terminal from echoing or translating bytes. The slave stays open here
    // too, so the master sees no hang-up when the program closes its end.
    if (::openpty(&m_master, &m_slave, name, &raw, nullptr) != 0)
        return false;
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
    ::fcntl(m_slave, F_SETFD, FD_CLOEXEC);
    m_slavePath = QString::fromLocal8Bit(name);
    m_readNotifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &PtyMaster::onReadable);
    m_writeNotifier = new QSocketNotifier(m_master, QSocketNotifier::Write, this);
    // Enabled only while output is waiting; otherwise it would fire constantly, as the pty mostly
    // has room.
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &PtyMaster::flush);
    return QIODevice::open(QIODevice::ReadWrite | QIODevice::Unbuffered);
}

void PtyMaster::close()
{
    if (m_master < 0)
        return;
    QIODevice::close();
    // The notifiers go before the descriptors are closed, so none watches a dead number.
    delete m_readNotifier;
    delete m_writeNotifier;
    m_readNotifier = nullptr;
    m_writeNotifier = nullptr;
    ::close(m_master);
    ::close(m_slave);
    m_master = -1;
    m_slave = -1;
    m_in.clear();
    m_out.clear();
}

qint64 PtyMaster::bytesAvailable() const
{
    return m_in.size() + QIODevice::bytesAvailable();
}

void PtyMaster::onReadable()
{
    char buffer[kReadChunk];
    const ssize_t n = ::read(m_master, buffer, sizeof buffer);
    if (n > 0) {
        m_in.append(buffer, int(n));
        emit readyRead();
    }
}

qint64 PtyMaster::readData(char *data, qint64 maxSize)
{
    const qint64 n = qMin<qint64>(maxSize, m_in.size());
    memcpy(data, m_in.constData(), size_t(n));
    m_in.remove(0, int(n));
    return n;
}

qint64 PtyMaster::writeData(const char *data, qint64 size)
{
    m_out.append(data, int(size));
    flush();
    // Reports everything as taken, since m_out keeps what the pty did not accept.
    return size;
}

void PtyMaster::flush()
{
    while (!m_out.isEmpty()) {
        const ssize_t n = ::write(m_master, m_out.constData(), size_t(m_out.size()));
        if (n <= 0) {
            // A full pty buffer: go on when the other end has read.
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && m_writeNotifier)
                m_writeNotifier->setEnabled(true);
            return;
        }
        // After a partial write the rest moves to the front: 10000 bytes with 4000 taken leave
        // 6000 for the next round.
        m_out.remove(0, int(n));
    }
    if (m_writeNotifier)
        m_writeNotifier->setEnabled(false);
}
