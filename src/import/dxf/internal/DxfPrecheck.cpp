#include "DxfPrecheck.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dxfwrap {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// dime skips every kind of blank around a number, form feeds included.
std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// A closing name as dime's sections compare it: blanks before it skipped, none after it
// ("ENDSEC\t" ends no section for dime).
std::string_view nameText(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    return s;
}

bool toInt(std::string_view s, long &out)
{
    s = trimmed(s);
    if (s.empty() || s.size() > 12)
        return false;
    char text[16] = {};
    std::memcpy(text, s.data(), s.size());
    char *end = nullptr;
    out = std::strtol(text, &end, 10);
    return end && *end == '\0';
}

// A group code as dime reads it: the leading number as C's strtol reads it in base 0, whatever
// follows. A leading zero makes the rest octal ("070" is 56, "08" is 0 followed by an 8), "0x"
// hexadecimal.
bool toCode(std::string_view s, long &out)
{
    s = trimmed(s);
    if (s.empty())
        return false;
    const std::string text(s);
    char *end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text.c_str(), &end, 0);
    if (end == text.c_str() || errno == ERANGE || value > 999999999LL || value < -999999999LL)
        return false;
    out = static_cast<long>(value);
    return true;
}

// Group codes of one entity in order, with the values of the count codes.
class EntityCounts
{
public:
    void reset(std::size_t at, std::string_view entityName)
    {
        nameAt = at;
        name = std::string(trimmed(entityName));
        seen.clear();
        declared.clear();
        valid = true;
    }

    void add(int code, std::string_view value)
    {
        if (name == "SPLINE")
            addSpline(code, value);
        else if (name == "LWPOLYLINE")
            addLwPolyline(code, value);
    }

    // False when dime would write or read outside its arrays.
    bool consistent() const
    {
        if (!valid)
            return false;
        if (name == "SPLINE") {
            return countIs(40, 72) && countIs(10, 73) && countIs(20, 73) && countIs(30, 73) &&
                   (count(41) == 0 || countIs(41, 73)) && countIs(11, 74) && countIs(21, 74) &&
                   countIs(31, 74);
        }
        if (name == "LWPOLYLINE")
            return countIs(10, 90) && countIs(20, 90);
        return true;
    }

    std::size_t nameAt = 0;
    std::string name;

private:
    long count(int code) const
    {
        const auto it = seen.find(code);
        return it == seen.end() ? 0 : it->second;
    }

    bool countIs(int code, int countCode) const
    {
        const auto it = declared.find(countCode);
        return count(code) == (it == declared.end() ? 0 : it->second);
    }

    // A count may come once, before the values it counts.
    void declare(int code, std::string_view value, long limit)
    {
        long v = 0;
        if (declared.count(code) || !toInt(value, v) || v < 0 || v > limit)
            valid = false;
        else
            declared[code] = v;
    }

    void addSpline(int code, std::string_view value)
    {
        static const std::map<int, int> kCountOf = {{40, 72}, {10, 73}, {20, 73}, {30, 73},
                                                    {41, 73}, {11, 74}, {21, 74}, {31, 74}};
        if (code == 72 || code == 73 || code == 74) {
            declare(code, value, 32767);
            return;
        }
        const auto it = kCountOf.find(code);
        if (it == kCountOf.end())
            return;
        if (!declared.count(it->second))
            valid = false;
        ++seen[code];
    }

    void addLwPolyline(int code, std::string_view value)
    {
        if (code == 90) {
            declare(code, value, 10000000);
            return;
        }
        if (code == 10 || code == 20 || code == 40 || code == 41 || code == 42) {
            if (!declared.count(90))
                valid = false;
            ++seen[code];
            // Widths and bulges belong to the vertex last begun.
            if (code != 10 && code != 20 && seen[code] > count(10))
                valid = false;
            if (seen[code] > declared[90])
                valid = false;
        }
    }

    std::map<int, long> seen;
    std::map<int, long> declared;
    bool valid = true;
};

bool toDouble(std::string_view s, double &out)
{
    s = trimmed(s);
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size() && std::isfinite(out);
}

