/*
 * Turns one aperture definition statement into an entry of the layer's aperture table. The
 * statement is split into tokens with fixed places: letters, D number, type, then parameters. If
 * the type names a macro of the layer, its body is evaluated statement by statement into
 * primitives made of plain numbers; otherwise the parameters are stored as sizes. Content that
 * cannot be drawn is noted on the layer, while numbers out of range in a standard aperture are
 * thrown as exceptions.
 */
#include "internal/ApertureDefinition.h"

#include "PcbFabricationFile.h"
#include "internal/FinitePositive.h"
#include "internal/TextRuns.h"

#include <algorithm>
#include <map>
#include <stdexcept>

using namespace PcbText;

// "ADD11R,1.5X0.8" gives "ADD", "11", "R", "1.5", "0.8". For C, R and O the tokens end with the
// sizes; a hole after them is read from the statement by standardHole.
std::vector<std::string> tokenizeApertureDefinition(std::string_view statement)
{
    std::vector<std::string> tokens;
    std::string_view rest = statement;
    tokens.emplace_back(takeLetterRun(rest));
    tokens.emplace_back(takeNumberRun(rest));
    const std::string type(takeUntilComma(rest));
    tokens.push_back(type);
    if (type == "C" || type == "c") {
        tokens.emplace_back(takeNumberRun(rest));
    } else if (type == "R" || type == "r" || type == "O" || type == "o") {
        tokens.emplace_back(takeNumberRun(rest));
        takeLetterRun(rest);
        tokens.emplace_back(takeNumberRun(rest));
    } else {
        // Other types may have any number of parameters, split at 'X'. Empty fields are kept
        // because the position decides the variable number: "1XX3" gives "1", "", "3", so the 3
        // stays $3.
        std::size_t start = 0;
        while (start <= rest.size()) {
            const std::size_t x = rest.find('X', start);
            const std::size_t end = x == std::string_view::npos ? rest.size() : x;
            tokens.emplace_back(rest.substr(start, end - start));
            if (x == std::string_view::npos)
                break;
            start = x + 1;
        }
    }
    return tokens;
}

namespace {

// Arithmetic of macro parameters: numbers, $n variables, + - x X / and parentheses, with
// unary signs. Nesting is bounded: a hostile file must not exhaust the stack.
class MacroExpression
{
public:
    // Keeps a view of the text and a reference to the variables, so both must outlive evaluate().
    MacroExpression(std::string_view text, const std::map<int, double> &variables)
        : text_(text), variables_(variables)
    {
    }

    // nullopt when a variable has no value; malformed text throws std::invalid_argument.
    std::optional<double> evaluate()
    {
        const double value = sum(0);
        // The whole text must be used up: "1+2)" stops at the parenthesis and throws. This is
        // tested before undefined_, so malformed text throws even if a variable is missing as
        // well.
        if (pos_ != text_.size())
            throw std::invalid_argument("malformed macro expression");
        if (undefined_)
            return std::nullopt;
        return value;
    }

private:
    static constexpr int kMaxDepth = 64;

    // Works from left to right, so 5-2-1 is (5-2)-1 = 2. The loop does not nest, so a long chain
    // of terms leaves the depth unchanged.
    double sum(int depth)
    {
        double value = product(depth);
        while (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) {
            const char op = text_[pos_++];
            const double rhs = product(depth);
            value = op == '+' ? value + rhs : value - rhs;
        }
        return value;
    }

    // Binds tighter than sum because sum takes its operands from here: 1+2x3 is 7. Dividing by
    // zero gives 0, which keeps infinities out of the result.
    double product(int depth)
    {
        double value = factor(depth);
        while (pos_ < text_.size() &&
               (text_[pos_] == 'x' || text_[pos_] == 'X' || text_[pos_] == '/')) {
            const char op = text_[pos_++];
            const double rhs = factor(depth);
            value = op == '/' ? (rhs != 0.0 ? value / rhs : 0.0) : value * rhs;
        }
        return value;
    }

