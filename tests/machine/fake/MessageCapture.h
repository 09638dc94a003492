#pragma once

#include <QString>
#include <QStringList>
#include <QtMessageHandler>

#include <vector>

// Collects every Qt message (all categories, any thread) while it lives, with
// the machine categories' debug messages switched on. One at a time.
class MessageCapture
{
public:
    struct Line
    {
        QtMsgType type;
        QString category;
        // Whether the message carried its source file, and the source line.
        bool hasFile;
        int line;
        QString text;
    };

    MessageCapture();
    ~MessageCapture();
    MessageCapture(const MessageCapture &) = delete;
    MessageCapture &operator=(const MessageCapture &) = delete;

    std::vector<Line> records() const;
    QStringList lines() const;
    // True when some line contains text.
    bool contains(const QString &text) const;
    // True when some line of that type is exactly text.
    bool containsLine(QtMsgType type, const QString &text) const;
    // The first line containing text, empty when none.
    QString lineWith(const QString &text) const;

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message);

    QtMessageHandler m_previous = nullptr;
};
