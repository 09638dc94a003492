/*
 * Wraps a QSerialPort so that other threads can open, read, write and configure it. Work on the
 * port goes through runOnPortThread() to the thread this object lives on, and the functions named
 * Body expect to be there already. Incoming bytes are moved by onReadyRead() into m_receiveBuffer,
 * where read() takes them under m_readMutex and sleeps on m_dataReady while too few are there. The
 * atomic m_open gives each caller a quick test without a thread change, and m_infoMutex guards the
 * port name and the last error.
 */
#include "SerialPort.h"

#include "ModuleBase.h"

#include "internal/StreamTexts.h"
#include "internal/ThreadCall.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSerialPortInfo>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstring>

using Machine::Internal::kMsgSerialClosed;
using Machine::Internal::kMsgSerialRemoved;

namespace {

const char kMsgPortOpened[] = "Serial port opened: ";
const char kMsgOpenFailed[] = "Failed to open serial port: ";
const char kMsgWriteError[] = "Serial port write error: ";
const char kMsgPortError[] = "Serial port error: ";

// Readers wake at least this often so that a close is noticed promptly.
constexpr unsigned long kReadSliceMs = 50;
constexpr unsigned long kResetPulseMs = 500;

// The errors taken to mean that the device is gone, which close the port. A ReadError is not among
// them, because it needs the look at the device file below.
bool isRemovalClass(QSerialPort::SerialPortError error)
{
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
    case QSerialPort::PermissionError:
    case QSerialPort::ResourceError:
    case QSerialPort::UnsupportedOperationError:
        return true;
    default:
        return false;
    }
}

// A device that vanished reads end-of-file, which Qt reports as a read error
// with whatever errno was left over: the device file tells the removal.
bool deviceFileGone(const QSerialPort &port)
{
#ifdef Q_OS_UNIX
    // "ttyUSB0" is looked up as "/dev/ttyUSB0", while a name that starts with a slash is used as
    // it is.
    const QString name = port.portName();
    return !QFileInfo::exists(name.startsWith(QLatin1Char('/')) ? name
                                                               : QStringLiteral("/dev/") + name);
#else
    Q_UNUSED(port)
    return false;
#endif
}

} // namespace

// The port is a child of this object, so moveToThread() takes it along and both stay on one
// thread.
SerialPort::SerialPort(QObject *parent)
    : QObject(parent)
    , m_port(new QSerialPort(this))
{
    qRegisterMetaType<QSerialPort::SerialPortError>("QSerialPort::SerialPortError");
    connect(m_port, &QSerialPort::readyRead, this, &SerialPort::onReadyRead);
    connect(m_port, &QSerialPort::errorOccurred, this, &SerialPort::onErrorOccurred);
}

SerialPort::~SerialPort()
{
    close();
}

// Bodies capture the caller's locals by reference, so they must have finished by the time this
// returns.
template <typename Body>
auto SerialPort::runOnPortThread(Body body, decltype(body()) fallback) -> decltype(body())
{
    return callOnObjectThread(this, std::move(body), fallback);
}

bool SerialPort::open(const std::string &portName, int baudRate)
{
    // Closing through close() sends portClosed for the old link before portOpened for the new one.
    // Both are emitted on the calling thread, after the body has run.
    if (m_open.load())
        close();
    const QString name = QString::fromStdString(portName);
    if (runOnPortThread([this, &name, baudRate] { return openBody(name, baudRate); }, false)) {
        emit portOpened();
        return true;
    }
    return false;
}

bool SerialPort::openBody(const QString &name, int baudRate)
{
    // Looks at the port itself, since another thread may have opened it after the test in open().
    if (m_port->isOpen())
        closeBody();
    // Arms the single removal report again for this opening.
    m_removalHandled.store(false);
    {
        // What the last device left unread is not this link's.
        QMutexLocker lock(&m_readMutex);
        m_receiveBuffer.clear();
    }
    m_port->setPortName(name);
    // The line settings are made afresh for each opening, so what the setters changed on an
    // earlier link does not carry over.
    m_port->setBaudRate(baudRate, QSerialPort::AllDirections);
    m_port->setDataBits(QSerialPort::Data8);
    m_port->setParity(QSerialPort::NoParity);
    m_port->setStopBits(QSerialPort::OneStop);
    m_port->setFlowControl(QSerialPort::NoFlowControl);
    if (m_port->open(QIODevice::ReadWrite)) {
        {
            QMutexLocker lock(&m_infoMutex);
            m_portName = name.toStdString();
            m_lastError.clear();
        }
        // Set last, so that a thread which sees the port open also finds its name stored. After a
        // failed opening the previous name stays.
        m_open.store(true);
        logInfo(kMsgPortOpened + name.toStdString() + " at " + std::to_string(baudRate) + " baud");
        return true;
    }
    const QString error = m_port->errorString();
    setLastError(error);
    logError(kMsgOpenFailed + name.toStdString() + " - " + error.toStdString());
    return false;
}

