#pragma once

// Clients for the local model bridge tests: a real HTTP client (QNetworkAccessManager); the
// raw one for malformed, partial and slow requests is fenrik::test::RawHttpClient. Plus a
// stand-in for the main window.

#include <support/RawHttpClient.h>
#include <support/Wait.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPair>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <utility>

namespace bridgetest {

// The bridge start request of the tests: its id and bearer token.
const QByteArray kRequestId = QByteArrayLiteral("req-42");
const QByteArray kToken = QByteArrayLiteral("tok-Secret-9f8e7d");

const QByteArray kAllowedOrigin = QByteArrayLiteral("https://models.example.com");
const QByteArray kOtherAllowedOrigin = QByteArrayLiteral("http://localhost:5173");
// The model file kinds the program has the bridge store (the drop areas' meshes).
const QStringList kModelSuffixes = {QStringLiteral("stl"), QStringLiteral("step"),
                                    QStringLiteral("stp"), QStringLiteral("obj")};
// config.ini naming the two origins above as trusted pages.
const QByteArray kAllowListIni = QByteArrayLiteral(
    "[LocalModelBridge]\nallowedOrigins=https://models.example.com, http://localhost:5173\n");

using fenrik::test::RawHttpClient;
// Runs the event loop until done() holds; the limit only guards against a hang.
using fenrik::test::waitUntil;

inline QByteArray randomBytes(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(QRandomGenerator::global()->bounded(256));
    return bytes;
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// An answer of Qt's HTTP client or of a raw client (fenrik::test::RawHttpClient).
struct HttpResult : fenrik::test::HttpAnswer
{
    HttpResult() = default;
    HttpResult(fenrik::test::HttpAnswer answer) : HttpAnswer(std::move(answer)) {}

    // The bridge's error text.
    QString message() const { return json().value(QStringLiteral("message")).toString(); }
};

using Headers = QList<QPair<QByteArray, QByteArray>>;

// What a browser sends from the trusted page: the bridge serves no request without it.
inline Headers pageHeaders()
{
    return {{"Origin", kAllowedOrigin}};
}

// One request through Qt's HTTP client, waited for.
inline HttpResult httpRequest(quint16 port, const QByteArray &verb, const QByteArray &target,
                              const Headers &headers = {}, const QByteArray &body = {})
{
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request(
        QUrl::fromEncoded("http://127.0.0.1:" + QByteArray::number(port) + target));
    for (const auto &header : headers)
        request.setRawHeader(header.first, header.second);
    if (verb == "POST" && !request.hasRawHeader("Content-Type"))
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/octet-stream");
    QNetworkReply *reply = manager.sendCustomRequest(request, verb, body);
    waitUntil([reply] { return reply->isFinished(); });

    HttpResult result;
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.body = reply->readAll();
    for (const auto &pair : reply->rawHeaderPairs())
        result.headers.insert(pair.first.toLower(), pair.second);
    delete reply;
    return result;
}

inline HttpResult getStatus(quint16 port, const QByteArray &requestId,
                            const Headers &headers = pageHeaders())
{
    return httpRequest(port, "GET", "/bridge/v1/status?requestId=" + requestId, headers);
}

inline HttpResult postFile(quint16 port, const QByteArray &query, const QByteArray &token,
                           const QByteArray &content, const Headers &extraHeaders = pageHeaders())
{
    Headers headers = extraHeaders;
    if (!token.isNull())
        headers.append({"Authorization", "Bearer " + token});
    return httpRequest(port, "POST", "/bridge/v1/files?" + query, headers, content);
}

// Stands in for the main window: records what it was asked to open.
class FakeMainWindow : public QObject
{
    Q_OBJECT

public:
    QList<QPair<QString, int>> opened;

public slots:
    void sltOpenUploadedModel(const QString &strFilePath, int nAxisCount)
    {
        opened.append({strFilePath, nAxisCount});
    }
};

} // namespace bridgetest
