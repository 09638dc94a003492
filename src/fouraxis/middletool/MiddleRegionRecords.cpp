/*
 * Supplies the union-find used to join regions and the reading side of the middle-tool CSV files.
 * Text flows from readMiddleCsvFile, which bounds the bytes, to forEachMiddleCsvRow, which checks
 * the header, bounds the lines and splits each into fields; the row callback then turns fields
 * into numbers with the csv functions. Their errors name the field, and the row walk adds the line
 * number.
 */
#include "MiddleRegionRecords.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <system_error>

namespace fouraxis::middletool {

DisjointSets::DisjointSets(std::size_t count) : m_parent(count)
{
    for (std::size_t i = 0; i < count; ++i)
        m_parent[i] = i;
}

// The first loop finds the root, the second points every element on the way straight at it. With
// parents 3 to 2, 2 to 1 and 1 to 0, find(3) returns 0 and leaves 3, 2 and 1 all pointing at 0.
// The element must be below size(), as nothing checks it.
std::size_t DisjointSets::find(std::size_t element)
{
    std::size_t root = element;
    while (m_parent[root] != root)
        root = m_parent[root];
    while (m_parent[element] != root) {
        const std::size_t next = m_parent[element];
        m_parent[element] = root;
        element = next;
    }
    return root;
}

void DisjointSets::unite(std::size_t a, std::size_t b)
{
    const std::size_t ra = find(a);
    const std::size_t rb = find(b);
    if (ra != rb)
        m_parent[rb] = ra;
}

// "a,,b," gives "a", an empty field and "b". A row whose last column is empty thus comes out one
// field short.
std::vector<std::string> splitCsvFields(const std::string &line)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (start < line.size()) {
        const std::size_t comma = line.find(',', start);
        if (comma == std::string::npos) {
            fields.push_back(line.substr(start));
            break;
        }
        fields.push_back(line.substr(start, comma - start));
        start = comma + 1;
    }
    return fields;
}

namespace {

const char *numberStart(const std::string &field)
{
    const char *p = field.c_str();
    while (*p && std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    return p;
}

[[noreturn]] void notANumber(const std::string &field)
{
    throw std::invalid_argument("CSV field is not a number: \"" + field + "\"");
}

[[noreturn]] void outOfRange(const std::string &field)
{
    throw std::out_of_range("CSV number out of range: \"" + field + "\"");
}

template <typename T> T integerField(const std::string &field)
{
    const char *p = numberStart(field);
    const char *end = field.c_str() + field.size();
    // std::from_chars takes no leading plus, so one is stepped over here. "+5" reads as 5, while
    // "+-5" keeps its plus and is reported as not a number.
    if (*p == '+' && p + 1 < end && *(p + 1) != '-' && *(p + 1) != '+')
        ++p;
    // An unsigned count has no sign: strtoull would wrap "-1" to the largest value.
    if (std::numeric_limits<T>::is_signed == false && *p == '-') {
        // The probe only picks the error: "-7" is a number that does not fit, "-x" is no number.
        T probe = 0;
        if (std::from_chars(p + 1, end, probe).ec == std::errc::invalid_argument)
            notANumber(field);
        outOfRange(field);
    }
    T value = 0;
    const auto r = std::from_chars(p, end, value, 10);
    if (r.ec == std::errc::invalid_argument)
        notANumber(field);
    if (r.ec == std::errc::result_out_of_range)
        outOfRange(field);
    return value;
}

} // namespace

std::int32_t csvInt32(const std::string &field)
{
    return integerField<std::int32_t>(field);
}

std::uint64_t csvUint64(const std::string &field)
{
    return integerField<std::uint64_t>(field);
}

double csvDouble(const std::string &field)
{
    const char *p = numberStart(field);
    const char *end = field.c_str() + field.size();
    if (*p == '+' && p + 1 < end && *(p + 1) != '-' && *(p + 1) != '+')
        ++p;
    double value = 0;
    const auto r = std::from_chars(p, end, value, std::chars_format::general);
    if (r.ec == std::errc::invalid_argument)
        notANumber(field);
    if (r.ec == std::errc::result_out_of_range)
        outOfRange(field);
    // std::from_chars accepts "inf" and "nan" without an error, so they need this test of their
    // own.
    if (!std::isfinite(value))
        throw std::invalid_argument("CSV number is not finite: \"" + field + "\"");
    return value;
}

std::string readMiddleCsvFile(const std::filesystem::path &path, const std::string &cannotRead)
{
    const std::string tooLarge =
        cannotRead + ": larger than " + std::to_string(kMostMiddleCsvBytes) + " bytes";
    // A failed size query is not fatal: opening and reading the file decide, and the byte count
    // below still holds the limit.
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (!error && size > kMostMiddleCsvBytes)
        throw std::runtime_error(tooLarge);
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error(cannotRead);
    // Read by chunks and counted, so a file that grows (or is no regular file) stops at the
    // limit too.
    std::string text;
    if (!error)
        text.reserve(std::size_t(size));
    char chunk[1 << 16];
    while (in) {
        in.read(chunk, sizeof(chunk));
        // The last read usually comes up short and sets the stream's fail state, yet its bytes
        // still count, so gcount and not the state decides whether to append.
        const std::streamsize got = in.gcount();
        if (got <= 0)
            break;
        if (text.size() + std::uint64_t(got) > kMostMiddleCsvBytes)
            throw std::runtime_error(tooLarge);
        text.append(chunk, std::size_t(got));
    }
    // Reaching the end of the file is the normal way out of the loop; only bad() marks a real read
    // error.
    if (in.bad())
        throw std::runtime_error(cannotRead);
    return text;
}

void forEachMiddleCsvRow(const std::string &text, const char *header, const char *badHeader,
                         const std::function<void(const std::vector<std::string> &)> &row)
{
    // Without a newline the whole text is taken as the header. A carriage return before the
    // newline counts as part of the line.
    std::size_t at = text.find('\n');
    if (text.compare(0, at == std::string::npos ? text.size() : at, header) != 0)
        throw std::runtime_error(badHeader);
    std::uint64_t number = 1;
    // A newline that ends the text starts no further row, while a blank line in between reaches
    // the callback with no fields.
    while (at != std::string::npos && at + 1 < text.size()) {
        const std::size_t from = at + 1;
        at = text.find('\n', from);
        const std::string line =
            text.substr(from, at == std::string::npos ? std::string::npos : at - from);
        if (++number > kMostMiddleCsvLines + 1)
            throw std::runtime_error("Middle-tool CSV holds more than " +
                                     std::to_string(kMostMiddleCsvLines) + " data lines");
        const std::string where = " (line " + std::to_string(number) + ")";
        try {
            // Exceptions of other kinds, such as std::bad_alloc, pass through without a line
            // number.
            row(splitCsvFields(line));
        } catch (const std::invalid_argument &e) {
            throw std::invalid_argument(e.what() + where);
        } catch (const std::out_of_range &e) {
            throw std::out_of_range(e.what() + where);
        } catch (const std::runtime_error &e) {
            throw std::runtime_error(e.what() + where);
        }
    }
}

} // namespace fouraxis::middletool
