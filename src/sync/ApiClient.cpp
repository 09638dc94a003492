#include "ApiClient.h"

#include "internal/Log.h"

#include <account/Auth0Manager.h>
#include <library/DatabaseControl.h>
#include <platform/AppDataPaths.h>

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QStringList>
#include <QThread>
#include <QUrl>

namespace {

// Deployment settings; the defaults are placeholders.
const QString kKeySyncServiceUrl = QStringLiteral("Account/SyncServiceUrl");
const QString kKeySyncApiKey = QStringLiteral("Account/SyncApiKey");
const QString kDefaultSyncServiceUrl = QStringLiteral("https://community.fenrik-studio.example");
// 43 letters and digits, the form the service expects; the deployment's real
// key goes into the settings.
const QString kDefaultSyncApiKey = QStringLiteral("FenrikStudioCommunitySyncPlaceholderKey0000");

const QString kPathUserProfile = QStringLiteral("/api/users/me");
const QString kPathPush = QStringLiteral("/api/sync/user/push");
const QString kPathPull = QStringLiteral("/api/sync/user/pull");
const QString kPathOfficial = QStringLiteral("/api/sync/official/data");

const QByteArray kHeaderApiKey = QByteArrayLiteral("x-api-key");
const QByteArray kHeaderAuthorization = QByteArrayLiteral("Authorization");
const QString kBearer = QStringLiteral("Bearer %1");
const QString kJsonContentType = QStringLiteral("application/json");

const QString kConnectionPrefix = QStringLiteral("SyncThreadDB_");

const char *const kCustomerTables[] = {"t_DeletionQueue",         "t_CustomerMaterialList",
                                       "t_CustomerMaterialSpecs", "t_CustomerCutterGroup",
                                       "t_CustomCutterList",      "t_CustomerCutterProperties"};

// Reply envelope and payload members.
const QString kCode = QStringLiteral("code");
const QString kMessage = QStringLiteral("message");
const QString kData = QStringLiteral("data");
const QString kSince = QStringLiteral("since");
const QString kNickName = QStringLiteral("nick_name");
const QString kId = QStringLiteral("id");
const QString kEmail = QStringLiteral("email");
const QString kAuth0Id = QStringLiteral("auth0_id");
const QString kSuccess = QStringLiteral("success");
const QString kUpdatedAt = QStringLiteral("updated_at");
const QString kHasUpdates = QStringLiteral("has_updates");
const QString kMetadata = QStringLiteral("metadata");
const QString kLastUpdatedAt = QStringLiteral("last_updated_at");
const QString kVersion = QStringLiteral("version");
constexpr int kCodeOk = 200;
constexpr int kStatusUnauthorized = 401;

const QString kKeyUserName = QStringLiteral("UserInfor/user_name");
const QString kKeyUserId = QStringLiteral("UserInfor/user_id");
const QString kKeyUserEmail = QStringLiteral("UserInfor/user_email");
const QString kKeyAuth0Id = QStringLiteral("UserInfor/auth0_id");

const char kTextSignedOut[] = QT_TRANSLATE_NOOP("ApiClient", "Login/Register");
const char kTextSyncOk[] = QT_TRANSLATE_NOOP("ApiClient", "Database synchronization successful!");
const char kTextSyncFailed[] =
    QT_TRANSLATE_NOOP("ApiClient", "An error occurred during the synchronization process：");
const char kTextLibraryNotWritten[] =
    QT_TRANSLATE_NOOP("ApiClient", "The tool library could not be updated; it is unchanged.");

// Before the first completed exchange: ask for everything.
const QString kSinceEverything = QStringLiteral("1970-01-01T00:00:00Z");

const char kLogParseError[] = "JSON parse error:";
const char kLogNotObject[] = "Invalid JSON format: root is not an object";
const char kLogApiError[] = "API returned error:";
const char kMsgRequestFailed[] = "API request failed: ";
const char kLogWriteFailed[] = "Library database step failed:";
const char kLogNothingMerged[] = "No merged library to upload; the exchange starts with a pull.";
const char kLogRetryRefused[] =
    "Sync service refused the renewed token as well; not renewing again for";

// Marks a request sent again after the service refused the token.
const char kRetryProperty[] = "fenrikSyncRetry";

} // namespace

void ApiClient::DatabaseDeleter::operator()(DatabaseControl *database) const
{
    // Replies of this client may still be queued for the database's thread.
    database->deleteLater();
}

