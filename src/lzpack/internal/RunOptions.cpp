/*
 * Reads the arguments from left to right into RunOptions and checks the combination of mode and
 * paths once the whole list has been seen. A repeated value option overwrites the earlier value.
 * The first problem ends the parse and may leave the options partly filled, so they are complete
 * only when the outcome is ParseOutcome::Run.
 */
#include "internal/RunOptions.h"

#include "internal/Texts.h"

#include <cctype>
#include <cstdint>

namespace lzpack {

namespace {

// atoi's reading (leading blanks, a sign, digits up to the first other character, 0 without
// digits) but saturating, so a huge value is just another invalid level.
long long atoiLike(const std::string &value)
{
    std::size_t i = 0;
    while (i < value.size() && std::isspace(static_cast<unsigned char>(value[i])))
        ++i;
    bool negative = false;
    if (i < value.size() && (value[i] == '+' || value[i] == '-'))
        negative = value[i++] == '-';
    long long result = 0;
    for (; i < value.size() && std::isdigit(static_cast<unsigned char>(value[i])); ++i) {
        // Digits past the limit are still consumed but no longer added. The largest result is
        // therefore 9999999999999, far inside long long, so neither the multiplication nor the
        // negation can overflow.
        if (result < INT64_C(1000000000000))
            result = result * 10 + (value[i] - '0');
    }
    return negative ? -result : result;
}

} // namespace

ParseOutcome parseArguments(const std::vector<std::string> &arguments, RunOptions &options,
                            std::string &error)
{
    // Lets each failing branch set the text and return the outcome in one statement; Run and Help
    // leave the error string untouched.
    const auto usageError = [&error](std::string text) {
        error = std::move(text);
        return ParseOutcome::UsageError;
    };
    if (arguments.empty())
        return usageError(text::kNeedMode);

    bool compress = false;
    bool decompress = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string &arg = arguments[i];
        // Options that take a value use the next argument whatever it looks like, and the ++i
        // below keeps it from being read as an option itself: "-i -c" makes "-c" the input path.
        const bool hasValue = i + 1 < arguments.size();
        if (arg == text::kOptCompressShort || arg == text::kOptCompress) {
            compress = true;
        } else if (arg == text::kOptDecompressShort || arg == text::kOptDecompress) {
            decompress = true;
        } else if (arg == text::kOptInputShort || arg == text::kOptInput) {
            if (!hasValue)
                return usageError(text::kMissingInput + arg);
            options.input = arguments[++i];
        } else if (arg == text::kOptOutputShort || arg == text::kOptOutput) {
            if (!hasValue)
                return usageError(text::kMissingOutput + arg);
            options.output = arguments[++i];
        } else if (arg == text::kOptLevel) {
            if (!hasValue)
                return usageError(text::kMissingLevel + arg);
            const long long level = atoiLike(arguments[++i]);
            // "2x" reads as 2 and is accepted, while "abc" reads as 0 and is refused. Checking
            // before the cast means that the narrowing to int cannot change the value.
            if (level < 1 || level > 3)
                return usageError(text::kBadLevel);
            options.level = static_cast<int>(level);
        } else if (arg == text::kOptProgressFile) {
            if (!hasValue)
                return usageError(text::kMissingProgress + arg);
            options.progressFile = arguments[++i];
        } else if (arg == text::kOptVerboseShort || arg == text::kOptVerbose) {
            options.verbose = true;
        } else if (arg == text::kOptJson) {
            options.json = true;
        } else if (arg == text::kOptVerify) {
            options.verify = true;
        } else if (arg == text::kOptHelpShort || arg == text::kOptHelp) {
            // Help ends the parse at once, so it needs no mode or paths, but a bad argument before
            // it is still reported first.
            return ParseOutcome::Help;
        } else {
            return usageError(text::kUnknownOption + arg);
        }
    }
    if (compress && decompress)
        return usageError(text::kBothModes);
    if (!compress && !decompress)
        return usageError(text::kNeedMode);
    // A path given as an empty string counts as missing too.
    if (options.input.empty())
        return usageError(text::kInputRequired);
    if (options.output.empty())
        return usageError(text::kOutputRequired);
    // Exactly one of the two flags is set by now, so testing one is enough.
    options.mode = compress ? RunMode::Compress : RunMode::Decompress;
    return ParseOutcome::Run;
}

void printUsage(std::ostream &out, const std::string &programPath)
{
    // The default level, its range and the option spellings are typed out here, so they must be
    // kept in step with RunOptions, parseArguments() and the constants in Texts.h.
    out << "QuickLZ Command Line Tool\n"
        << "Usage:\n"
        << "  " << programPath << " -c -i <input_file> -o <output_file> [options]\n"
        << "  " << programPath << " -d -i <input_file> -o <output_file> [options]\n"
        << "\n"
        << "Options:\n"
        << "  -c, --compress    Compress mode\n"
        << "  -d, --decompress  Decompress mode\n"
        << "  -i, --input       Input file path\n"
        << "  -o, --output      Output file path\n"
        << "  --level           Compression level (1-3, default: 3)\n"
        << "  --progress-file   Progress file path (for progress monitoring)\n"
        << "  -v, --verbose     Show detailed information\n"
        << "  --json            Output results in JSON format\n"
        << "  --verify          Verify compression result\n"
        << "  -h, --help        Show this help message\n"
        << "\n"
        << "Return codes:\n"
        << "  0   Success\n"
        << "  1   Error\n"
        << "\n"
        << "Examples:\n"
        << "  " << programPath << " -c -i input.bin -o output.lz --level 3 -v\n"
        << "  " << programPath << " -d -i input.lz -o output.bin\n";
}

} // namespace lzpack
