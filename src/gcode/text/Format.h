#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace gcode {

// Text formatter with numbered placeholders ("G0 X{0} Y{1}\n"), printing through a string
// stream in the classic locale: six significant digits for floating point ("%g"), plain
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
        ArgList list;
        list.reserve(sizeof...(Ts));
        pushArg(list, args...);
        return formatList(text, list);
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
    static std::string formatList(const std::string &text, const ArgList &args);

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