// Rewrites the end angle (group 51) of every ARC that ends below its start
// by less than a turn as the same direction one turn on, so that its end
// stays above its start in dime's single precision; returns how many.
int unwrapArcEnds(std::string &s)
{
    struct Value
    {
        std::size_t at = 0;
        std::size_t size = 0;
        double degrees = 0.0;
        bool seen = false;
    };
    struct Rewrite
    {
        std::size_t at;
        std::size_t size;
        std::string text;
    };
    std::vector<Rewrite> rewrites;
    bool inArc = false;
    Value start;
    Value end;
    const auto finishArc = [&]() {
        if (!inArc || !start.seen || !end.seen)
            return;
        const double behind = start.degrees - end.degrees;
        if (!(behind > 0.0 && behind < 360.0))
            return;
        char text[32];
        const auto written = std::to_chars(text, text + sizeof text, end.degrees + 360.0);
        if (written.ec != std::errc())
            return;
        rewrites.push_back({end.at, end.size, std::string(text, written.ptr)});
    };
    std::size_t pos = 0;
    const auto nextLine = [&](std::size_t &at, std::size_t &size) {
        if (pos >= s.size())
            return false;
        at = pos;
        const std::size_t stop = std::min(s.find('\n', pos), s.size());
        size = stop - pos;
        pos = stop == s.size() ? s.size() : stop + 1;
        return true;
    };
    std::size_t codeAt = 0, codeSize = 0, valueAt = 0, valueSize = 0;
    while (nextLine(codeAt, codeSize) && nextLine(valueAt, valueSize)) {
        long code = 0;
        if (!toCode(std::string_view(s.data() + codeAt, codeSize), code))
            break;
        const std::string_view value(s.data() + valueAt, valueSize);
        if (code == 0) {
            finishArc();
            inArc = trimmed(value) == "ARC";
            start = Value();
            end = Value();
            continue;
        }
        if (!inArc || (code != 50 && code != 51))
            continue;
        Value &v = code == 50 ? start : end;
        v.seen = toDouble(value, v.degrees);
        v.at = valueAt;
        v.size = valueSize;
    }
    finishArc();
    // From the last, so that the earlier offsets stay where they were.
    for (auto r = rewrites.rbegin(); r != rewrites.rend(); ++r)
        s.replace(r->at, r->size, r->text);
    return static_cast<int>(rewrites.size());
}

} // namespace

