/*
 * Answers token requests the way an OAuth provider would, so that client code can be tested
 * without one. issueCode registers a code together with its PKCE challenge and redirect address;
 * answer, installed as the server's fallback, later checks the posted form against them and
 * returns new tokens. The last issued tokens stay in members, against which a refresh is checked,
 * and refreshMode selects how that refresh turns out.
 */
#include "FakeOAuthProvider.h"

#include <QCryptographicHash>
#include <QJsonDocument>

namespace fenrik::test {

namespace {

const QByteArray kTokenPath = QByteArrayLiteral("/oauth2/token");
const QByteArray kFormType = QByteArrayLiteral("application/x-www-form-urlencoded");

HttpResponse reply(int status, const QJsonObject &object)
{
    return HttpResponse{status,
                        QJsonDocument(object).toJson(QJsonDocument::Compact),
                        {{"Content-Type", "application/json"}},
                        false,
                        -1};
}

QJsonObject error(const QString &code)
{
    return {{QStringLiteral("error"), code}};
}

} // namespace

FakeOAuthProvider::FakeOAuthProvider()
{
    setFallback([this](const HttpRequest &request) { return answer(request); });
}

QString FakeOAuthProvider::issueCode(const QString &challenge, const QString &redirectUri)
{
    // Codes and tokens draw on one counter, so after code-1 the first token set is numbered 2.
    const QString code = QStringLiteral("code-%1").arg(++m_counter);
    m_codes.insert(code, {challenge, redirectUri});
    return code;
}

QJsonObject FakeOAuthProvider::newTokens(bool withRefresh)
{
    ++m_counter;
    access = QStringLiteral("acc+ess/%1-9f2c").arg(m_counter);
    id = QStringLiteral("id-%1-77ab").arg(m_counter);
    // An unencoded plus sign stands for a space in form data, so the client must percent-encode
    // this value when it sends it back.
    refresh = QStringLiteral("ref+resh/%1-c0d3").arg(m_counter);
    QJsonObject tokens{{QStringLiteral("access_token"), access},
                       {QStringLiteral("id_token"), id},
                       {QStringLiteral("expires_in"), 3600}};
    // The refresh member has changed even when the reply leaves it out, so the client's old token
    // no longer matches.
    if (withRefresh)
        tokens.insert(QStringLiteral("refresh_token"), refresh);
    return tokens;
}

HttpResponse FakeOAuthProvider::answer(const HttpRequest &request)
{
    const QMap<QString, QString> form = request.formFields();
    if (request.path != kTokenPath || request.header("content-type") != kFormType
        || form.value(QStringLiteral("client_id")) != clientId)
        return reply(400, error(QStringLiteral("invalid_request")));

    const QString grant = form.value(QStringLiteral("grant_type"));
    if (grant == QLatin1String("authorization_code")) {
        const QString code = form.value(QStringLiteral("code"));
        if (!m_codes.contains(code))
            return reply(400, error(QStringLiteral("invalid_grant")));
        // take removes the code before the checks, so it can be used once and a wrong verifier
        // spends it too.
        const Grant issued = m_codes.take(code);
        const QByteArray verifier = form.value(QStringLiteral("code_verifier")).toUtf8();
        // The S256 method of PKCE: 32 hash bytes give 43 base64url characters once the trailing =
        // is dropped.
        const QString challenge = QString::fromLatin1(
            QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
                .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
        if (verifier.isEmpty() || challenge != issued.challenge
            || form.value(QStringLiteral("redirect_uri")) != issued.redirectUri)
            return reply(400, error(QStringLiteral("invalid_grant")));
        return reply(200, newTokens(true));
    }
    if (grant == QLatin1String("refresh_token")) {
        if (form.value(QStringLiteral("refresh_token")) != refresh)
            return reply(400, error(QStringLiteral("invalid_grant")));
        // The two error modes leave the stored tokens alone, so the same refresh token works again
        // after a change of mode.
        switch (refreshMode) {
        case RefreshMode::Issue:
            return reply(200, newTokens(true));
        case RefreshMode::InvalidGrant:
            return reply(400, error(QStringLiteral("invalid_grant")));
        case RefreshMode::ServerError:
            return reply(503, error(QStringLiteral("temporarily_unavailable")));
        case RefreshMode::MissingRefresh: {
            QJsonObject tokens = newTokens(false);
            tokens.insert(QStringLiteral("error"), QStringLiteral("no_refresh"));
            return reply(200, tokens);
        }
        }
    }
    return reply(400, error(QStringLiteral("unsupported_grant_type")));
}

} // namespace fenrik::test
