#include "internal/LzpackMain.h"

#include "internal/LzpackRuns.h"
#include "internal/ResultPrinter.h"
#include "internal/RunOptions.h"
#include "internal/Texts.h"

#include <string>
#include <vector>

namespace lzpack {

int runLzpack(int argc, char **argv, std::ostream &out, std::ostream &err)
{
    const std::string program = argc > 0 && argv[0] ? argv[0] : "lzpack";
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    RunOptions options;
    std::string error;
    switch (parseArguments(arguments, options, error)) {
    case ParseOutcome::Help:
        printUsage(out, program);
        out.flush();
        return 0;
    case ParseOutcome::UsageError:
        // Plain text even with --json: the caller only sees this when it built a bad command.
        err << text::kErrorPrefix << error << '\n';
        err.flush();
        printUsage(out, program);
        out.flush();
        return 1;
    case ParseOutcome::Run:
        break;
    }
    const OperationResult result =
        options.mode == RunMode::Compress ? compressFile(options) : decompressFile(options);
    printResult(result, options, out, err);
    return result.success ? 0 : 1;
}

} // namespace lzpack
