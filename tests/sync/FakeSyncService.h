#pragma once

#include <support/FakeHttpServer.h>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <utility>

namespace fenrik::test {

struct SyncResponse
{
    int status = 200;
    QByteArray body;
};

// The service's reply envelope.
inline QByteArray envelope(int code, const QJsonObject &data = {},
                           const QString &message = QString())
{
    const QJsonObject root{{QStringLiteral("code"), code},
                           {QStringLiteral("message"), message},
                           {QStringLiteral("data"), data}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// The community sync service on the fake HTTP server (plain http on 127.0.0.1): every request
// is recorded whole and answered as JSON by the answer given to answerWith(), by default 200
// with an empty envelope.
class FakeSyncService : public FakeHttpServer
{
public:
    using Answer = std::function<SyncResponse(const HttpRequest &)>;

    FakeSyncService()
    {
        answerWith([](const HttpRequest &) { return SyncResponse{200, envelope(200)}; });
    }

    void answerWith(Answer answer)
    {
        setFallback([answer = std::move(answer)](const HttpRequest &request) {
            const SyncResponse response = answer(request);
            return HttpResponse{response.status,
                                response.body,
                                {{"Content-Type", "application/json"}},
                                false,
                                -1};
        });
    }
};

} // namespace fenrik::test