ApiClient::ApiClient(QObject *parent) : QObject(parent)
{
    // One connection per thread: Qt SQL connections may not cross threads.
    const auto thread = reinterpret_cast<quintptr>(QThread::currentThread());
    m_pDatabase.reset(new DatabaseControl(kConnectionPrefix + QString::number(thread, 16), this));

    const QSettings settings(AppDataPaths::configIni(), QSettings::IniFormat);
    m_strBaseUrl = settings.value(kKeySyncServiceUrl, kDefaultSyncServiceUrl).toString();
    while (m_strBaseUrl.endsWith(QLatin1Char('/')))
        m_strBaseUrl.chop(1);
    m_strApiKey = settings.value(kKeySyncApiKey, kDefaultSyncApiKey).toString();

    connect(m_pDatabase.get(), &DatabaseControl::sigDatabaseWriteFailed, this,
            [this](const QString &error) {
                qCWarning(lcAppSync).noquote() << kLogWriteFailed << error;
                m_bWriteFailed = true;
            });
    // The download step done, the merged tables go up.
    connect(m_pDatabase.get(), &DatabaseControl::sigProcessCustomerTablesDataFinshed, this,
            &ApiClient::syncCustomerDataBaseReply);
}

void ApiClient::requestStop()
{
    m_stop = true;
    m_pDatabase->requestStop();
}

ApiClient::~ApiClient()
{
    if (m_pNetwork)
        m_pNetwork->deleteLater();
}

void ApiClient::setAccountManager(Auth0Manager *manager)
{
    m_pAccount = manager;
}

Auth0Manager *ApiClient::account() const
{
    return m_pAccount ? m_pAccount.data() : Auth0Manager::instance();
}

void ApiClient::fetchUserInfo()
{
    if (!passTokenGate(Operation::UserInfo))
        return;
    QNetworkReply *reply = sendRequest(kPathUserProfile, nullptr);
    connect(reply, &QNetworkReply::finished, this, &ApiClient::onApiUserInfoReplyFinished);
}

void ApiClient::fetchUserProfile()
{
    if (!passTokenGate(Operation::UserProfile))
        return;
    QNetworkReply *reply = sendRequest(kPathUserProfile, nullptr);
    connect(reply, &QNetworkReply::finished, this, [this, reply]() { onApiReplyFinished(reply); });
}

void ApiClient::syncCustomerDataBaseReply()
{
    if (!passTokenGate(Operation::Push))
        return;
    QStringList tables;
    for (const char *table : kCustomerTables)
        tables.append(QLatin1String(table));
    const QJsonObject upload = m_pDatabase->buildCustomerUpload(tables);
    if (upload.isEmpty()) {
        qCWarning(lcAppSync) << kLogNothingMerged;
        failSync();
        return;
    }
    qCDebug(lcAppSync).noquote() << QJsonDocument(upload).toJson(QJsonDocument::Compact);
    const QJsonObject body{{kSince, customerSince()}, {kData, upload}};
    QNetworkReply *reply = sendRequest(kPathPush, &body);
    connect(reply, &QNetworkReply::finished, this,
            &ApiClient::onApiSyncCustomerDatabaseRequestFinished);
}

void ApiClient::pullCustomerDatabase()
{
    if (!passTokenGate(Operation::Pull))
        return;
    const QJsonObject body{{kSince, customerSince()}};
    qCDebug(lcAppSync).noquote() << QJsonDocument(body).toJson(QJsonDocument::Compact);
    QNetworkReply *reply = sendRequest(kPathPull, &body);
    connect(reply, &QNetworkReply::finished, this,
            &ApiClient::onApiSyncCustomerDatabaseReplyFinished);
}

void ApiClient::syncOfficialDatabase()
{
    if (!passTokenGate(Operation::Official))
        return;
    const QJsonObject body{{kSince, sinceOrNow(m_pDatabase->officialLastUpdate())}};
    qCDebug(lcAppSync).noquote() << QJsonDocument(body).toJson(QJsonDocument::Compact);
    QNetworkReply *reply = sendRequest(kPathOfficial, &body);
    connect(reply, &QNetworkReply::finished, this, &ApiClient::onApiSyncDatabaseReplyFinished);
}

void ApiClient::syncAllDatabases()
{
    chainCustomerPull = true;
    syncOfficialDatabase();
}

bool ApiClient::passTokenGate(Operation operation)
{
    if (m_stop)
        return false;
    if (!m_pNetwork)
        m_pNetwork = new QNetworkAccessManager(this);
    Auth0Manager *manager = account();
    if (manager->isAccessTokenValid())
        return true;
    // While a repeat is armed, further calls are dropped, not queued.
    if (refreshPending)
        return false;
    refreshPending = true;
    armRepeat(operation, false);
    manager->refreshTokenIfNeeded();
    return false;
}

