/*
 * Gives the stream interface a serial port that lives on a worker thread of its own, and runs file
 * transfers over that same port. Ordinary traffic passes through write, readAll and hasData, which
 * refuse while m_paused is set. The transfer engine works through read and send, which ignore that
 * flag, so a transfer keeps running while everything else is held back. The port's signals come
 * back through the private slots, which log or re-emit them.
 */
#include "SerialPortStream.h"

#include "ModuleBase.h"
#include "XMODEM.h"

#include "internal/Bytes.h"
#include "internal/StreamTransfer.h"
#include "internal/StreamTexts.h"

#include <QMutexLocker>
#include <QThread>

#include <fstream>
#include <system_error>

using Machine::Internal::toBytes;
using Machine::Internal::toVector;
using Machine::Internal::kMsgSerialClosed;
using Machine::Internal::kMsgSerialRemoved;
using Machine::Internal::kStreamThreadQuitMs;
using namespace Machine::Internal::TransferTexts;

namespace {

const char kSerialThreadName[] = "SerialPortIO";
const char kMsgStreamOpened[] = "Serial port opened";
const char kMsgNotOpen[] = "Serial Port is not open";
const char kMsgSerialPaused[] = "SerialPort other operations paused";
const char kMsgSerialResumed[] = "SerialPort other operations resumed";
const char kMsgUploadNotOpen[] = "Cannot upload: port is not open";
const char kMsgDownloadNotOpen[] = "Cannot download: port is not open";
const char kMsgThreadTimeout[] = "Serial I/O thread quit timeout, terminating";
const char kStatusPrefix[] = "Serial Stream - ";

constexpr int kCloseDrainMs = 500;
// In seconds, as the port's read expects, unlike the millisecond constants beside it.
constexpr double kReadAllTimeout = 0.1;
constexpr unsigned long kSerialThreadTerminateMs = 1000;

// Copies the address with each backslash written twice, so the three characters a\b become the
// four characters a\\b; a name without backslashes, such as COM3, comes out unchanged.
std::string doubledBackslashes(const std::string &address)
{
    std::string out;
    out.reserve(address.size());
    for (char c : address) {
        out += c;
        if (c == '\\')
            out += '\\';
    }
    return out;
}

} // namespace

SerialPortStream::SerialPortStream(QObject *parent)
    : BaseStream(parent)
    , m_thread(new QThread(this))
    , m_port(std::make_unique<SerialPort>())
{
    m_thread->setObjectName(QString::fromLatin1(kSerialThreadName));
    // The port is created without a parent because Qt refuses to move an object that has one to
    // another thread; the unique_ptr owns it instead.
    m_port->moveToThread(m_thread);
    m_thread->start(QThread::InheritPriority);

    // These are automatic connections: a signal raised on the port's thread is queued to the
    // thread the stream belongs to, so the slots run there and need its event loop.
    connect(m_port.get(), &SerialPort::portOpened, this, &SerialPortStream::onPortOpened);
    connect(m_port.get(), &SerialPort::portClosed, this, &SerialPortStream::onPortClosed);
    connect(m_port.get(), &SerialPort::errorOccurred, this, &SerialPortStream::onSerialError);
    connect(m_port.get(), &SerialPort::deviceRemoved, this,
            &SerialPortStream::onSerialDeviceRemoved);
    connect(m_port.get(), &SerialPort::dataReceived, this, &BaseStream::dataReceived);

    // The callbacks capture this, so the engine must not outlive the stream. They go through read
    // and send rather than readAll and write, which would return nothing or fail during a pause.
    m_engine = std::make_unique<XMODEM>(
        [this](int count, double timeoutSeconds) { return toBytes(read(count, timeoutSeconds)); },
        [this](const QByteArray &frame) { send(toVector(frame), 1.0); },
        QString::fromLatin1(XMODEM::MODE_SERIAL));
    m_engine->setLinkState([this] { return isOpen(); });
}

SerialPortStream::~SerialPortStream()
{
    // Closing runs on the port's thread, so it has to come before quit. Unlike close(), this path
    // does not wait for written bytes to leave.
    m_port->close();
    m_thread->quit();
    if (!m_thread->wait(kStreamThreadQuitMs)) {
        logWarning(kMsgThreadTimeout);
        m_thread->terminate();
        m_thread->wait(kSerialThreadTerminateMs);
    }
    // Done once the thread has been stopped. isOpen() tests m_port for null, so the engine's
    // link-state callback would still answer false from here on.
    m_port.reset();
    m_engine.reset();
}

bool SerialPortStream::open(const std::string &address)
{
    // The stream's own close() waits for pending output; leaving it to the port's open would close
    // the old device without that wait.
    if (isOpen())
        close();
    if (!m_port->open(doubledBackslashes(address), BAUD_RATE))
        return false;
    if (isOpen())
        m_port->resetDevice();
    // True means that the device was opened; the reset pulse before it reports no result.
    return true;
}

void SerialPortStream::close()
{
    if (!isOpen())
        return;
    // Closing drops what the port has not yet handed to the device.
    m_port->waitForWritten(kCloseDrainMs);
    // Runs whether or not the wait succeeded, so a stalled device delays closing by a bounded
    // time.
    m_port->close();
}

bool SerialPortStream::isOpen()
{
    return m_port && m_port->isOpen();
}

