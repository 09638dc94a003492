#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class LocalModelService;
class QThread;

// The one owner of the local model bridge: runs one LocalModelService at a time on a thread of
// its own for each bridge start request and hands every received model file to the main window
// (its slot sltOpenUploadedModel(QString, int)) once that window is set and ready.
// GUI thread only.
class LocalModelController : public QObject
{
    Q_OBJECT

public:
    // The process-wide controller, created on first use and never destroyed.
    static LocalModelController *instance();

    // A controller of its own, for tests; the program uses instance(). Stops its service and
    // joins its thread when destroyed.
    explicit LocalModelController(QObject *parent = nullptr);
    ~LocalModelController() override;

    // The window (any object with that slot) is not owned; a deleted window simply receives
    // nothing.
    void setMainWindow(QObject *window);
    void setMainWindowReady();

    // Where services started from now on listen and store files; for tests (0: any free port,
    // empty: the user's download folder).
    void setServicePort(quint16 port);
    void setUploadDirectory(const QString &directory);
    // The file kinds services started from now on store (see LocalModelService).
    void setAcceptedSuffixes(const QStringList &suffixes);
    QStringList acceptedSuffixes() const { return m_acceptedSuffixes; }
    // The port of the running service once it listens, else 0.
    quint16 servicePort() const;
    // Whether a service or its thread still exists (false once the thread has ended).
    bool hasService() const;
    // Asks a running service to stop; its thread ends shortly after.
    void stopService();

signals:
    // The bridge could not serve a start request, in words for the user: its port is held by
    // another program, or the request's token may have reached one.
    void bridgeUnavailable(const QString &message);

public slots:
    void startUpload(int protocolVersion, const QString &requestId, const QString &token,
                     const QString &origin);

private slots:
    void onServiceStarted(quint16 port);
    void onServiceListenFailed(quint16 port);
    void onModelFileReceived(const QString &requestId, const QString &filePath, int axisCount);
    void onServiceError(const QString &error);
    void onServiceFinished();
    void onServiceThreadFinished();

private:
    void startService(int nProtocolVersion, const QString &strRequestId, const QString &strToken,
                      const QString &strOrigin);
    void deliverPendingModel();

    QPointer<QObject> m_mainWindow;
    bool m_mainWindowReady = false;
    std::unique_ptr<LocalModelService> m_service;
    QPointer<QThread> m_serviceThread;
    QString requestId;
    QString m_pendingModelPath;
    int m_pendingFourAxis = -1;
    int m_restartProtocolVersion = 1;
    QString m_restartRequestId;
    QString m_restartToken;
    QString m_restartOrigin;
    bool m_restartPending = false;

    quint16 m_servicePort;
    QString m_uploadDirectory;
    QStringList m_acceptedSuffixes;
    quint16 m_runningPort = 0;
    // The token of the service started last, and the tokens of start requests whose service
    // could not listen: the page may have sent those to whoever held the port, so they are
    // never accepted again.
    QString m_strServiceToken;
    QStringList m_lstRefusedTokens;
};
