#pragma once

#include <QMutex>
#include <QStringList>
#include <QtMessageHandler>

// Collects every Qt message (all categories) while it lives; any thread.
class MessageCapture
{
public:
    MessageCapture();
    ~MessageCapture();
    MessageCapture(const MessageCapture &) = delete;
    MessageCapture &operator=(const MessageCapture &) = delete;

    QStringList lines() const;
    // True when some line contains text.
    bool contains(const QString &text) const;
    // The first line containing text, empty when none.
    QString lineWith(const QString &text) const;

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message);

    QtMessageHandler m_previous = nullptr;
};
