#pragma once

#include <support/FakeHttpServer.h>

#include <QJsonObject>
#include <QMap>
#include <QString>

namespace fenrik::test {

// A small OAuth2 provider on loopback for the sign-in tests, on the fake HTTP server. It
// answers POST /oauth2/token for the authorization-code and refresh-token grants and checks the
// PKCE S256 challenge of every issued code. Plain http on 127.0.0.1 only; requests() holds
// every request, the token forms in formFields().
class FakeOAuthProvider : public FakeHttpServer
{
public:
    // What the refresh grant answers.
    enum class RefreshMode
    {
        Issue,
        InvalidGrant,
        ServerError,
        MissingRefresh
    };

    FakeOAuthProvider();

    // A code the provider hands out for a login with this challenge and redirect.
    QString issueCode(const QString &challenge, const QString &redirectUri);

    RefreshMode refreshMode = RefreshMode::Issue;
    QString clientId = QStringLiteral("fenrik-studio");
    // Tokens handed out last.
    QString access, id, refresh;

private:
    struct Grant
    {
        QString challenge;
        QString redirectUri;
    };

    HttpResponse answer(const HttpRequest &request);
    QJsonObject newTokens(bool withRefresh);

    QMap<QString, Grant> m_codes;
    int m_counter = 0;
};

} // namespace fenrik::test
