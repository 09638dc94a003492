/*
 * Turns plain text into HTML table strings and appends them to a list owned by the caller. Both
 * public functions escape their text, wrap it in a table and pass it to appendHtml, which alone
 * enforces the cap. A bullet list is one entry whatever its number of items.
 */
#include "PcbImportMessages.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>

#include <algorithm>

namespace {

const char *const kCentredTable = "<table align=\"center\" cellspacing=\"0\" cellpadding=\"0\">"
                                  "<tr><td align=\"center\">%1</td></tr></table>";

QString escapedLines(const QString &text)
{
    QString html = text.toHtmlEscaped();
    // Must follow the escaping, which would otherwise turn the inserted tags into visible text.
    html.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return html;
}

// Built tables are appended as they are; every text from outside goes through
// addImportMessage and is escaped, so a file name can never pass for markup.
void appendHtml(QStringList *messages, const QString &html)
{
    if (!messages)
        return;
    // The list's size is the only state: at 20 entries the note becomes the 21st, and from 21 on
    // neither branch runs.
    if (messages->size() < kMaxImportMessages)
        messages->append(html);
    else if (messages->size() == kMaxImportMessages)
        messages->append(QString::fromLatin1(kCentredTable)
                             .arg(escapedLines(QCoreApplication::translate(
                                 "PcbImportMessages", "Further import messages were omitted."))));
}

int applicationTextWidth(const QString &text)
{
    // Font metrics need a GUI application; the cast gives null for a plain core application or
    // none.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return QFontMetrics(QGuiApplication::font()).horizontalAdvance(text);
    // Headless: about the advance of the default 9 pt font.
    return text.size() * 7;
}

} // namespace

void addImportMessage(QStringList *messages, const QString &text)
{
    appendHtml(messages, QString::fromLatin1(kCentredTable).arg(escapedLines(text)));
}

void addImportMessageList(QStringList *messages, const QString &title, const QStringList &items,
                          const ImportTextWidth &textWidth)
{
    if (!messages || items.isEmpty())
        return;
    const ImportTextWidth measure = textWidth ? textWidth : ImportTextWidth(applicationTextWidth);
    int widest = measure(title);
    QStringList lines;
    for (const QString &item : items) {
        // Measured unescaped, since "&" is shown as one character though stored as "&amp;".
        widest = std::max(widest, measure(QString(QChar(0x2022)) + QLatin1Char(' ') + item));
        lines.append(QString(QChar(0x2022)) + QLatin1Char(' ') + item.toHtmlEscaped());
    }
    // A widest line of 100 gives 124; 400 gives 420.
    const int width = std::max(1, std::min(widest + 24, 420));
    // Title and items are filled in by one call, so a "%3" inside the title is not taken for a
    // placeholder.
    appendHtml(messages,
               QStringLiteral("<table width=\"%1\" align=\"center\" cellspacing=\"0\" "
                              "cellpadding=\"0\"><tr><td align=\"left\">%2</td></tr><tr><td "
                              "align=\"left\">%3</td></tr></table>")
                   .arg(width)
                   .arg(title.toHtmlEscaped(), lines.join(QLatin1String("<br>"))));
}
