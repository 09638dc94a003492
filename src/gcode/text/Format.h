#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace gcode {

// Text formatter with numbered placeholders ("G0 X{0} Y{1}\n"), printing as a string stream
// in the classic locale would: six significant digits for floating point ("%g"), plain
// integers. Placeholders: {{ for "{", {index}, {index,width} (negative: left-aligned) and
// {index:options} (options ignored). Never fails: an index out of range prints nothing, an
// unclosed "{" is copied. Shares no state between calls; any thread.
class Format
{
public:
    class ArgBase
    {
    public:
        virtual ~ArgBase() = default;
        virtual std::ostream &print(std::ostream &out, const std::string &options) const = 0;
    };

    template <typename T>
    class Arg : public ArgBase
    {
    public:
        explicit Arg(T value) : m_value(std::move(value)) {}
        ~Arg() override = default;
        std::ostream &print(std::ostream &out, const std::string &) const override
        {
            return out << m_value;
        }

    private:
        T m_value;
    };

    using ArgList = std::vector<std::unique_ptr<ArgBase>>;

    template <typename... Ts>
    static std::string format(const std::string &text, const Ts &...args)
    {
        // Writers call this per line: the values print straight into the text, without the
        // holders and the stream, in the same forms.
        const Value values[] = {value(args)..., Value()};
        return formatValues(text, values, sizeof...(Ts));
    }

    static void pushArg(ArgList &) {}
    template <typename T, typename... Rest>
    static void pushArg(ArgList &list, const T &value, const Rest &...rest)
    {
        list.push_back(makeArg(value));
        pushArg(list, rest...);
    }

    // Parses the text between the braces and prints the chosen argument.
    static void printPlaceholder(std::ostream &out, const std::string &placeholder,
                                 const ArgList &args);

private:
    // One argument as format() prints it; the overloads take the same types as makeArg.
    struct Value
    {
        enum class Kind { Integer, Real, Text } kind = Kind::Text;
        int integer = 0;
        double real = 0.0;
        const char *text = "";
        std::size_t length = 0;
    };
    static Value value(int v) { return {Value::Kind::Integer, v, 0.0, "", 0}; }
    static Value value(unsigned v) { return value(static_cast<int>(v)); }
    static Value value(float v) { return {Value::Kind::Real, 0, v, "", 0}; }
    static Value value(double v) { return {Value::Kind::Real, 0, v, "", 0}; }
    static Value value(const char *v) { return {Value::Kind::Text, 0, 0.0, v, std::strlen(v)}; }
    static Value value(const std::string &v)
    {
        return {Value::Kind::Text, 0, 0.0, v.data(), v.size()};
    }
    static std::string formatValues(const std::string &text, const Value *values,
                                    std::size_t count);

    static std::unique_ptr<ArgBase> makeArg(int v) { return std::make_unique<Arg<int>>(v); }
    static std::unique_ptr<ArgBase> makeArg(unsigned v)
    {
        return std::make_unique<Arg<int>>(static_cast<int>(v));
    }
    static std::unique_ptr<ArgBase> makeArg(float v) { return std::make_unique<Arg<float>>(v); }
    static std::unique_ptr<ArgBase> makeArg(double v) { return std::make_unique<Arg<double>>(v); }
    static std::unique_ptr<ArgBase> makeArg(const char *v)
    {
        return std::make_unique<Arg<const char *>>(v);
    }
    static std::unique_ptr<ArgBase> makeArg(const std::string &v)
    {
        return std::make_unique<Arg<std::string>>(v);
    }
};

} // namespace gcode
