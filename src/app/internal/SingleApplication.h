#pragma once

#include <QApplication>
#include <QString>

#include <memory>

class HandOverGate;
class HandOverReceiver;
class HandOverRouter;
class QLockFile;

// The program's instance key: a start with this key finds a running one by it.
inline constexpr char kProgramInstanceKey[] = "com.fenrik.fenrikstudio";

// The application object, one per user: the first start takes an instance lock
// and listens for hand-overs; a later start finds the lock held and only sends
// its argument to the first (see StartupHandOver.h for the texts and routes).
// The lock and the socket live in the user's private runtime folder.
class SingleApplication : public QApplication
{
    Q_OBJECT

public:
    SingleApplication(int &argc, char **argv, const QString &key);
    ~SingleApplication() override;

    bool isSecondInstance() const { return m_bSecondInstance; }

    // Second instance only: sends `message` to the first. false in the first
    // instance or when the first cannot be reached within `timeoutMs`.
    bool sendMessage(const QString &message, int timeoutMs);

    void dispatchUrl(const QString &text);
    bool dispatchBridgeStart(const QString &text);

    // Stops listening and releases the lock before the program starts a fresh
    // copy of itself, which would otherwise find the lock held and hand over
    // to this ending process.
    void releaseInstance();

    // "<runtime folder>/<key>"; the lock file adds ".lock".
    QString serverName() const { return m_strServerName; }

    // Every hand-over received waits here until the program is at rest (see HandOverGate).
    HandOverGate *handOverGate() const { return m_pGate; }
    // How deep events are being delivered on the GUI thread now: 1 inside a handler of the
    // top-level loop, more inside a loop that a handler runs.
    int eventDepth() const { return m_nEventDepth; }

    bool notify(QObject *receiver, QEvent *event) override;

signals:
    void messageAvailable(const QString &code, const QString &state);
    void sigReceivedUrlAndName(const QString &url, const QString &strName);
    void sigLogoutUserInfo();
    void sigOpenProject(const QString &filepath);
    void sigLocalModelUpload(int protocolVersion, const QString &requestId, const QString &token,
                             const QString &origin);
    void sigActivateRequested();

private:
    void onMessageReceived(const QString &message);

    QString m_strKey;
    QString m_strServerName;
    std::unique_ptr<QLockFile> m_pLock;
    HandOverReceiver *m_pReceiver = nullptr;
    HandOverRouter *m_pRouter = nullptr;
    HandOverGate *m_pGate = nullptr;
    int m_nEventDepth = 0;
    bool m_bSecondInstance = false;
};
