#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace lzpack {

enum class RunMode
{
    Compress,
    Decompress
};

// One run as the command line asks for it.
struct RunOptions
{
    RunMode mode = RunMode::Compress;
    std::string input;
    std::string output;
    std::string progressFile; // empty: no progress file
    int level = 3;
    bool verify = false;
    bool verbose = false;
    bool json = false;
};

enum class ParseOutcome
{
    Run,
    Help,
    UsageError
};

// Parses the arguments after the program name. On UsageError `error` holds the text to print
// after "Error: ".
ParseOutcome parseArguments(const std::vector<std::string> &arguments, RunOptions &options,
                            std::string &error);

// The usage text, naming the program as it was started.
void printUsage(std::ostream &out, const std::string &programPath);

} // namespace lzpack