    double factor(int depth)
    {
        // Signs and parentheses both recurse, so both add to the depth. With 64 leading minus
        // signs the number is read at depth 64 and accepted; one more sign throws.
        if (depth > kMaxDepth)
            throw std::invalid_argument("macro expression nested too deeply");
        if (pos_ >= text_.size())
            throw std::invalid_argument("malformed macro expression");
        const char c = text_[pos_];
        if (c == '+' || c == '-') {
            ++pos_;
            // The sign applies to the next factor alone, which also lets it follow an operator:
            // 2x-3 is -6.
            const double value = factor(depth + 1);
            return c == '-' ? -value : value;
        }
        if (c == '(') {
            ++pos_;
            const double value = sum(depth + 1);
            if (pos_ >= text_.size() || text_[pos_] != ')')
                throw std::invalid_argument("malformed macro expression");
            ++pos_;
            return value;
        }
        if (c == '$') {
            ++pos_;
            const std::size_t start = pos_;
            while (pos_ < text_.size() && isDigit(text_[pos_]))
                ++pos_;
            const int n = parseInt(text_.substr(start, pos_ - start));
            const auto it = variables_.find(n);
            if (it == variables_.end()) {
                // Parsing goes on with 0 so that the rest of the text is still checked; the flag
                // makes evaluate() discard the value.
                undefined_ = true;
                return 0.0;
            }
            return it->second;
        }
        const std::size_t start = pos_;
        while (pos_ < text_.size() && (isDigit(text_[pos_]) || text_[pos_] == '.'))
            ++pos_;
        return parseDouble(text_.substr(start, pos_ - start));
    }

    std::string_view text_;
    const std::map<int, double> &variables_;
    std::size_t pos_ = 0;
    bool undefined_ = false;
};

// The first parameter is token 3 and becomes $1, hence k - 2. An empty token leaves its variable
// undefined instead of 0, so an expression using it evaluates to nullopt.
std::map<int, double> adParameters(const std::vector<std::string> &tokens)
{
    std::map<int, double> variables;
    for (std::size_t k = 3; k < tokens.size(); ++k)
        if (!tokens[k].empty())
            variables[static_cast<int>(k) - 2] = parseDouble(tokens[k]);
    return variables;
}

} // namespace

std::optional<double> evaluateMacroParameter(std::string_view text,
                                             const std::vector<std::string> &tokens)
{
    // The temporary map lives until the end of this full expression, which is long enough for the
    // reference kept by MacroExpression.
    return MacroExpression(text, adParameters(tokens)).evaluate();
}

namespace {

// Values a primitive needs beyond its code, and whether the shapes can draw it.
bool primitiveShapeOk(const std::vector<double> &values, FabricationLayer &layer)
{
    const int code = static_cast<int>(values.front() + 0.5);
    // Counts the code itself at index 0 as well, so 5 means the code and four more values.
    std::size_t needed = 0;
    bool drawable = true;
    // The cases that read values by index test the size themselves, because the check against
    // needed comes after the switch.
    switch (code) {
    case 1:
        needed = 5;
        break;
    case 2:
    case 20:
    case 22:
        needed = 7;
        break;
    case 21:
        needed = 6;
        break;
    case 4: {
        // Checked before the cast to an unsigned size; written as !(x >= 1) so that NaN fails too.
        // A count of 4 then needs 3 + 2 * 4 = 11 values.
        if (values.size() < 3 || !(values[2] >= 1.0) || values[2] > 100000.0) {
            layer.noteUnsupported("malformed macro primitive 4");
            return false;
        }
        needed = 3 + 2 * static_cast<std::size_t>(values[2]);
        break;
    }
    case 5:
        needed = 6;
        // Fewer than three vertices is no polygon; the bound keeps a flash affordable.
        drawable = values.size() > 2 && values[2] >= 3.0 && values[2] <= 10000.0;
        break;
    case 6:
        needed = 9;
        drawable = values.size() > 6 && values[6] >= 0.0 && values[6] <= 10000.0;
        break;
    case 7:
        needed = 6;
        // The ring must have width and the gap must leave some of it.
        drawable = values.size() > 5 && values[4] >= 0.0 && values[3] > values[4] &&
                   values[5] >= 0.0 && values[5] < values[3];
        break;
    default:
        // An unknown code is noted but its values are kept, unlike a malformed primitive, which is
        // left out.
        layer.noteUnsupported("macro primitive " + std::to_string(code));
        return true;
    }
    if (values.size() < needed) {
        layer.noteUnsupported("malformed macro primitive " + std::to_string(code));
        return false;
    }
    if (!drawable) {
        layer.noteUnsupported("macro primitive " + std::to_string(code));
        return false;
    }
    return true;
}

// The hole of a standard aperture: the value after the sizes (C,d X hole; R and O,x X y X
// hole; P,d X n X rotation X hole). Negative or absent: none.
double standardHole(std::string_view statement, const Aperture &aperture)
{
    const std::size_t comma = statement.find(',');
    if (comma == std::string_view::npos)
        return 0.0;
    const std::string type = upper(aperture.name);
    // The number of 'X' separators to pass before the hole. For "C,0.5X0.2" one is passed and 0.2
    // remains; for "P,0.8X6X0X0.3" three are passed and 0.3 remains. 0 marks a type without a
    // standard hole.
    const std::size_t index = type == "C" ? 1 : type == "R" || type == "O" ? 2 : type == "P" ? 3 : 0;
    if (index == 0)
        return 0.0;
    std::string_view rest = statement.substr(comma + 1);
    for (std::size_t k = 0; k < index; ++k) {
        const std::size_t x = rest.find_first_of("Xx");
        if (x == std::string_view::npos)
            return 0.0;
        rest.remove_prefix(x + 1);
    }
    const std::string_view field = rest.substr(0, rest.find_first_of("Xx"));
    if (field.empty())
        return 0.0;
    const double hole = parseDouble(field);
    if (!pcbvalues::withinFileRange(hole))
        throw std::out_of_range("aperture hole");
    return hole > 0.0 ? hole : 0.0;
}

} // namespace

