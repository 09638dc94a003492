#pragma once

// Shared by the toast and the notification box: type icons, safe link markup, panel painting.
// Header-only so it needs no build list entry of its own.

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <QUrl>
#include <QWidget>

#include "internal/Resources.h"

namespace NoticeSupport {

constexpr int kNoticeWidth = 480;
constexpr int kIconSize = 60;
// Title row of both notice windows.
constexpr int kHeaderHeight = 50;
constexpr int kTypeCount = 6;
constexpr int kQtMaxSize = 16777215;
// Selectable by mouse, links reachable by mouse and by keyboard.
constexpr Qt::TextInteractionFlags kLinkInteraction =
    Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard;

// Image of a notice type (0 success, 1 question, 2 error, 3 warning, 4 information, 5 none);
// empty when the type shows no icon.
inline QString iconPathForType(int type)
{
    switch (type) {
    case 0: return QStringLiteral(":/images/Basic/msgSuccess.svg");
    case 1: return QStringLiteral(":/images/Basic/msgQuestion.svg");
    case 2: return QStringLiteral(":/images/Basic/msgCritical.svg");
    case 3: return QStringLiteral(":/images/Basic/msgWarning.svg");
    case 4: return QStringLiteral(":/images/Basic/msgInfo.svg");
    default: return QString();
    }
}

// Notice links come from servers; only web pages over TLS, the program's own firmware page and
// the answers to the machine's own notices may be offered for opening.
inline bool isOpenableLink(const QString &link)
{
    if (link.startsWith(QLatin1String("firmware://"))
        || link.startsWith(QLatin1String("machine://")))
        return true;
    const QUrl url(link, QUrl::StrictMode);
    return url.isValid() && url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
           && !url.host().isEmpty();
}

// Rich text for a link label: an anchor for an openable link, the escaped text otherwise.
inline QString linkMarkup(const QString &link, const QString &text)
{
    const QString shown = text.toHtmlEscaped();
    if (!isOpenableLink(link))
        return shown;
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(link.toHtmlEscaped(), shown);
}

// The white rounded panel both notice windows draw on their translucent background.
inline void paintPanel(QWidget *widget)
{
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(widget->rect()), 10, 10);
    painter.setPen(QColor(QStringLiteral("#e0e0e0")));
    painter.setBrush(QColor(QStringLiteral("#ffffff")));
    painter.drawPath(path);
}

inline QFont boldLargerFont(QFont font)
{
    font.setWeight(QFont::Bold);
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() + 1);
    return font;
}

inline QFont largerFont(QFont font)
{
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() + 1);
    return font;
}

} // namespace NoticeSupport