void SerialPort::close()
{
    // closeBody() returns false when the port was closed already, so a second close() sends no
    // signal.
    if (runOnPortThread([this] { return closeBody(); }, false))
        emit portClosed();
}

bool SerialPort::closeBody(ReceivedBytes received)
{
    if (!m_port->isOpen()) {
        m_open.store(false);
        return false;
    }
    m_port->close();
    m_open.store(false);
    {
        // m_open is false before the mutex is taken. A reader holds this mutex from its test of
        // m_open until it waits, so it either sees the close or is already waiting and gets the
        // wake.
        QMutexLocker lock(&m_readMutex);
        if (received == ReceivedBytes::Drop)
            m_receiveBuffer.clear();
        m_dataReady.wakeAll();
    }
    logInfo(kMsgSerialClosed);
    return true;
}

bool SerialPort::isOpen() const
{
    return m_open.load();
}

// Returns how many bytes the port has accepted for sending, not how many have left;
// waitForWritten() waits for those. 0 stands for a closed port, bad arguments and a failed write
// alike.
int SerialPort::write(const char *data, int length)
{
    if (!m_open.load() || !data || length <= 0)
        return 0;
    const QByteArray bytes(data, length);
    return runOnPortThread(
        [this, &bytes]() -> int {
            const qint64 written = m_port->write(bytes);
            if (written < 0) {
                logError(kMsgWriteError + m_port->errorString().toStdString());
                return 0;
            }
            return static_cast<int>(written);
        },
        0);
}

std::vector<uint8_t> SerialPort::read(int maxBytes, double timeoutSeconds)
{
    std::vector<uint8_t> out;
    if (maxBytes <= 0)
        return out;
    out.resize(static_cast<size_t>(maxBytes));
    // The vector has its full size first, so that the other read() can fill it in place, and is
    // then cut to what arrived.
    const int count = read(reinterpret_cast<char *>(out.data()), maxBytes, timeoutSeconds);
    out.resize(static_cast<size_t>(count));
    return out;
}

// Waits until maxBytes are buffered, the port closes or time is up, then hands out what is there.
// Asked for 9 bytes within 0.2 s with only 5 arriving, it takes the full 200 ms and returns 5. A
// timeout of 0 takes what is buffered at once. On the port's own thread the wait gains nothing,
// since onReadyRead() needs that thread to deliver bytes.
int SerialPort::read(char *destination, int maxBytes, double timeoutSeconds)
{
    // A closed port still hands out what it buffered, without waiting.
    if (!destination || maxBytes <= 0)
        return 0;
    using Clock = std::chrono::steady_clock;
    const auto deadline =
        Clock::now() + std::chrono::milliseconds(static_cast<long long>(timeoutSeconds * 1000.0));
    QMutexLocker lock(&m_readMutex);
    while (m_receiveBuffer.size() < maxBytes && m_open.load()) {
        const auto now = Clock::now();
        if (now >= deadline)
            break;
        const auto remaining =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
        // The wait releases the mutex, without which onReadyRead() could not append. The division
        // to whole milliseconds rounds down, so 1 is added: with 0.4 ms left it sleeps 1 ms
        // instead of spinning on a wait of 0. With 200 ms left the slice limits it to 50 ms.
        m_dataReady.wait(&m_readMutex,
                         std::min<unsigned long>(static_cast<unsigned long>(remaining) + 1,
                                                 kReadSliceMs));
    }
    const int count = std::min(maxBytes, static_cast<int>(m_receiveBuffer.size()));
    if (count > 0) {
        std::memcpy(destination, m_receiveBuffer.constData(), static_cast<size_t>(count));
        // Bytes beyond maxBytes stay in front for the next read.
        m_receiveBuffer.remove(0, count);
    }
    return count;
}

