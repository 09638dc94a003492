#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

// Asks the update service once which version is current and where to get it.
// The request's query value and the answer are Base64 text with the letter case
// swapped; the decoded answer object goes out through sigReplyFinished.
class UpdateManager : public QObject
{
    Q_OBJECT

public:
    // Settings key of the service's base address (scheme and host) in config.ini.
    static const char *const settingsKeyBaseUrl;
    // Used when config.ini names no service.
    static const char *const defaultBaseUrl;

    explicit UpdateManager(QObject *parent = nullptr);
    ~UpdateManager() override;

    // "Windows " followed by the OS product version.
    static QString systemTypeValue();

    QUrl buildRequestUrl() const;
    QString encodedQueryValue() const;

    static QString encodeText(const QString &text);
    static QJsonValue decodeText(const QString &text, bool &ok);
    static QString swapLetterCase(const QString &text);

    void checkReply(const QJsonObject &doc) const;

    // Numeric comparison of dotted versions ("1.10" > "1.9"), component by
    // component, missing components counting as 0: <0, 0 or >0. Returns 0 when
    // either side holds no number at all, so nothing is offered on a bad reply.
    static int compareVersions(const QString &lhs, const QString &rhs);
    // True only when offered is strictly newer than running.
    static bool isNewerVersion(const QString &running, const QString &offered);
    // True for a valid https address with a host; logs and refuses anything else,
    // since the address comes from the network and is handed to the browser.
    static bool isAllowedUpdateUrl(const QString &url);

    // Request and check configuration; the defaults are the normal ones.
    QString m_strBaseUrl;
    QString m_strPath;
    QString m_strQueryKey;
    QString m_strQueryValue;
    bool m_bEncodeQuery = true;
    bool m_bKeyValueForm = true;
    int m_nTimeoutSeconds = 10;
    QString m_strExpectedResult;
    QString m_strExpectedVersion;
    bool m_bRequireUrl = false;

signals:
    void sigReplyFinished(const QJsonObject &doc);

private slots:
    void startUpdateCheck();
    void onReplyFinished(QNetworkReply *reply);

private:
    QNetworkAccessManager *m_pNetwork = nullptr;
};
