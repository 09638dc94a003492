#pragma once

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <memory>

class Auth0Manager;
class DatabaseControl;
class QNetworkAccessManager;
class QNetworkReply;

// Client of the community sync service: the signed-in user's profile and the
// exchange of the library database's official and customer tables. Every
// request carries the API key and the account manager's access token; a stale
// token is refreshed first and the request sent once the new one is there.
//
// The service's base address and the API key come from the settings
// "Account/SyncServiceUrl" and "Account/SyncApiKey" of config.ini, read when
// the client is made. Outcomes arrive only as signals. Lives on, and is used
// from, the thread that makes it (it opens its own database connection there);
// only requestStop() may be called from another thread.
//
// The client applies what it downloads to the library itself: official data
// and its stamps, and the customer exchange (download step, upload of the
// merged tables, finishing step once the service confirms). A database step
// that fails ends the exchange with sigSyncFinished(false, ...).
class ApiClient : public QObject
{
    Q_OBJECT

public:
    explicit ApiClient(QObject *parent = nullptr);
    ~ApiClient() override;

    // The account manager whose token is sent; Auth0Manager::instance() until
    // one is set. Not owned.
    void setAccountManager(Auth0Manager *manager);

    // Ends the client's work at the next statement or answer: a database step
    // in progress rolls back, later answers are dropped. Thread-safe.
    void requestStop();

public slots:
    // Profile into the "UserInfor/..." settings, then sigGetUserInfo.
    void fetchUserInfo();
    // Profile for sigGetUserInfo only; nothing is stored.
    void fetchUserProfile();
    // The user's tables stored on the service (sigSyncCustomerDatabase).
    void pullCustomerDatabase();
    // Official tables changed since the library's stamp.
    void syncOfficialDatabase();
    // Official tables, then the pull when the official answer carries no data.
    void syncAllDatabases();

signals:
    void sigGetUserInfo(const QString &userName, const QString &userId = QString());
    void sigSyncOfficalDatabse(const QJsonObject &jsonData);
    void sigSyncOfficalLastUpdate(const QString &lasttime, const QString &version);
    void sigSyncCustomerDatabase(const QJsonObject &jsonData);
    void sigSyncCustomerDatabaseFinshed(const QString &updateTime);
    void sigSyncFinished(bool success, const QString &message);
    // Downloaded official data was committed to the library, stamps included: once per
    // update, never for a refused or rolled-back one nor for an answer with only stamps.
    // Readers of the library's lists read them again on it.
    void sigOfficialDatabaseUpdated();
    void apiError(const QString &error);

private slots:
    void onApiUserInfoReplyFinished();
    void onApiSyncDatabaseReplyFinished();
    void onApiSyncCustomerDatabaseReplyFinished();
    void onApiSyncCustomerDatabaseRequestFinished();
    void onApiReplyFinished(QNetworkReply *reply);
    // Uploads the customer tables' work copies (the push).
    void syncCustomerDataBaseReply();

private:
    // The operations a refreshed token can repeat.
    enum class Operation
    {
        UserInfo,
        UserProfile,
        Push,
        Pull,
        Official
    };
    enum class Envelope
    {
        Data,
        Ignored,
        Unauthorized,
        Failed
    };
    struct DatabaseDeleter
    {
        void operator()(DatabaseControl *database) const;
    };

    Auth0Manager *account() const;
    bool passTokenGate(Operation operation);
    void armRepeat(Operation operation, bool afterRejection);
    void runOperation(Operation operation);
    QNetworkReply *sendRequest(const QString &path, const QJsonObject *body);
    // Deletes the reply later. Failed leaves apiError to the caller, whose
    // own failure signals go before or after it.
    Envelope readEnvelope(QNetworkReply *reply, Operation operation, QJsonObject &data);
    void emitApiError(QNetworkReply *reply);
    QString sinceOrNow(const QString &stamp) const;
    // The customer exchange's "since": the service's time of the last
    // completed exchange, or the epoch (everything) before the first one.
    QString customerSince() const;
    void applyOfficialData(const QJsonObject &jsonData);
    void applyCustomerData(const QJsonObject &jsonData);
    void failSync();

    QNetworkAccessManager *m_pNetwork = nullptr;
    std::unique_ptr<DatabaseControl, DatabaseDeleter> m_pDatabase;
    bool chainCustomerPull = false;
    QString officialLastUpdatedAt;
    QString officialVersion;
    bool refreshPending = false;

    QPointer<Auth0Manager> m_pAccount;
    QString m_strBaseUrl;
    QString m_strApiKey;
    // Armed repeats; the flag marks a repeat after the service refused the token.
    QHash<int, bool> m_armedRepeats;
    // Set while a repeat after a refusal sends its request.
    bool m_bSendingRetry = false;
    std::atomic<bool> m_stop{false};
    // Set by the database's failure signal during the current step.
    bool m_bWriteFailed = false;
};