DxfPrecheck precheckDxf(const char *data, std::size_t size)
{
    DxfPrecheck result;
    result.bytes.assign(data, size);
    static const char kBinarySentinel[] = "AutoCAD Binary DXF";
    if (size >= sizeof kBinarySentinel - 1 &&
        std::memcmp(data, kBinarySentinel, sizeof kBinarySentinel - 1) == 0) {
        result.binary = true;
        return result;
    }
    // dime ends a line at a run of carriage returns with or without a line feed after it, as
    // at a line feed ("SECTION\r2" is two lines to it). Each such end becomes one line feed,
    // so that the check splits the lines where dime will.
    if (result.bytes.find('\r') != std::string::npos) {
        std::string kept;
        kept.reserve(size);
        const std::string &b = result.bytes;
        for (std::size_t i = 0; i < b.size(); ++i) {
            if (b[i] != '\r') {
                kept.push_back(b[i]);
                continue;
            }
            while (i + 1 < b.size() && b[i + 1] == '\r')
                ++i;
            if (i + 1 < b.size() && b[i + 1] == '\n')
                ++i;
            kept.push_back('\n');
        }
        result.bytes.swap(kept);
    }
    // dime reads each line as a C string: what follows a NUL byte on a line
    // is never seen ("SECTION\0junk" is a section to it). Drop it, so that
    // the check sees the lines dime will.
    if (result.bytes.find('\0') != std::string::npos) {
        std::string kept;
        kept.reserve(size);
        bool skipping = false;
        for (const char c : result.bytes) {
            if (c == '\n')
                skipping = false;
            else if (c == '\0')
                skipping = true;
            if (!skipping)
                kept.push_back(c);
        }
        result.bytes.swap(kept);
    }
    std::string &s = result.bytes;
    std::size_t pos = 0;
    const auto nextLine = [&](std::string_view &line, std::size_t &start) {
        if (pos >= s.size())
            return false;
        start = pos;
        const std::size_t end = s.find('\n', pos);
        const std::size_t stop = end == std::string::npos ? s.size() : end;
        line = std::string_view(s.data() + pos, stop - pos);
        pos = end == std::string::npos ? s.size() : end + 1;
        return true;
    };
    EntityCounts entity;
    const auto finish = [&]() {
        if (!entity.consistent() && !entity.name.empty()) {
            // Same length, so that no offset moves: dime skips the unknown name.
            const std::size_t first = s.find_first_not_of(" \t\r\v\f", entity.nameAt);
            s[first + entity.name.size() - 1] = '_';
            ++result.disabled;
        }
    };
    std::string_view codeLine;
    std::string_view valueLine;
    std::size_t codeStart = 0;
    std::size_t valueStart = 0;
    bool openSection = false;
    // Blocks open at this point: dime reads a BLOCK met inside a block as a block of its own.
    std::size_t openBlocks = 0;
    bool dangling = false;
    bool sectionNameNext = false;
    bool inHeader = false;
    // Line ranges dime must not see.
    std::vector<std::pair<std::size_t, std::size_t>> dropped;
    // Where ENDBLKs go, and how many: dime reads a block's entities until one and dereferences
    // the null string past the end of the drawing when none comes.
    std::vector<std::pair<std::size_t, std::size_t>> blockEnds;
    // The group code on the line at pos, without consuming it.
    const auto peekCode = [&](long &next) {
        const std::size_t end = s.find('\n', pos);
        const std::size_t stop = end == std::string::npos ? s.size() : end;
        return pos < s.size() && toCode(std::string_view(s.data() + pos, stop - pos), next);
    };
    while (nextLine(codeLine, codeStart)) {
        if (!nextLine(valueLine, valueStart)) {
            dangling = true;
            break;
        }
        long code = 0;
        if (!toCode(codeLine, code)) {
            // Not a group code: the rest cannot be checked, so it is not read.
            result.unreadable = true;
            return result;
        }
        if (code == 0) {
            finish();
            entity.reset(valueStart, valueLine);
            // What opens is read leniently and what closes strictly: a section or block wrongly
            // taken as open is only closed once more, one wrongly taken as closed crashes dime.
            const std::string_view value = trimmed(valueLine);
            const std::string_view closing = nameText(valueLine);
            sectionNameNext = false;
            if (value == "BLOCK") {
                ++openBlocks;
            } else if (closing == "ENDBLK") {
                if (openBlocks > 0)
                    --openBlocks;
            } else if ((closing == "ENDSEC" || closing == "EOF") && openBlocks > 0) {
                blockEnds.emplace_back(codeStart, openBlocks);
                openBlocks = 0;
            }
            if (value == "SECTION") {
                openSection = true;
                sectionNameNext = true;
            } else if (closing == "ENDSEC") {
                // Some old writers end the header early and carry on with
                // its variables; the section really ends at the last ENDSEC.
                long next = 0;
                if (inHeader && peekCode(next) && next != 0) {
                    dropped.emplace_back(codeStart, pos);
                    continue;
                }
                openSection = false;
                inHeader = false;
            }
            continue;
        }
        if (sectionNameNext && code == 2)
            inHeader = trimmed(valueLine) == "HEADER";
        sectionNameNext = false;
        entity.add(static_cast<int>(code), valueLine);
    }
    finish();
    // dime dereferences a null entity when a drawing ends inside a section.
    if (openSection) {
        // A group code without its value goes; the section then closes.
        if (dangling)
            s.resize(codeStart);
        if (!s.empty() && s.back() != '\n')
            s += '\n';
        for (; openBlocks > 0; --openBlocks)
            s += "0\nENDBLK\n";
        s += "0\nENDSEC\n0\nEOF\n";
        result.closed = true;
    }
    // From the last, so that the earlier offsets stay where they were.
    for (auto at = blockEnds.rbegin(); at != blockEnds.rend(); ++at) {
        std::string ends;
        for (std::size_t k = 0; k < at->second; ++k)
            ends += "0\nENDBLK\n";
        for (auto &range : dropped)
            if (range.first >= at->first) {
                range.first += ends.size();
                range.second += ends.size();
            }
        s.insert(at->first, ends);
    }
    if (!dropped.empty()) {
        std::string kept;
        kept.reserve(s.size());
        std::size_t from = 0;
        for (const auto &[begin, end] : dropped) {
            kept.append(s, from, begin - from);
            from = end;
        }
        kept.append(s, from, std::string::npos);
        s.swap(kept);
    }
    result.arcEndsUnwrapped = unwrapArcEnds(s);
    return result;
}

} // namespace dxfwrap