void ApiClient::armRepeat(Operation operation, bool afterRejection)
{
    const int key = static_cast<int>(operation);
    if (m_armedRepeats.contains(key))
        return;
    m_armedRepeats.insert(key, afterRejection);
    connect(account(), &Auth0Manager::tokenRefreshed, this, [this, key]() {
        // Only the first armed repeat runs: disconnecting here also drops the
        // others still waiting in this emission.
        const bool retry = m_armedRepeats.value(key);
        disconnect(account(), &Auth0Manager::tokenRefreshed, this, nullptr);
        m_armedRepeats.clear();
        refreshPending = false;
        m_bSendingRetry = retry;
        runOperation(static_cast<Operation>(key));
        m_bSendingRetry = false;
    });
}

void ApiClient::runOperation(Operation operation)
{
    switch (operation) {
    case Operation::UserInfo:
        fetchUserInfo();
        break;
    case Operation::UserProfile:
        fetchUserProfile();
        break;
    case Operation::Push:
        syncCustomerDataBaseReply();
        break;
    case Operation::Pull:
        pullCustomerDatabase();
        break;
    case Operation::Official:
        syncOfficialDatabase();
        break;
    }
}

QNetworkReply *ApiClient::sendRequest(const QString &path, const QJsonObject *body)
{
    QNetworkRequest request{QUrl(m_strBaseUrl + path)};
    request.setRawHeader(kHeaderApiKey, m_strApiKey.toUtf8());
    request.setRawHeader(kHeaderAuthorization, kBearer.arg(account()->accessToken()).toUtf8());
    QNetworkReply *reply = nullptr;
    if (body) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, kJsonContentType);
        reply = m_pNetwork->post(request, QJsonDocument(*body).toJson(QJsonDocument::Indented));
    } else {
        reply = m_pNetwork->get(request);
    }
    reply->setProperty(kRetryProperty, m_bSendingRetry);
    return reply;
}

QString ApiClient::sinceOrNow(const QString &stamp) const
{
    if (!stamp.isEmpty())
        return stamp;
    // ISO 8601 to the second; a UTC time ends in "Z".
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
}

QString ApiClient::customerSince() const
{
    // The service's own time, not a local one: changes other machines made
    // before our last local edit still arrive.
    const QString stamp = m_pDatabase->customerSyncUpdate();
    return stamp.isEmpty() ? kSinceEverything : stamp;
}

void ApiClient::failSync()
{
    emit sigSyncFinished(false, tr(kTextLibraryNotWritten));
}

void ApiClient::applyOfficialData(const QJsonObject &jsonData)
{
    m_bWriteFailed = false;
    // The stamps only with the data: a failed update is asked for again.
    if (!m_pDatabase->processData(jsonData)) {
        failSync();
        return;
    }
    m_pDatabase->processOfficalTimeAndVersion(officialLastUpdatedAt, officialVersion);
    // No customer exchange may follow, so nothing else tells the readers.
    emit sigOfficialDatabaseUpdated();
}

void ApiClient::applyCustomerData(const QJsonObject &jsonData)
{
    m_bWriteFailed = false;
    // On success the download step's signal starts the upload.
    if (m_pDatabase->processCustomerTablesData(jsonData))
        return;
    if (m_bWriteFailed)
        failSync();
    else if (!m_stop)
        emit sigSyncFinished(true, tr(kTextSyncOk)); // nothing on either side
}

ApiClient::Envelope ApiClient::readEnvelope(QNetworkReply *reply, Operation operation,
                                            QJsonObject &data)
{
    reply->deleteLater();
    if (m_stop)
        return Envelope::Ignored;
    if (reply->error() == QNetworkReply::NoError) {
        QJsonParseError parseError;
        const QJsonDocument doc = QJsonDocument::fromJson(reply->readAll(), &parseError);
        if (parseError.error != QJsonParseError::NoError) {
            qCWarning(lcAppSync).noquote() << kLogParseError << parseError.errorString();
            return Envelope::Ignored;
        }
        if (!doc.isObject()) {
            qCWarning(lcAppSync) << kLogNotObject;
            return Envelope::Ignored;
        }
        const QJsonObject root = doc.object();
        if (root.value(kCode).toInt() != kCodeOk) {
            qCWarning(lcAppSync).noquote() << kLogApiError << root.value(kMessage).toString();
            return Envelope::Ignored;
        }
        data = root.value(kData).toObject();
        return Envelope::Data;
    }

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == kStatusUnauthorized) {
        // A renewed token refused again means renewing will not help; stop
        // here instead of cycling between the service and the provider.
        if (reply->property(kRetryProperty).toBool()) {
            qCWarning(lcAppSync).noquote() << kLogRetryRefused << reply->url().path();
        } else {
            armRepeat(operation, true);
            account()->refreshToken();
            return Envelope::Unauthorized;
        }
    }
    return Envelope::Failed;
}

