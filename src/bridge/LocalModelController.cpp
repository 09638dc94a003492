/*
 * Runs the local service that receives a model from a web page and passes the file to the main
 * window. startUpload() checks a request and startService() puts a new LocalModelService on its
 * own thread; its signals come back to this object's thread. Shutdown is a chain: stop, the
 * service's finished signal, the thread's end, then onServiceThreadFinished(), which frees both
 * and starts a waiting replacement. A received file is held as a pending path until the window is
 * set and ready.
 */
#include "LocalModelController.h"

#include "internal/LocalModelService.h"
#include "internal/BridgeHttp.h"
#include "internal/Log.h"

#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QThread>
#include <QUrl>

namespace {

// Called by name, so a renamed slot or changed parameters in the main window show up only at run
// time, as a logged warning.
const char kOpenUploadedModelSlot[] = "sltOpenUploadedModel";

const char kLogUnsupportedVersion[] = "LocalModelController: unsupported protocolVersion";
const char kLogEmptyIdOrToken[] = "LocalModelController: requestId or token is empty";
const char kLogOriginNotAllowed[] = "LocalModelController: origin is not allowed";
const char kLogUploadInProgress[] =
    "LocalModelController: ignore bridge/start, upload in progress, requestId =";
const char kLogReplaceIdle[] = "LocalModelController: replace idle service, new requestId =";
const char kLogStartUpload[] = "LocalModelController: start upload, requestId =";
const char kLogOrigin[] = "origin =";
const char kLogReady[] = "LocalModelController: local model service ready on 127.0.0.1:";
const char kLogError[] = "LocalModelController:";
const char kLogMismatchedId[] = "LocalModelController: ignore mismatched requestId";
const char kLogRemoveFailed[] = "LocalModelController: failed to remove temp file";
const char kLogMissingFile[] = "LocalModelController: uploaded file does not exist";
const char kLogReceived[] = "LocalModelController: model file received";
const char kLogRestart[] = "LocalModelController: restart service with requestId =";
const char kLogCannotOpen[] = "LocalModelController: main window cannot open uploaded model";
const char kLogListenFailed[] =
    "LocalModelController: the bridge port is held by another program, port";
const char kLogRefusedToken[] =
    "LocalModelController: start request refused, its token was issued while the port was held "
    "by another program, requestId =";

// Start links are outside input: only the latest refused tokens are kept.
constexpr int kMaxRefusedTokens = 32;

} // namespace

LocalModelController *LocalModelController::instance()
{
    // Created on the first call and held by pointer, so its destructor does not run at program
    // exit.
    static LocalModelController *controller = new LocalModelController;
    return controller;
}

LocalModelController::LocalModelController(QObject *parent)
    : QObject(parent), m_servicePort(LocalModelService::defaultPort)
{
}

LocalModelController::~LocalModelController()
{
    // Cleared first, so that ending the old service does not start a new one during destruction.
    m_restartPending = false;
    if (m_serviceThread) {
        // The blocking call lets the service stop on its own thread before that thread's loop
        // ends. Without a running thread nobody would answer it and this one would wait for ever.
        if (m_service && m_serviceThread->isRunning())
            QMetaObject::invokeMethod(m_service.get(), "stop", Qt::BlockingQueuedConnection);
        m_serviceThread->quit();
        m_serviceThread->wait();
    }
    m_service.reset();
}

void LocalModelController::setMainWindow(QObject *window)
{
    m_mainWindow = window;
    // The window and its readiness may come in either order; each setter tries the delivery, and
    // the later one succeeds.
    deliverPendingModel();
}

void LocalModelController::setMainWindowReady()
{
    m_mainWindowReady = true;
    deliverPendingModel();
}

void LocalModelController::setServicePort(quint16 port)
{
    // Read when a service is started; one already running keeps its port.
    m_servicePort = port;
}

void LocalModelController::setUploadDirectory(const QString &directory)
{
    m_uploadDirectory = directory;
}

void LocalModelController::setAcceptedSuffixes(const QStringList &suffixes)
{
    m_acceptedSuffixes = suffixes;
}

quint16 LocalModelController::servicePort() const
{
    return m_runningPort;
}

bool LocalModelController::hasService() const
{
    // Stays true while a stopped service winds down, until its thread has finished.
    return m_service || m_serviceThread;
}

void LocalModelController::stopService()
{
    // An explicit stop also cancels a replacement that waits for the old service to end.
    m_restartPending = false;
    if (m_service)
        QMetaObject::invokeMethod(m_service.get(), "stop", Qt::QueuedConnection);
}

