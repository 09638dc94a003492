/*
 * Walks the text one code point at a time, asks a category test whether it shows as itself, and
 * copies it or puts U+FFFD in its place.
 */
#include "DisplayText.h"

namespace DisplayText {
namespace {

bool showsAsItself(char32_t ch)
{
    switch (QChar::category(ch)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return false;
    default:
        return true;
    }
}

} // namespace

QString safeName(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    const int size = text.size();
    for (int i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        char32_t ch = c.unicode();
        int length = 1;
        // A complete pair is judged as one code point; a lone half keeps its own value, lands in
        // Other_Surrogate and is replaced.
        if (c.isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate()) {
            ch = QChar::surrogateToUcs4(c, text.at(i + 1));
            length = 2;
        }
        if (showsAsItself(ch))
            shown += text.mid(i, length);
        else
            shown += QChar(QChar::ReplacementCharacter);
        i += length - 1;
    }
    return shown;
}

} // namespace DisplayText