int SerialPort::bytesAvailable()
{
    // Counts only what onReadyRead() has moved over, not what the port still holds.
    QMutexLocker lock(&m_readMutex);
    return static_cast<int>(m_receiveBuffer.size());
}

int SerialPort::bytesToWrite()
{
    if (!m_open.load())
        return 0;
    return runOnPortThread([this] { return static_cast<int>(m_port->bytesToWrite()); }, 0);
}

bool SerialPort::waitForWritten(int timeoutMs)
{
    // A closed port has nothing left to send, which counts as written.
    if (!m_open.load())
        return true;
    return runOnPortThread(
        [this, timeoutMs] {
            // One deadline covers the whole loop, because each wait may end after part of the
            // data: with 1000 ms given and 300 ms used, the next wait gets 700 ms. A timeout of 0
            // or less only checks whether anything is pending.
            const QDeadlineTimer deadline(timeoutMs);
            while (m_port->isOpen() && m_port->bytesToWrite() > 0) {
                const qint64 left = deadline.remainingTime();
                if (left <= 0 || !m_port->waitForBytesWritten(static_cast<int>(left)))
                    break;
            }
            return m_port->bytesToWrite() == 0;
        },
        false);
}

void SerialPort::clear()
{
    if (!m_open.load())
        return;
    runOnPortThread(
        [this] {
            clearBody();
            return true;
        },
        false);
}

void SerialPort::clearBody()
{
    // Drops the unread input of the driver and of QSerialPort, then our own buffer. onReadyRead()
    // runs on this same thread and so cannot refill the buffer between the two steps. Bytes
    // waiting to be sent are left alone.
    m_port->clear(QSerialPort::Input);
    QMutexLocker lock(&m_readMutex);
    m_receiveBuffer.clear();
}

void SerialPort::resetDevice()
{
    if (!m_open.load())
        return;
    runOnPortThread(
        [this] {
            // Looked at again, because the port may have closed between the test above and this
            // body's turn on its thread.
            if (!m_port->isOpen())
                return false;
            const auto setDtr = m_dtrFunction ? m_dtrFunction : [](QSerialPort &device, bool on) {
                return device.setDataTerminalReady(on);
            };
            // DTR is held low for 500 ms, then raised, and the device gets another 500 ms. The
            // input is dropped before the line rises, so older bytes are gone while what the
            // device sends afterwards is kept. The port's thread sleeps through the whole second
            // and delivers nothing meanwhile.
            setDtr(*m_port, false);
            QThread::msleep(kResetPulseMs);
            clearBody();
            setDtr(*m_port, true);
            QThread::msleep(kResetPulseMs);
            return true;
        },
        false);
}

void SerialPort::setDataTerminalReadyFunction(ControlLineFunction function)
{
    runOnPortThread(
        [this, &function] {
            // Set on the port's thread, where resetDevice() uses it, so it needs no lock. An empty
            // function brings back the port's own DTR call.
            m_dtrFunction = std::move(function);
            return true;
        },
        false);
}

std::string SerialPort::portName() const
{
    // The name stays after a close, which is why the removal message can still show it.
    QMutexLocker lock(&m_infoMutex);
    return m_portName;
}

std::string SerialPort::lastError() const
{
    QMutexLocker lock(&m_infoMutex);
    return m_lastError;
}

void SerialPort::setLastError(const QString &text)
{
    QMutexLocker lock(&m_infoMutex);
    m_lastError = text.toStdString();
}

bool SerialPort::setBaudRate(int baudRate)
{
    // Like the other setters, this needs an open port and lasts until the next opening.
    if (!m_open.load())
        return false;
    return runOnPortThread(
        [this, baudRate] { return m_port->setBaudRate(baudRate, QSerialPort::AllDirections); },
        false);
}

bool SerialPort::setDataBits(int dataBits)
{
    if (!m_open.load() || dataBits < 5 || dataBits > 8)
        return false;
    // Qt's DataBits values are the bit counts themselves, so after the range check the cast always
    // gives a named value.
    const auto value = static_cast<QSerialPort::DataBits>(dataBits);
    return runOnPortThread([this, value] { return m_port->setDataBits(value); }, false);
}