void LocalModelController::startUpload(int protocolVersion, const QString &strRequestId,
                                       const QString &strToken, const QString &strOrigin)
{
    if (protocolVersion != BridgeHttp::kProtocolVersion) {
        qCWarning(lcAppBridge) << kLogUnsupportedVersion << protocolVersion;
        return;
    }
    const QString newRequestId = strRequestId.trimmed();
    const QString newToken = strToken.trimmed();
    if (newRequestId.isEmpty() || newToken.isEmpty()) {
        qCWarning(lcAppBridge) << kLogEmptyIdOrToken;
        return;
    }
    // A token stays refused after the port is free again, because the web page may already have
    // sent it to the program that held the port. The web page has to issue a new one.
    if (m_lstRefusedTokens.contains(newToken)) {
        qCWarning(lcAppBridge) << kLogRefusedToken << newRequestId;
        emit bridgeUnavailable(tr("This upload from the web page was started while the model "
                                  "bridge could not start, and its key may have reached another "
                                  "program. Start the upload again from the web page."));
        return;
    }
    // The origin comes percent-encoded from the link, for example with %3A for a colon, and is
    // compared in decoded form.
    const QString decodedOrigin = QUrl::fromPercentEncoding(strOrigin.trimmed().toUtf8());
    // Any page can open the start URL; only the pages the settings trust may name themselves.
    if (!decodedOrigin.isEmpty()
        && !BridgeHttp::normaliseOrigins(LocalModelService::allowedOriginsFromSettings())
                .contains(BridgeHttp::normaliseOrigin(decodedOrigin))) {
        qCWarning(lcAppBridge) << kLogOriginNotAllowed << BridgeHttp::originForLog(decodedOrigin);
        return;
    }

    // Asked directly from this thread while the service lives on another, so isUploadInProgress()
    // has to stay callable across threads.
    if (m_service && m_service->isUploadInProgress()) {
        qCWarning(lcAppBridge) << kLogUploadInProgress << newRequestId;
        return;
    }
    // The old service cannot be replaced on the spot, as its thread and port may still be in use.
    // The request is stored and started in onServiceThreadFinished(); a further request before
    // then overwrites it, so the latest wins.
    if (m_service || m_serviceThread) {
        qCDebug(lcAppBridge) << kLogReplaceIdle << newRequestId;
        m_restartProtocolVersion = BridgeHttp::kProtocolVersion;
        m_restartRequestId = newRequestId;
        m_restartToken = newToken;
        m_restartOrigin = decodedOrigin;
        m_restartPending = true;
        if (m_service)
            QMetaObject::invokeMethod(m_service.get(), "stop", Qt::QueuedConnection);
        return;
    }
    qCDebug(lcAppBridge) << kLogStartUpload << newRequestId;
    qCDebug(lcAppBridge) << kLogOrigin << BridgeHttp::originForLog(decodedOrigin);
    startService(BridgeHttp::kProtocolVersion, newRequestId, newToken, decodedOrigin);
}

void LocalModelController::startService(int nProtocolVersion, const QString &strRequestId,
                                        const QString &strToken, const QString &strOrigin)
{
    // onModelFileReceived() accepts files for this id only, and onServiceListenFailed() refuses
    // this token from then on.
    requestId = strRequestId;
    m_strServiceToken = strToken;
    auto *thread = new QThread(this);
    // Made without a parent, since Qt does not move an object with a parent to another thread. The
    // settings below are applied while the service still belongs to this thread.
    m_service = std::make_unique<LocalModelService>();
    m_service->setListenPort(m_servicePort);
    m_service->setUploadDirectory(m_uploadDirectory);
    m_service->setAcceptedSuffixes(m_acceptedSuffixes);
    m_service->moveToThread(thread);

    LocalModelService *service = m_service.get();
    // The service now lives on another thread, so these connections are queued and the handlers
    // run on this object's thread.
    connect(service, &LocalModelService::serviceStarted, this,
            &LocalModelController::onServiceStarted);
    connect(service, &LocalModelService::listenFailed, this,
            &LocalModelController::onServiceListenFailed);
    connect(service, &LocalModelService::modelFileReceived, this,
            &LocalModelController::onModelFileReceived);
    connect(service, &LocalModelService::errorOccurred, this,
            &LocalModelController::onServiceError);
    connect(service, &LocalModelService::finished, this,
            &LocalModelController::onServiceFinished);
    // The comparison ignores the end of any thread that is no longer the current one.
    connect(thread, &QThread::finished, this, [this, thread] {
        if (thread == m_serviceThread)
            onServiceThreadFinished();
    });
    m_serviceThread = thread;
    thread->start(QThread::InheritPriority);
    // Queued, so it runs on the service's thread once the event loop there is up. The lookup is by
    // name and types: the arguments have to match startForRequest() in type and order.
    QMetaObject::invokeMethod(service, "startForRequest", Qt::QueuedConnection,
                              Q_ARG(QString, strRequestId), Q_ARG(QString, strToken),
                              Q_ARG(QString, strOrigin), Q_ARG(int, nProtocolVersion));
}

