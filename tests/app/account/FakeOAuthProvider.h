/*
 * Accepts loopback connections and answers token requests from state the test can read and change.
 * Bytes gather in one buffer per connection until a whole request is there; answer() then records
 * the form in requests and picks the reply. A code travels from issueCode() through m_codes to the
 * token request that names it, while newTokens() leaves the tokens it made in public fields,
 * against which the refresh grant checks. start() has to succeed before baseUrl() holds a real
 * port, and the event loop has to run for an answer to go out.
 */
#pragma once

// A small OAuth2 provider on loopback for the sign-in tests. It answers
// POST /oauth2/token for the authorization-code and refresh-token grants and
// checks the PKCE S256 challenge of every issued code. Plain http on
// 127.0.0.1 only.

#include <QByteArray>
#include <QCryptographicHash>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

#include <memory>

namespace {

struct TokenRequest
{
    QByteArray path;
    QByteArray contentType;
    QMap<QString, QString> form;
};

class FakeOAuthProvider : public QTcpServer
{
public:
    // What the refresh grant answers.
    enum class RefreshMode { Issue, InvalidGrant, ServerError, MissingRefresh };

    // Port 0 lets the system pick a free port, so test processes running at once don't collide.
    bool start() { return listen(QHostAddress::LocalHost, 0); }
    QString baseUrl() const
    {
        return QStringLiteral("http://127.0.0.1:%1").arg(serverPort());
    }

    // A code the provider hands out for a login with this challenge and redirect.
    QString issueCode(const QString &challenge, const QString &redirectUri)
    {
        // The counter is shared with newTokens(): after code-1, the first tokens carry the number
        // 2, as in acc+ess/2-9f2c.
        const QString code = QStringLiteral("code-%1").arg(++m_counter);
        m_codes.insert(code, {challenge, redirectUri});
        return code;
    }

    // Read at each refresh request, so a test can change it between two requests. It matters only
    // once the sent refresh token has matched.
    RefreshMode refreshMode = RefreshMode::Issue;
    QString clientId = QStringLiteral("fenrik-studio");
    // Filled before any check is made, so refused requests are listed too.
    QList<TokenRequest> requests;
    // Tokens handed out last.
    QString access, id, refresh;

protected:
    // Takes the descriptor over itself and adds nothing to the server's pending connections, so
    // nextPendingConnection() is not the way to these sockets.
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        // Shared with the lambda, which outlives this call. TCP may deliver one request in several
        // pieces, and each readyRead adds to the same buffer.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer]() {
            buffer->append(socket->readAll());
            const int end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QByteArray head = buffer->left(end);
            int length = 0;
            // Splitting at the line feed leaves a carriage return on each line, which trimmed()
            // removes. Without the header the length stays 0 and the body counts as empty.
            for (const QByteArray &line : head.split('\n')) {
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toInt();
            }
            // The 4 is the blank line's CR LF CR LF: a head of 120 bytes with a body of 50 needs
            // 174 bytes in the buffer.
            if (buffer->size() < end + 4 + length)
                return;
            const QByteArray body = buffer->mid(end + 4, length);
            buffer->clear();
            answer(socket, head, body);
        });
    }

