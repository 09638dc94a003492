#pragma once

#include <QObject>
#include <QString>

// What a later start hands to the running program, and how the running program
// routes it. The texts travel as one UTF-8 text per local-socket connection.

// The text a second instance sends for its start argument (empty `argument`:
// started without one). Empty result: nothing is sent (a callback without a
// code, a path that names no file). A file path is sent absolute, because the
// running program has another working folder.
QString handOverTextForArgument(const QString &argument);

// `text` as it may appear in the log: a login callback is reduced to its scheme and path,
// anything else loses its secrets as LogRedaction::redacted says (user-info of addresses,
// token and code items).
QString redactedForLog(const QString &text);

// Routes one hand-over text, or the program's own start argument, to the
// signal that matches it. Texts it does not recognise are logged by size only
// and dropped: such a text must never be taken for a login code.
class HandOverRouter : public QObject
{
    Q_OBJECT

public:
    explicit HandOverRouter(QObject *parent = nullptr);

    void dispatchUrl(const QString &text);
    // true when `text` is a bridge start URL (then sigLocalModelUpload is emitted).
    bool dispatchBridgeStart(const QString &text);

signals:
    // A login callback URL with a code; `state` is checked by the account manager.
    void messageAvailable(const QString &code, const QString &state);
    // An open link with an https address.
    void sigReceivedUrlAndName(const QString &url, const QString &strName);
    void sigLogoutUserInfo();
    void sigOpenProject(const QString &filepath);
    void sigLocalModelUpload(int protocolVersion, const QString &requestId, const QString &token,
                             const QString &origin);
    // A later start without an argument: the running window should come forward.
    void sigActivateRequested();
};
