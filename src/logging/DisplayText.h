#pragma once

#include <QString>

// Outside text (a file name, a host, a project name) made safe to show in a prompt.
namespace DisplayText {

// `text` with each character that would not show as itself replaced by U+FFFD: controls (Cc),
// format characters (Cf: the direction marks, embeddings, overrides and isolates among them),
// line and paragraph separators and unpaired surrogates. A direction override could otherwise
// show "exe.txt" for a name that ends in ".exe", or move a host name out of place.
QString safeName(const QString &text);

} // namespace DisplayText
