#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

// The exception of the fabrication readers: a file that cannot be parsed any further.
// The message is English and names what was wrong ("invalid drill", "relative
// coordinate isnot supported"). Malformed numbers raise std::invalid_argument or std::out_of_range instead
// (a PcbNumberError of either where the reader knows the line).
class PcbReadError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A tool definition of an Excellon header without a diameter.
class InvalidDrillError : public PcbReadError
{
public:
    InvalidDrillError() : PcbReadError("invalid drill") {}
};

// Where a malformed or out-of-range number stands, for a message in the user's words: the
// line of the file (from 1) and the statement, shortened.
class PcbNumberContext
{
public:
    PcbNumberContext(int line, std::string statement, bool outOfRange)
        : line_(line), statement_(std::move(statement)), outOfRange_(outOfRange)
    {
    }
    virtual ~PcbNumberContext() = default;

    int line() const { return line_; }
    const std::string &statement() const { return statement_; }
    bool outOfRange() const { return outOfRange_; }

    // Long enough to find the statement, short enough for a message.
    static std::string shortened(std::string_view statement)
    {
        constexpr std::size_t kShown = 40;
        return statement.size() > kShown ? std::string(statement.substr(0, kShown)) + "..."
                                         : std::string(statement);
    }
    // The English text kept as the layer's parser error.
    static std::string describe(int line, const std::string &statement, bool outOfRange)
    {
        return "line " + std::to_string(line) + " \"" + statement +
               "\": " + (outOfRange ? "number out of range" : "malformed number");
    }

private:
    int line_;
    std::string statement_;
    bool outOfRange_;
};

// std::invalid_argument or std::out_of_range, with where the number stands.
template <class Base> class PcbNumberError : public Base, public PcbNumberContext
{
    static constexpr bool kOutOfRange = std::is_same_v<Base, std::out_of_range>;

public:
    PcbNumberError(int line, std::string statement)
        : Base(describe(line, statement, kOutOfRange)),
          PcbNumberContext(line, std::move(statement), kOutOfRange)
    {
    }
};
