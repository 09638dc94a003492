#pragma once

// Shared frame of import_bench: each format adds one source file that
// registers its benchmark pairs (our route beside its library alone) here.
//
//   // DxfBench.cpp
//   namespace {
//   const bool registered = importbench::addSuite(
//       {"dxf", {".dxf"}, [] { /* built-in inputs */ },
//        [](const std::string &path) { importbench::addPair("dxf/" + path, ours, alone); }});
//   }
//
// and lists the file in bench/import/CMakeLists.txt.

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

namespace importbench {

using BenchFunction = std::function<void(benchmark::State &)>;

struct Suite
{
    std::string name;
    // Lower-case extensions, dot included, of the command-line files the
    // suite measures.
    std::vector<std::string> extensions;
    // Registers the suite's benchmarks on inputs of its own (made under
    // workDir(), or found on the system); may be empty.
    std::function<void()> registerBuiltIn;
    // Registers the suite's benchmarks on one command-line file.
    std::function<void(const std::string &path)> registerForFile;
};

// Call from a static initialiser; answers true.
bool addSuite(Suite suite);

// Registers "<label>/ours" and "<label>/alone" (milliseconds, real time) and
// prints their ratio (ours / alone) after the run, beside floor when it is
// given (the ratio the route is to stay within).
void addPair(const std::string &label, BenchFunction ours, BenchFunction alone,
             double floor = 0.0);

// A folder of this run for generated inputs, removed at exit.
std::string workDir();

// Lower-case extension of a path, dot included; empty without one.
std::string extensionOf(const std::string &path);

// Keeps the program's own stdout chatter (the importers print progress) out
// of the report while it lives.
class QuietStdout
{
public:
    QuietStdout();
    ~QuietStdout();
    QuietStdout(const QuietStdout &) = delete;
    QuietStdout &operator=(const QuietStdout &) = delete;

private:
    int saved = -1;
};

} // namespace importbench