private:
    struct Grant
    {
        QString challenge;
        QString redirectUri;
    };

    // Content-Length counts the bytes of the encoded JSON. disconnectFromHost() waits for the
    // written data to go out before it closes, so the reply isn't cut off.
    static void reply(QTcpSocket *socket, int status, const QJsonObject &obj)
    {
        const QByteArray body = QJsonDocument(obj).toJson(QJsonDocument::Compact);
        QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + " Fake\r\n";
        out += "Content-Type: application/json\r\nContent-Length: "
               + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        socket->write(out);
        socket->disconnectFromHost();
    }

    static QJsonObject error(const QString &code) { return {{QStringLiteral("error"), code}}; }

    // Replaces all three remembered tokens, the refresh token included, even when withRefresh is
    // false and the reply leaves it out.
    QJsonObject newTokens(bool withRefresh)
    {
        ++m_counter;
        // The '+' and '/' in the tokens show whether a client percent-encodes its form fields.
        access = QStringLiteral("acc+ess/%1-9f2c").arg(m_counter);
        id = QStringLiteral("id-%1-77ab").arg(m_counter);
        refresh = QStringLiteral("ref+resh/%1-c0d3").arg(m_counter);
        QJsonObject obj{{QStringLiteral("access_token"), access},
                        {QStringLiteral("id_token"), id},
                        {QStringLiteral("expires_in"), 3600}};
        if (withRefresh)
            obj.insert(QStringLiteral("refresh_token"), refresh);
        return obj;
    }

    void answer(QTcpSocket *socket, const QByteArray &head, const QByteArray &body)
    {
        TokenRequest request;
        const QList<QByteArray> lines = head.split('\n');
        request.path = lines.value(0).split(' ').value(1);
        for (const QByteArray &line : lines) {
            if (line.toLower().startsWith("content-type:"))
                request.contentType = line.mid(13).trimmed();
        }
        // A strict form decoder: '+' is a space.
        QByteArray decoded = body;
        // Has to come before the percent-decoding: ref%2Bresh ends as ref+resh, while a raw
        // ref+resh becomes "ref resh" and no longer matches.
        decoded.replace('+', ' ');
        for (const QByteArray &pair : decoded.split('&')) {
            const int eq = pair.indexOf('=');
            request.form.insert(QUrl::fromPercentEncoding(pair.left(eq)),
                                QUrl::fromPercentEncoding(pair.mid(eq + 1)));
        }
        requests.append(request);

        // The content type is compared whole, so one with a charset parameter is refused as well.
        if (request.path != "/oauth2/token"
            || request.contentType != "application/x-www-form-urlencoded"
            || request.form.value(QStringLiteral("client_id")) != clientId)
            return reply(socket, 400, error(QStringLiteral("invalid_request")));

        const QString grant = request.form.value(QStringLiteral("grant_type"));
        if (grant == QLatin1String("authorization_code")) {
            const QString code = request.form.value(QStringLiteral("code"));
            if (!m_codes.contains(code))
                return reply(socket, 400, error(QStringLiteral("invalid_grant")));
            // Taken out before the verifier is checked, so a failed exchange uses the code up too
            // and a second try gets invalid_grant.
            const Grant issued = m_codes.take(code);
            const QByteArray verifier = request.form.value(QStringLiteral("code_verifier")).toUtf8();
            // The S256 form: the 32-byte hash becomes 43 base64url characters without padding, and
            // must equal the challenge given to issueCode().
            const QString challenge = QString::fromLatin1(
                QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
                    .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
            if (verifier.isEmpty() || challenge != issued.challenge
                || request.form.value(QStringLiteral("redirect_uri")) != issued.redirectUri)
                return reply(socket, 400, error(QStringLiteral("invalid_grant")));
            return reply(socket, 200, newTokens(true));
        }
        if (grant == QLatin1String("refresh_token")) {
            // Only the refresh token made last is accepted; after a successful refresh the
            // previous one gets invalid_grant.
            if (request.form.value(QStringLiteral("refresh_token")) != refresh)
                return reply(socket, 400, error(QStringLiteral("invalid_grant")));
            switch (refreshMode) {
            case RefreshMode::Issue:
                return reply(socket, 200, newTokens(true));
            case RefreshMode::InvalidGrant:
                return reply(socket, 400, error(QStringLiteral("invalid_grant")));
            case RefreshMode::ServerError:
                return reply(socket, 503, error(QStringLiteral("temporarily_unavailable")));
            // Status 200 with new access and id tokens but no refresh_token, and an error field
            // beside them.
            case RefreshMode::MissingRefresh: {
                QJsonObject obj = newTokens(false);
                obj.insert(QStringLiteral("error"), QStringLiteral("no_refresh"));
                return reply(socket, 200, obj);
            }
            }
        }
        reply(socket, 400, error(QStringLiteral("unsupported_grant_type")));
    }

    QMap<QString, Grant> m_codes;
    int m_counter = 0;
};

} // namespace
