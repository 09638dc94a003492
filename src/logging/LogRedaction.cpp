#include "LogRedaction.h"

#include <QRegularExpression>

#include <map>
#include <vector>

namespace LogRedaction {
namespace {

const char *const kSecretKeys[] = {"token", "code", "access_token", "id_token", "refresh_token"};
const QString kMask = QStringLiteral("***");
// Longer keys are none of the secret ones; the bound keeps the scan linear.
constexpr int kMaxKeyUnits = 32;

// One character of the text as seen after percent-decoding: `level` is how many decodings
// it takes to reach it (0: written plainly, 1: "%3D", 2: "%253D", ...).
struct Unit
{
    int begin;
    int end;
    char16_t ch;
    int level;
};

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

bool hexPairAt(const QString &text, int at)
{
    return at + 1 < text.size() && hexValue(text.at(at)) >= 0 && hexValue(text.at(at + 1)) >= 0;
}

std::vector<Unit> decodeUnits(const QString &text)
{
    std::vector<Unit> units;
    units.reserve(size_t(text.size()));
    for (int i = 0; i < text.size();) {
        if (text.at(i) != QLatin1Char('%') || !hexPairAt(text, i + 1)) {
            units.push_back({i, i + 1, text.at(i).unicode(), 0});
            ++i;
            continue;
        }
        int level = 1;
        int at = i + 1;
        // "%25" followed by another hex pair is the '%' of an escape one level deeper.
        while (text.at(at) == QLatin1Char('2') && text.at(at + 1) == QLatin1Char('5')
               && hexPairAt(text, at + 2)) {
            ++level;
            at += 2;
        }
        const auto ch = char16_t(hexValue(text.at(at)) * 16 + hexValue(text.at(at + 1)));
        units.push_back({i, at + 2, ch, level});
        i = at + 2;
    }
    return units;
}

bool isSecretKey(const QString &key)
{
    for (const char *secret : kSecretKeys) {
        if (key.compare(QLatin1String(secret), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool isSchemeChar(char16_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+'
           || c == '.' || c == '-';
}

struct Span
{
    int first; // unit index
    int last;  // one past
};

// Schemes of web addresses, which are also recognised without their slashes ("https:host") or
// with backslashes ("https:\\host"): spellings that parsers accept and users type.
bool isWebScheme(const std::vector<Unit> &units, size_t colon)
{
    static const char *const kSchemes[] = {"http", "https", "ftp", "ftps"};
    size_t start = colon;
    while (start > 0 && isSchemeChar(units[start - 1].ch) && colon - start < 8)
        --start;
    if (start > 0 && isSchemeChar(units[start - 1].ch))
        return false;
    QString scheme;
    for (size_t i = start; i < colon; ++i)
        scheme += QChar(units[i].ch);
    for (const char *web : kSchemes) {
        if (scheme.compare(QLatin1String(web), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool isSlash(char16_t c)
{
    return c == '/' || c == '\\';
}

// Where the authority of an address starts when one starts at unit `i`, and the encoding level
// of its delimiters: after "scheme://", after "http:" or "https:" with any run of slashes or
// backslashes, and after a "//" that follows no scheme or path character.
bool authorityStart(const std::vector<Unit> &units, size_t i, size_t &first, int &level)
{
    const char16_t c = units[i].ch;
    if (c == ':' && i > 0 && isSchemeChar(units[i - 1].ch)) {
        level = units[i].level;
        size_t at = i + 1;
        while (at < units.size() && isSlash(units[at].ch) && units[at].level == level)
            ++at;
        if (at - (i + 1) >= 2 || isWebScheme(units, i)) {
            first = at;
            return true;
        }
        return false;
    }
    if (c == '/' && i + 1 < units.size() && units[i + 1].ch == '/'
        && units[i + 1].level == units[i].level
        && (i == 0 || !(isSchemeChar(units[i - 1].ch) || units[i - 1].ch == ':'
                        || isSlash(units[i - 1].ch)))) {
        level = units[i].level;
        first = i + 2;
        return true;
    }
    return false;
}

// The user-info of the address whose authority starts at unit `first`; false when it has none.
// `end` is set to where the authority ends.
bool userInfoSpan(const std::vector<Unit> &units, size_t first, int level, Span &span,
                  size_t &end)
{
    size_t at = 0;
    bool found = false;
    size_t i = first;
    for (; i < units.size(); ++i) {
        const Unit &u = units[i];
        // Deeper-encoded delimiters belong to the user-info or host themselves.
        if ((isSlash(u.ch) || u.ch == '?' || u.ch == '#') && u.level <= level)
            break;
        if ((u.ch == '&' || u.ch == '=') && u.level < level)
            break;
        if (u.ch == '@' && u.level == level) {
            at = i;
            found = true;
        }
    }
    end = i;
    if (!found || at == first)
        return false;
    span = {int(first), int(at)};
    return true;
}

// The value of the item whose key starts at unit `first` after a separator of `level`, when
// the key is a secret one.
bool secretValueSpan(const std::vector<Unit> &units, size_t first, int level, Span &span)
{
    QString key;
    size_t i = first;
    for (; i < units.size() && int(i - first) <= kMaxKeyUnits; ++i) {
        const char16_t c = units[i].ch;
        if (c == '=' || c == '&' || c == '?' || c == '#')
            break;
        key += QChar(c);
    }
    if (i >= units.size() || units[i].ch != '=' || !isSecretKey(key))
        return false;
    const size_t value = i + 1;
    size_t end = value;
    while (end < units.size()
           && !((units[end].ch == '&' || units[end].ch == '#') && units[end].level <= level))
        ++end;
    span = {int(value), int(end)};
    return end > value;
}

} // namespace

QString redacted(const QString &text)
{
    const std::vector<Unit> units = decodeUnits(text);
    std::vector<Span> spans;
    // Per encoding level, where the last authority scan that found no user-info ended.
    std::map<int, size_t> fruitless;
    for (size_t i = 0; i < units.size(); ++i) {
        const char16_t c = units[i].ch;
        Span span{};
        size_t authority = 0;
        int authorityLevel = 0;
        if (authorityStart(units, i, authority, authorityLevel)) {
            // A start inside a stretch already scanned in vain at its level finds nothing
            // either: skipping it keeps texts of many address-like starts linear.
            const auto known = fruitless.find(authorityLevel);
            if (known != fruitless.end() && authority < known->second)
                continue;
            size_t end = 0;
            if (userInfoSpan(units, authority, authorityLevel, span, end)) {
                spans.push_back(span);
                // On from the '@': the host may be followed by a query.
                i = size_t(span.last);
            } else {
                fruitless[authorityLevel] = end;
            }
            continue;
        }
        size_t first = 0;
        int level = 0;
        if (c == '?' || c == '&' || c == '#') {
            first = i + 1;
            level = units[i].level;
        } else if (i != 0) {
            continue;
        }
        if (secretValueSpan(units, first, level, span)) {
            spans.push_back(span);
            i = size_t(span.last) - 1;
        }
    }
    if (spans.empty())
        return text;
    QString result;
    result.reserve(text.size());
    int copied = 0;
    for (const Span &span : spans) {
        const int from = units[size_t(span.first)].begin;
        result += text.mid(copied, from - copied);
        result += kMask;
        copied = units[size_t(span.last) - 1].end;
    }
    result += text.mid(copied);
    return result;
}

QString addressForLog(const QString &address)
{
    int queryStart = address.size();
    for (int i = 0; i < address.size(); ++i) {
        if (address.at(i) == QLatin1Char('?') || address.at(i) == QLatin1Char('#')) {
            queryStart = i;
            break;
        }
    }
    QString shown = redacted(address.left(queryStart));
    int at = queryStart;
    if (at < address.size() && address.at(at) == QLatin1Char('?')) {
        int end = address.indexOf(QLatin1Char('#'), at);
        if (end < 0)
            end = address.size();
        // Keys tell what the address carried; no value is kept, whatever its name.
        const QStringList items = address.mid(at + 1, end - at - 1).split(QLatin1Char('&'));
        QStringList masked;
        for (const QString &item : items) {
            const int equals = item.indexOf(QLatin1Char('='));
            if (equals >= 0)
                masked << redacted(item.left(equals)) + QLatin1Char('=') + kMask;
            else if (!item.isEmpty())
                masked << kMask;
        }
        shown += QLatin1Char('?') + masked.join(QLatin1Char('&'));
        at = end;
    }
    if (at < address.size())
        shown += QStringLiteral("#") + kMask;
    return shown;
}

QString withWifiPasswordMasked(const QString &text)
{
    // "wlan -e", "wlan status -e" and "wlan -d disconnect" carry no second argument, so
    // they never match; an empty password leaves nothing to mask.
    static const QRegularExpression joinCommand(
        QStringLiteral("(\\bwlan [^\\s]+ )([^\\s]+)(?= -e\\b)"));
    QString masked = text;
    masked.replace(joinCommand, QStringLiteral("\\1") + kMask);
    return masked;
}

} // namespace LogRedaction