void LocalModelController::onServiceStarted(quint16 port)
{
    m_runningPort = port;
    qCDebug(lcAppBridge) << kLogReady << port;
}

void LocalModelController::onServiceListenFailed(quint16 port)
{
    qCWarning(lcAppBridge) << kLogListenFailed << port;
    m_lstRefusedTokens.append(m_strServiceToken);
    // Drops the oldest first: with 32 tokens kept, the 33rd pushes out the first.
    while (m_lstRefusedTokens.size() > kMaxRefusedTokens)
        m_lstRefusedTokens.removeFirst();
    emit bridgeUnavailable(
        tr("The model from the web page cannot be received: port %1 on this computer is held by "
           "another program, perhaps another user's, which may receive the upload instead. "
           "Close that program, then start the upload again from the web page.")
            .arg(port));
}

void LocalModelController::onModelFileReceived(const QString &strRequestId,
                                               const QString &filePath, int axisCount)
{
    // A queued signal from a replaced service can still arrive after the new request has set its
    // id. Nobody will open that file, so it is deleted here.
    if (strRequestId != requestId) {
        qCWarning(lcAppBridge) << kLogMismatchedId << strRequestId;
        if (!filePath.isEmpty() && !QFile::remove(filePath))
            qCDebug(lcAppBridge) << kLogRemoveFailed << filePath;
        return;
    }
    if (filePath.isEmpty() || !QFileInfo::exists(filePath)) {
        qCWarning(lcAppBridge) << kLogMissingFile << filePath;
        return;
    }
    qCDebug(lcAppBridge) << kLogReceived << filePath;
    // Holds one model only: another that arrives before the window is ready takes its place.
    m_pendingModelPath = filePath;
    // 1 for exactly four axes, 0 for any other count, in the int form the slot takes.
    m_pendingFourAxis = axisCount == 4 ? 1 : 0;
    deliverPendingModel();
}

void LocalModelController::onServiceError(const QString &error)
{
    qCWarning(lcAppBridge) << kLogError << error;
}

void LocalModelController::onServiceFinished()
{
    m_runningPort = 0;
    // Ends the thread's event loop; the clean-up follows when the thread reports that it has
    // finished.
    if (m_serviceThread)
        m_serviceThread->quit();
}

void LocalModelController::onServiceThreadFinished()
{
    // Deleted only now that no event of its own thread can reach it any more.
    m_service.reset();
    m_serviceThread->deleteLater();
    // With both pointers empty, the next startUpload() starts directly instead of waiting for a
    // replacement.
    m_serviceThread.clear();
    m_runningPort = 0;
    if (!m_restartPending)
        return;
    const int version = m_restartProtocolVersion;
    const QString restartId = m_restartRequestId;
    const QString restartToken = m_restartToken;
    const QString restartOrigin = m_restartOrigin;
    // Cleared before the start, so that the end of the new service does not start the same request
    // again.
    m_restartPending = false;
    qCDebug(lcAppBridge) << kLogRestart << restartId;
    startService(version, restartId, restartToken, restartOrigin);
}

void LocalModelController::deliverPendingModel()
{
    // Called whenever one of these conditions may have changed; until all three hold, the path
    // simply stays pending.
    if (!m_mainWindowReady || m_pendingModelPath.isEmpty() || !m_mainWindow)
        return;
    const QString path = m_pendingModelPath;
    // Cleared before the call, because the slot can run right here and lead back into this
    // function; the same model would then open twice. A failed call is logged and not tried again.
    m_pendingModelPath.clear();
    if (!QMetaObject::invokeMethod(m_mainWindow.data(), kOpenUploadedModelSlot,
                                   Q_ARG(QString, path), Q_ARG(int, m_pendingFourAxis)))
        qCWarning(lcAppBridge) << kLogCannotOpen << path;
}