bool SerialPort::setParity(int parity)
{
    // A table instead of a cast, because these numbers do not match Qt's: 1 means even parity
    // here, while QSerialPort::EvenParity is 2.
    static const QSerialPort::Parity kParity[] = {QSerialPort::NoParity, QSerialPort::EvenParity,
                                                  QSerialPort::OddParity, QSerialPort::SpaceParity,
                                                  QSerialPort::MarkParity};
    if (!m_open.load() || parity < 0 || parity > 4)
        return false;
    const auto value = kParity[parity];
    return runOnPortThread([this, value] { return m_port->setParity(value); }, false);
}

bool SerialPort::setStopBits(int stopBits)
{
    QSerialPort::StopBits value = QSerialPort::OneStop;
    // 3 stands for one and a half stop bits. Other numbers are refused before the port is looked
    // at.
    switch (stopBits) {
    case 1: value = QSerialPort::OneStop; break;
    case 2: value = QSerialPort::TwoStop; break;
    case 3: value = QSerialPort::OneAndHalfStop; break;
    default: return false;
    }
    if (!m_open.load())
        return false;
    return runOnPortThread([this, value] { return m_port->setStopBits(value); }, false);
}

bool SerialPort::setFlowControl(int flowControl)
{
    // The index is the argument: 0 for none, 1 for hardware and 2 for software flow control.
    static const QSerialPort::FlowControl kFlow[] = {
        QSerialPort::NoFlowControl, QSerialPort::HardwareControl, QSerialPort::SoftwareControl};
    if (!m_open.load() || flowControl < 0 || flowControl > 2)
        return false;
    const auto value = kFlow[flowControl];
    return runOnPortThread([this, value] { return m_port->setFlowControl(value); }, false);
}

bool SerialPort::setRequestToSend(bool set)
{
    if (!m_open.load())
        return false;
    return runOnPortThread([this, set] { return m_port->setRequestToSend(set); }, false);
}

bool SerialPort::setDataTerminalReady(bool set)
{
    if (!m_open.load())
        return false;
    // Goes straight to the port; the function installed for resetDevice() is not used here.
    return runOnPortThread([this, set] { return m_port->setDataTerminalReady(set); }, false);
}

bool SerialPort::setBreakEnabled(bool set)
{
    if (!m_open.load())
        return false;
    return runOnPortThread([this, set] { return m_port->setBreakEnabled(set); }, false);
}

std::vector<std::string> SerialPort::availablePorts()
{
    std::vector<std::string> names;
    const auto ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : ports)
        names.push_back(info.portName().toStdString());
    return names;
}

void SerialPort::onReadyRead()
{
    // Read before the lock is taken, so readers are held up only for the append.
    const QByteArray bytes = m_port->readAll();
    if (bytes.isEmpty())
        return;
    QMutexLocker lock(&m_readMutex);
    m_receiveBuffer.append(bytes);
    m_dataReady.wakeAll();
}

void SerialPort::onErrorOccurred(QSerialPort::SerialPortError error)
{
    // QSerialPort also raises this signal when it resets its error state.
    if (error == QSerialPort::NoError)
        return;
    const bool removal = isRemovalClass(error)
                         || (error == QSerialPort::ReadError && deviceFileGone(*m_port));
    // One removal report per opening: a vanished device keeps raising errors.
    if (removal && m_removalHandled.exchange(true))
        return;
    // Taken before the port is closed below, since closing a QIODevice resets its error string.
    const QString text = m_port->errorString();
    setLastError(text);
    logError(kMsgPortError + text.toStdString());
    // Errors during an opening arrive here as well. They are stored and logged, but open() reports
    // them through its result instead of a signal.
    if (!m_open.load())
        return;
    if (removal) {
        // The device's last bytes (the machine's parting frames) stay
        // readable: the link's owner parses them before it handles the loss.
        onReadyRead();
        // Closing discards what QSerialPort still holds, so the bytes had to be moved over first.
        // Keep then spares them in our buffer.
        closeBody(ReceivedBytes::Keep);
        logInfo(kMsgSerialRemoved + portName());
        // Sent after the close, so slots find isOpen() false. portClosed is not sent for a
        // removal.
        emit deviceRemoved(text);
    } else {
        // Other errors leave the port open.
        emit errorOccurred(text);
    }
}
