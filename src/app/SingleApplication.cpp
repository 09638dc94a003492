/*
 * Lets one process at a time hold a lock file named after the key in the runtime folder, and
 * carries text from later starts to it. The constructor relays the router's signals as the
 * application's own, then either takes the lock and listens, or marks itself a second instance
 * that can only send. Received text goes through the gate to the router, while dispatchUrl reaches
 * the router directly. The event depth counted in notify is what the gate reads as its depth
 * source.
 */
#include "internal/SingleApplication.h"

#include "internal/HandOverGate.h"
#include "internal/StartupHandOver.h"
#include "internal/StartupHandOverChannel.h"
#include "internal/Log.h"

#include <platform/RuntimeFolder.h>

#include <QDir>
#include <QLockFile>
#include <QThread>

SingleApplication::SingleApplication(int &argc, char **argv, const QString &key)
    : QApplication(argc, argv), m_strKey(key)
{
    // Router and gate exist before the early returns below, so dispatchUrl also works in a process
    // that has no lock and no receiver.
    m_pRouter = new HandOverRouter(this);
    m_pGate = new HandOverGate(this);
    m_pGate->setDepthSource([this] { return m_nEventDepth; });
    connect(m_pRouter, &HandOverRouter::messageAvailable, this,
            &SingleApplication::messageAvailable);
    connect(m_pRouter, &HandOverRouter::sigReceivedUrlAndName, this,
            &SingleApplication::sigReceivedUrlAndName);
    connect(m_pRouter, &HandOverRouter::sigLogoutUserInfo, this,
            &SingleApplication::sigLogoutUserInfo);
    connect(m_pRouter, &HandOverRouter::sigOpenProject, this,
            &SingleApplication::sigOpenProject);
    connect(m_pRouter, &HandOverRouter::sigLocalModelUpload, this,
            &SingleApplication::sigLocalModelUpload);
    connect(m_pRouter, &HandOverRouter::sigActivateRequested, this,
            &SingleApplication::sigActivateRequested);

    QString folder = RuntimeFolder::path();
    if (folder.isEmpty()) {
        // Nothing private to share through: every start runs on its own.
        qCWarning(lcAppStartup) << "no private runtime folder; single-instance check skipped";
        return;
    }
    m_strServerName = QDir::fromNativeSeparators(folder) + QLatin1Char('/') + key;
    m_pLock = std::make_unique<QLockFile>(m_strServerName + QStringLiteral(".lock"));
    // Waits at most 100 ms. Without the lock no receiver is created, and sendMessage becomes
    // usable.
    if (!m_pLock->tryLock(100)) {
        m_bSecondInstance = true;
        qCDebug(lcAppStartup) << "Another instance is already running. ";
        return;
    }
    qCDebug(lcAppStartup) << "First instance started,acquired lock. ";
    m_pReceiver = new HandOverReceiver(this);
    connect(m_pReceiver, &HandOverReceiver::messageReceived, this,
            &SingleApplication::onMessageReceived);
    if (!m_pReceiver->listen(m_strServerName))
        qCWarning(lcAppStartup) << "hand-over server could not listen on" << m_strServerName;
}

SingleApplication::~SingleApplication()
{
    releaseInstance();
}

bool SingleApplication::sendMessage(const QString &message, int timeoutMs)
{
    if (!m_bSecondInstance)
        return false;
    qCDebug(lcAppStartup) << "message===" << redactedForLog(message);
    return sendHandOverMessage(m_strServerName, message, timeoutMs);
}

void SingleApplication::dispatchUrl(const QString &text)
{
    m_pRouter->dispatchUrl(text);
}

bool SingleApplication::dispatchBridgeStart(const QString &text)
{
    return m_pRouter->dispatchBridgeStart(text);
}

void SingleApplication::releaseInstance()
{
    // The receiver closes before the lock is given up, so the next process to get the lock does
    // not meet a server still listening here. After a restart the destructor calls this a second
    // time.
    if (m_pReceiver)
        m_pReceiver->close();
    if (m_pLock && m_pLock->isLocked())
        m_pLock->unlock();
}

bool SingleApplication::notify(QObject *receiver, QEvent *event)
{
    // Workers' events pass here too; only the GUI thread's nesting matters.
    if (QThread::currentThread() != thread())
        return QApplication::notify(receiver, event);
    // Counts one delivery and uncounts it on every way out, exceptions included. A handler that
    // runs a nested event loop brings the depth to 2 while an inner event is delivered.
    struct Level
    {
        int &depth;
        explicit Level(int &d) : depth(d) { ++depth; }
        ~Level() { --depth; }
    } level(m_nEventDepth);
    return QApplication::notify(receiver, event);
}

void SingleApplication::onMessageReceived(const QString &message)
{
    // The closure holds its own copy of the message, so it can run after this slot has returned.
    m_pGate->post([this, message] { m_pRouter->dispatchUrl(message); });
}