void ApiClient::emitApiError(QNetworkReply *reply)
{
    emit apiError(QLatin1String(kMsgRequestFailed) + reply->errorString());
}

void ApiClient::onApiUserInfoReplyFinished()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply)
        return;
    QJsonObject data;
    const Envelope envelope = readEnvelope(reply, Operation::UserInfo, data);
    if (envelope == Envelope::Failed) {
        emit sigGetUserInfo(tr(kTextSignedOut), QString());
        emitApiError(reply);
    }
    if (envelope != Envelope::Data)
        return;
    const QString name = data.value(kNickName).toString();
    const QString id = data.value(kId).toString();
    {
        QSettings settings(AppDataPaths::configIni(), QSettings::IniFormat);
        settings.setIniCodec("UTF-8");
        settings.setValue(kKeyUserName, name);
        settings.setValue(kKeyUserId, id);
        settings.setValue(kKeyUserEmail, data.value(kEmail).toString());
        settings.setValue(kKeyAuth0Id, data.value(kAuth0Id).toString());
    }
    emit sigGetUserInfo(name, id);
}

void ApiClient::onApiReplyFinished(QNetworkReply *reply)
{
    if (!reply)
        return;
    QJsonObject data;
    const Envelope envelope = readEnvelope(reply, Operation::UserProfile, data);
    if (envelope == Envelope::Failed)
        emitApiError(reply);
    if (envelope != Envelope::Data)
        return;
    emit sigGetUserInfo(data.value(kNickName).toString(), data.value(kId).toString());
}

void ApiClient::onApiSyncCustomerDatabaseRequestFinished()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply)
        return;
    QJsonObject data;
    switch (readEnvelope(reply, Operation::Push, data)) {
    case Envelope::Data:
        if (!data.isEmpty() && data.value(kSuccess).toBool()) {
            const QString updateTime = data.value(kUpdatedAt).toString();
            emit sigSyncCustomerDatabaseFinshed(updateTime);
            m_bWriteFailed = false;
            if (m_pDatabase->processCustomerTablesDataFinshed(updateTime))
                emit sigSyncFinished(true, tr(kTextSyncOk));
            else
                failSync();
        }
        break;
    case Envelope::Failed:
        emitApiError(reply);
        emit sigSyncFinished(false, tr(kTextSyncFailed) + reply->errorString());
        break;
    case Envelope::Ignored:
    case Envelope::Unauthorized:
        break;
    }
}

void ApiClient::onApiSyncCustomerDatabaseReplyFinished()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply)
        return;
    QJsonObject data;
    const Envelope envelope = readEnvelope(reply, Operation::Pull, data);
    if (envelope == Envelope::Failed) {
        qCDebug(lcAppSync).noquote() << reply->errorString();
        emitApiError(reply);
    }
    if (envelope != Envelope::Data)
        return;
    if (data.value(kHasUpdates).toBool()) {
        const QJsonObject jsonData = data.value(kData).toObject();
        emit sigSyncCustomerDatabase(jsonData);
        applyCustomerData(jsonData);
    } else {
        // Nothing new on the service; local changes still go up.
        applyCustomerData(QJsonObject());
    }
}

void ApiClient::onApiSyncDatabaseReplyFinished()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply)
        return;
    QJsonObject data;
    const Envelope envelope = readEnvelope(reply, Operation::Official, data);
    if (envelope == Envelope::Failed)
        emitApiError(reply);
    if (envelope != Envelope::Data)
        return;
    if (!data.isEmpty()) {
        const QJsonObject metadata = data.value(kMetadata).toObject();
        officialLastUpdatedAt = metadata.value(kLastUpdatedAt).toString();
        officialVersion = metadata.value(kVersion).toString();
        if (data.value(kHasUpdates).toBool()) {
            const QJsonObject jsonData = data.value(kData).toObject();
            emit sigSyncOfficalDatabse(jsonData);
            applyOfficialData(jsonData);
        } else {
            emit sigSyncOfficalLastUpdate(officialLastUpdatedAt, officialVersion);
            m_pDatabase->processOfficalTimeAndVersion(officialLastUpdatedAt, officialVersion);
        }
    } else if (chainCustomerPull) {
        chainCustomerPull = false;
        pullCustomerDatabase();
    }
}