bool SerialPortStream::write(const std::vector<uint8_t> &data)
{
    if (m_paused.load())
        return false;
    if (!isOpen()) {
        logError(kMsgNotOpen);
        return false;
    }
    const int written = m_port->write(reinterpret_cast<const char *>(data.data()),
                                      static_cast<int>(data.size()));
    // A partial write counts as failure: 6 of 10 bytes taken gives false. Empty data on an open
    // port gives true, since 0 equals 0.
    return written == static_cast<int>(data.size());
}

std::vector<uint8_t> SerialPortStream::readAll()
{
    if (m_paused.load())
        return {};
    // Asks for just the number of bytes already buffered, so the time-out matters only when
    // another reader takes some of them between the two calls. There is no check for an open port,
    // because bytes received before a device was lost stay readable.
    return m_port->read(m_port->bytesAvailable(), kReadAllTimeout);
}

bool SerialPortStream::isReady()
{
    return isOpen() && m_port->bytesToWrite() == 0;
}

bool SerialPortStream::hasData()
{
    return !m_paused.load() && m_port->bytesAvailable() > 0;
}

std::vector<uint8_t> SerialPortStream::read(int maxBytes, double timeoutSeconds)
{
    return m_port->read(maxBytes, timeoutSeconds);
}

// The sending side of the engine. It works during a pause, ignores the time-out, and tells the
// caller nothing about a closed port or a short write.
void SerialPortStream::send(const std::vector<uint8_t> &data, double timeoutSeconds)
{
    Q_UNUSED(timeoutSeconds)
    if (isOpen())
        m_port->write(reinterpret_cast<const char *>(data.data()), static_cast<int>(data.size()));
}

// Blocks until the engine returns its outcome. It does not set m_paused itself, so a caller that
// must keep readAll from taking the machine's replies calls pauseOtherOperations first and
// resumeOtherOperations afterwards; the same holds for receiveFile.
bool SerialPortStream::sendFile(const std::string &localPath, const std::string &md5,
                                TransferProgressCallback progress)
{
    if (!isOpen()) {
        logError(kMsgUploadNotOpen);
        return false;
    }
    std::ifstream file;
    if (!Machine::Internal::openStreamUpload(file, localPath, md5))
        return false;
    const TransState outcome = m_engine->send(file, QString::fromStdString(md5), kTransferTimeout,
                                              XMODEM::ProgressCallback(progress));
    file.close();
    return Machine::Internal::finishStreamUpload(outcome, localPath);
}

bool SerialPortStream::receiveFile(const std::string &localPath, const std::string &md5,
                                   TransferProgressCallback progress)
{
    if (!isOpen()) {
        logError(kMsgDownloadNotOpen);
        return false;
    }
    std::ofstream file;
    if (!Machine::Internal::openStreamDownload(file, localPath, md5))
        return false;
    const TransState outcome =
        m_engine->recv(file, QString::fromStdString(md5), kReceiveFileRetries, kTransferTimeout,
                       kReceiveFileRetryDelay, XMODEM::ProgressCallback(progress));
    // Closing flushes what the stream still buffers, so the bytes are on disk before
    // finishStreamDownload, which is given the path and not the stream, does its work.
    file.close();

    return Machine::Internal::finishStreamDownload(outcome, localPath);
}

void SerialPortStream::cancelTransfer()
{
    // Only passes the request on; the blocked sendFile or receiveFile call still returns by itself
    // with the engine's outcome.
    m_engine->requestCancel();
}

int SerialPortStream::type()
{
    return TYPE_SERIAL;
}

std::string SerialPortStream::statusText()
{
    if (!isOpen())
        return std::string(kStatusPrefix) + "Not connected";
    const std::string name = m_port ? m_port->portName() : std::string("Unknown");
    // Each value is fetched separately, so the line is no single snapshot: Open can read No when
    // the port closes after the check above.
    return std::string(kStatusPrefix) + "Port: " + name + ", Baud: " + std::to_string(BAUD_RATE)
           + ", Open: " + (isOpen() ? "Yes" : "No")
           + ", Bytes available: " + std::to_string(m_port->bytesAvailable())
           + ", Bytes to write: " + std::to_string(m_port->bytesToWrite());
}

void SerialPortStream::pauseOtherOperations()
{
    // The lock keeps the flag change and its log line together when several threads pause and
    // resume. Readers of the flag do not take it, so a write that has already passed its check
    // still completes.
    QMutexLocker lock(&m_streamMutex);
    m_paused.store(true);
    logDebug(kMsgSerialPaused);
}

void SerialPortStream::resumeOtherOperations()
{
    QMutexLocker lock(&m_streamMutex);
    m_paused.store(false);
    logDebug(kMsgSerialResumed);
}

void SerialPortStream::setDataTerminalReadyFunction(SerialPort::ControlLineFunction function)
{
    // Needed before open(), which already sends the first reset pulse.
    m_port->setDataTerminalReadyFunction(std::move(function));
}

XMODEM &SerialPortStream::engine()
{
    return *m_engine;
}

void SerialPortStream::onPortOpened()
{
    logInfo(kMsgStreamOpened);
    emit portOpened();
}

void SerialPortStream::onPortClosed()
{
    logInfo(kMsgSerialClosed);
    emit portClosed();
}

void SerialPortStream::onSerialError(QString error)
{
    emit errorOccurred(error);
}

void SerialPortStream::onSerialDeviceRemoved(QString reason)
{
    logError(kMsgSerialRemoved + reason.toStdString());
    emit deviceRemoved(reason);
}
