#pragma once

// The messages of a PCB import: centred HTML tables in one list, capped so that a large
// import cannot flood the message box.

#include <QString>
#include <QStringList>

#include <functional>

// Messages kept before the omission note.
constexpr int kMaxImportMessages = 20;

// Width in pixels of a text in the font the messages are shown in.
using ImportTextWidth = std::function<int(const QString &)>;

// Appends a plain text, HTML-escaped (file names included) with line feeds as "<br>", in a
// centred table; the 21st entry is the omission note, later ones are dropped. No list: nothing.
void addImportMessage(QStringList *messages, const QString &text);
// Appends one titled bullet list (items escaped), as wide as its widest line plus 24 px, at
// most 420; nothing for an empty list. Width defaults to the application font's metrics.
void addImportMessageList(QStringList *messages, const QString &title, const QStringList &items,
                          const ImportTextWidth &textWidth = ImportTextWidth());
