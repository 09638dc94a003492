/*
 * Turns a finished run into text in one of four forms: a JSON line, an error line, a detailed
 * report or a single closing line. The JSON and detailed forms take their ratio from the same two
 * helpers, so they show the same digits. JSON is assembled by JsonLine, which escapes keys and
 * text values but takes numbers as ready-made JSON text.
 */
#include "internal/ResultPrinter.h"

#include "internal/Texts.h"

#include <cstdio>
#include <sstream>
#include <string>

namespace lzpack {

namespace {

// Compressed size as a percentage of the uncompressed size; 0 when that is not positive.
double compressionRatio(const OperationResult &result, RunMode mode)
{
    // The two sizes swap roles with the mode. Compressing 1000 bytes to 250 gives 25, and
    // unpacking that container again also gives 25.
    const double compressed =
        double(mode == RunMode::Compress ? result.outputSize : result.inputSize);
    const double original =
        double(mode == RunMode::Compress ? result.inputSize : result.outputSize);
    // An empty file or an unknown size of -1 ends in 0.0, which avoids a division by zero and
    // keeps inf and nan, which JSON cannot express, out of the output.
    return original > 0 ? compressed * 100.0 / original : 0.0;
}

// The stream's default form: six significant digits, no trailing zeros (52.3438, 100).
std::string formatRatio(double ratio)
{
    std::ostringstream out;
    // The classic locale keeps the decimal separator a point, as JSON requires, whatever global
    // locale is set.
    out.imbue(std::locale::classic());
    out << ratio;
    return out.str();
}

std::string jsonString(const std::string &value)
{
    std::string quoted = "\"";
    for (const char c : value) {
        // Where char is signed, bytes from 0x80 up are negative and would pass the test for
        // control characters below; as unsigned char they are copied unchanged.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            quoted += "\\\"";
            break;
        case '\\':
            quoted += "\\\\";
            break;
        case '\b':
            quoted += "\\b";
            break;
        case '\f':
            quoted += "\\f";
            break;
        case '\n':
            quoted += "\\n";
            break;
        case '\r':
            quoted += "\\r";
            break;
        case '\t':
            quoted += "\\t";
            break;
        default:
            if (byte < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
                quoted += escaped;
            } else {
                quoted += c;
            }
        }
    }
    return quoted + '"';
}

// Builds one flat JSON object by appending, with keys in the order of the calls. The first add()
// writes the opening brace, so at least one must come before finish().
class JsonLine
{
public:
    JsonLine &add(const char *key, const std::string &rawValue)
    {
        m_text += m_text.empty() ? "{" : ",";
        m_text += jsonString(key) + ':' + rawValue;
        return *this;
    }
    JsonLine &add(const char *key, bool value)
    {
        // The explicit std::string is needed: a bare literal would convert to bool before
        // std::string, and this overload would call itself without end.
        return add(key, std::string(value ? "true" : "false"));
    }
    JsonLine &add(const char *key, std::int64_t value) { return add(key, std::to_string(value)); }
    // Has a name of its own because add() with a character pointer would pick the bool overload
    // and write true instead of the text.
    JsonLine &addText(const char *key, const std::string &value)
    {
        return add(key, jsonString(value));
    }
    std::string finish() const { return m_text + "}"; }

private:
    std::string m_text;
};

void printJson(const OperationResult &result, const RunOptions &options, std::ostream &out)
{
    JsonLine json;
    json.add(text::kJsonSuccess, result.success);
    if (!result.success) {
        json.addText(text::kJsonError, result.error);
    } else if (options.mode == RunMode::Compress) {
        json.addText(text::kJsonOperation, text::kJsonCompress)
            .addText(text::kJsonInput, options.input)
            .addText(text::kJsonOutput, options.output)
            .add(text::kJsonOriginalSize, result.inputSize)
            .add(text::kJsonCompressedSize, result.outputSize)
            .add(text::kJsonRatio, formatRatio(compressionRatio(result, options.mode)))
            .add(text::kJsonLevel, std::int64_t(result.level))
            .add(text::kJsonVerified, options.verify);
    } else {
        json.addText(text::kJsonOperation, text::kJsonDecompress)
            .addText(text::kJsonInput, options.input)
            .addText(text::kJsonOutput, options.output)
            .add(text::kJsonCompressedSize, result.inputSize)
            .add(text::kJsonDecompressedSize, result.outputSize)
            .add(text::kJsonRatio, formatRatio(compressionRatio(result, options.mode)))
            .add(text::kJsonVerified, true);
    }
    out << json.finish() << '\n';
}

void printVerbose(const OperationResult &result, const RunOptions &options, std::ostream &out)
{
    const std::string ratio = formatRatio(compressionRatio(result, options.mode));
    if (options.mode == RunMode::Compress) {
        out << text::kCompressionDone << '\n'
            << text::kCompressInputLabel << options.input << '\n'
            << text::kCompressOutputLabel << options.output << '\n'
            << text::kOriginalSizeLabel << result.inputSize << text::kBytesSuffix << '\n'
            << text::kCompressedSizeLabel << result.outputSize << text::kBytesSuffix << '\n'
            << text::kRatioLabel << ratio << "%\n"
            << text::kLevelLabel << result.level << '\n';
        if (options.verify)
            out << text::kVerificationPassed << '\n';
    } else {
        out << text::kDecompressionDone << '\n'
            << text::kDecompressInputLabel << options.input << '\n'
            << text::kDecompressOutputLabel << options.output << '\n'
            << text::kCompressedSizeLabel << result.inputSize << text::kBytesSuffix << '\n'
            << text::kDecompressedSizeLabel << result.outputSize << text::kBytesSuffix << '\n'
            << text::kRatioLabel << ratio << "%\n"
            << text::kChecksumPassed << '\n';
    }
}

} // namespace

void printResult(const OperationResult &result, const RunOptions &options, std::ostream &out,
                 std::ostream &err)
{
    // The order decides: JSON wins over the verbose flag, and a failure is caught before the forms
    // that report success.
    if (options.json) {
        printJson(result, options, out);
    } else if (!result.success) {
        err << text::kErrorPrefix << result.error << '\n';
    } else if (options.verbose) {
        printVerbose(result, options, out);
    } else {
        out << (options.mode == RunMode::Compress ? text::kCompressionDone
                                                  : text::kDecompressionDone)
            << '\n';
    }
    out.flush();
    err.flush();
}

} // namespace lzpack