void defineAperture(FabricationLayer &layer, std::string_view statement)
{
    const std::vector<std::string> tokens = tokenizeApertureDefinition(statement);
    const int code = parseInt(tokens[1]);
    if (code < 10) {
        layer.noteUnsupported("aperture code below D10");
        return;
    }
    // D10 is the first usable code and gets index 0.
    const std::int32_t index = code - 10;
    // A full table still accepts a new definition of an index it already holds.
    if (layer.apertures.count(index) == 0 && layer.apertures.size() >= kMaxApertures) {
        layer.noteUnsupported("too many apertures");
        return;
    }

    Aperture aperture;
    // Macros are looked up first, so a macro named like a standard type takes precedence over it.
    const auto macro = layer.macros.find(tokens[2]);
    if (macro != layer.macros.end() && macro->second.size() > kMaxMacroStatements) {
        layer.noteUnsupported("aperture macro of more than " +
                              std::to_string(kMaxMacroStatements) + " statements");
        return;
    }
    if (macro != layer.macros.end()) {
        // Variables start as the AD's parameters; $n=... statements set them in body order.
        std::map<int, double> variables = adParameters(tokens);
        // The first primitive kept goes into the aperture's own name and params, later ones into
        // the two parallel primitive lists, which must grow together.
        bool first = true;
        std::int32_t dropped = 0;
        for (const std::string &statementText : macro->second) {
            // A statement beginning with 0 is a macro comment.
            if (statementText.empty() || statementText[0] == '0')
                continue;
            if (statementText[0] == '$') {
                const std::size_t equals = statementText.find('=');
                if (equals == std::string::npos)
                    continue;
                // For "$4=$1x0.5" the digits between '$' and '=' give 4; with $1 = 2 the variable
                // becomes 1. Statements further down see the new value, so the body order matters.
                const int n = parseInt(std::string_view(statementText).substr(1, equals - 1));
                const std::optional<double> value =
                    MacroExpression(std::string_view(statementText).substr(equals + 1),
                                    variables)
                        .evaluate();
                if (!value) {
                    layer.noteUnsupported("macro parameter beyond the definition");
                    // The aperture is still a local here, so nothing of this definition is stored
                    // and an earlier one under the same code stays.
                    return;
                }
                variables[n] = *value;
                continue;
            }
            std::vector<double> values;
            for (std::string_view field : splitAt(statementText, ',')) {
                const std::optional<double> value = MacroExpression(field, variables).evaluate();
                if (!value) {
                    layer.noteUnsupported("macro parameter beyond the definition");
                    return;
                }
                values.push_back(*value);
            }
            // Arithmetic can leave the range of the numbers it started from.
            if (!std::all_of(values.begin(), values.end(), pcbvalues::withinFileRange)) {
                // Counts out-of-range primitives alone; those refused by primitiveShapeOk have
                // added their own note.
                ++dropped;
                continue;
            }
            if (!primitiveShapeOk(values, layer))
                continue;
            if (first) {
                aperture.name = "M";
                aperture.params = std::move(values);
                first = false;
            } else {
                aperture.primitiveNames.emplace_back("M");
                aperture.primitiveParams.push_back(std::move(values));
            }
        }
        // Called with a count of 0 too, as in the standard branch, so every definition that gets
        // stored reports its count.
        layer.noteDroppedPrimitives(code, macro->first, dropped);
    } else {
        aperture.name = tokens[2];
        for (std::size_t k = 3; k < tokens.size(); ++k) {
            // Skipping empty tokens closes the gaps, so params holds just the given sizes in
            // order, unlike the numbering of macro variables.
            if (tokens[k].empty())
                continue;
            const double value = parseDouble(tokens[k]);
            if (!pcbvalues::withinFileRange(value))
                throw std::out_of_range("aperture size");
            aperture.params.push_back(value);
        }
        aperture.holeDiameter = standardHole(statement, aperture);
        layer.noteDroppedPrimitives(code, std::string(), 0);
    }
    layer.apertures[index] = std::move(aperture);
    if (index < layer.currentAperture)
        layer.currentAperture = -1;
}
