// Import speed: each format's route through our importer beside its library
// doing the same work alone, as a ratio in one run.
//
//   import_bench [benchmark flags] [model files ...]
//
// Files named on the command line are first read once through the import
// (any kind it takes) with a summary each: time, triangles, line meshes and
// segments, bounds, B-rep faces of STEP models, or the error text of a
// refused file. The suites whose extensions match then measure them too.
// The exit status is 1 when a named file was refused, so runs over many
// files can count them.

#include "ImportBench.h"

#include <geometry/Box3.h>
#include <import/ModelImport.h>
#include <platform/Job.h>

#include <QCoreApplication>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

namespace importbench {
namespace {

std::vector<Suite> &suites()
{
    static std::vector<Suite> list;
    return list;
}

struct Pair
{
    std::string label;
    double floor = 0.0;
};

std::vector<Pair> &pairs()
{
    static std::vector<Pair> list;
    return list;
}

std::string &workDirPath()
{
    static std::string path;
    return path;
}

// Writes to a file descriptor, so the report reaches the real stdout while
// descriptor 1 is pointed elsewhere.
class FdBuffer : public std::streambuf
{
public:
    explicit FdBuffer(int descriptor) : fd(descriptor) {}

protected:
    int_type overflow(int_type c) override
    {
        if (c == traits_type::eof())
            return traits_type::not_eof(c);
        const char ch = traits_type::to_char_type(c);
        return ::write(fd, &ch, 1) == 1 ? c : traits_type::eof();
    }
    std::streamsize xsputn(const char *s, std::streamsize n) override
    {
        std::streamsize done = 0;
        while (done < n) {
            const ssize_t w = ::write(fd, s + done, static_cast<std::size_t>(n - done));
            if (w <= 0)
                break;
            done += w;
        }
        return done;
    }

private:
    int fd;
};

// The console report plus the real time of every run, for the ratios.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                realMs[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
    }

    std::map<std::string, double> realMs;
};

struct ModelSummary
{
    std::size_t triangles = 0;
    std::size_t lineMeshes = 0;
    std::size_t segments = 0;
    int faces = 0;
    Box3 bounds;
};

void summarise(const ImportedNode &node, ModelSummary &s)
{
    const MeshData &mesh = node.mesh;
    if (!mesh.positions.empty()) {
        if (mesh.isLines()) {
            ++s.lineMeshes;
            s.segments += mesh.indices.size() / 2;
        } else {
            s.triangles += mesh.indices.size() / 3;
        }
        for (const glm::vec3 &p : mesh.positions)
            s.bounds.expandByPoint(p);
    }
    for (const float id : mesh.faceIds)
        s.faces = std::max(s.faces, static_cast<int>(id));
    for (const std::vector<glm::vec3> &line : node.polylines) {
        ++s.lineMeshes;
        // Segment lists hold their ends in pairs, polylines one point per corner.
        s.segments += node.kind == ImportedNode::Kind::Segments ? line.size() / 2
                      : line.empty()                            ? 0
                                                                : line.size() - 1;
        for (const glm::vec3 &p : line)
            s.bounds.expandByPoint(p);
    }
    if (node.kind == ImportedNode::Kind::Circle) {
        ++s.lineMeshes;
        s.segments += static_cast<std::size_t>(node.segments);
        s.bounds.expandByPoint(glm::vec3(node.centre - glm::vec2(node.radius), 0.0f));
        s.bounds.expandByPoint(glm::vec3(node.centre + glm::vec2(node.radius), 0.0f));
    }
    for (const ImportedNode &child : node.children)
        summarise(child, s);
}

// Answers false for a file the import refused.
bool printSummary(std::ostream &out, const std::string &file)
{
    InlineJobContext context;
    ImportResult read;
    const auto start = std::chrono::steady_clock::now();
    {
        QuietStdout quiet;
        read = readModelFile(std::filesystem::u8path(file).wstring(), 0, false, context);
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    out << file << ": " << ms << " ms";
    if (read.nodes.empty()) {
        std::error_code ec;
        const std::string why = !read.error.isEmpty() ? read.error.toStdString()
                                : std::filesystem::exists(std::filesystem::u8path(file), ec)
                                    ? std::string("nothing imported")
                                    : std::string("no such file");
        out << ", refused: " << why << "\n";
        return false;
    }
    ModelSummary s;
    for (const ImportedNode &node : read.nodes)
        summarise(node, s);
    out << ", " << read.nodes.size() << " models, " << s.triangles << " triangles, "
        << s.lineMeshes << " line meshes (" << s.segments << " segments)";
    if (s.faces > 0)
        out << ", " << s.faces << " B-rep faces";
    if (!s.bounds.isEmpty())
        out << ", bounds (" << s.bounds.min.x << ", " << s.bounds.min.y << ", " << s.bounds.min.z
            << ") - (" << s.bounds.max.x << ", " << s.bounds.max.y << ", " << s.bounds.max.z << ")";
    out << "\n";
    return true;
}

} // namespace

bool addSuite(Suite suite)
{
    suites().push_back(std::move(suite));
    return true;
}

void addPair(const std::string &label, BenchFunction ours, BenchFunction alone, double floor)
{
    benchmark::RegisterBenchmark((label + "/ours").c_str(), std::move(ours))
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark((label + "/alone").c_str(), std::move(alone))
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    pairs().push_back({label, floor});
}

std::string workDir()
{
    return workDirPath();
}

std::string extensionOf(const std::string &path)
{
    std::string e = std::filesystem::u8path(path).extension().u8string();
    std::transform(e.begin(), e.end(), e.begin(), [](char c) {
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return e;
}

QuietStdout::QuietStdout()
{
    std::fflush(stdout);
    std::cout.flush();
    saved = ::dup(1);
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) {
        ::dup2(null, 1);
        ::close(null);
    }
}

QuietStdout::~QuietStdout()
{
    std::fflush(stdout);
    std::cout.flush();
    if (saved >= 0) {
        ::dup2(saved, 1);
        ::close(saved);
    }
}

} // namespace importbench

int main(int argc, char **argv)
{
    using namespace importbench;
    QCoreApplication app(argc, argv);
    // Arguments that are not benchmark flags name model files.
    std::vector<char *> flags{argv[0]};
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--", 2) == 0)
            flags.push_back(argv[i]);
        else
            files.emplace_back(argv[i]);
    }
    int flagCount = static_cast<int>(flags.size());
    benchmark::Initialize(&flagCount, flags.data());

    char pattern[] = "/tmp/import_bench_XXXXXX";
    if (!::mkdtemp(pattern)) {
        std::perror("import_bench: no work folder");
        return 1;
    }
    workDirPath() = pattern;

    // The report goes to the real stdout; the importers' chatter does not.
    const int reportFd = ::dup(1);
    FdBuffer reportBuffer(reportFd);
    std::ostream report(&reportBuffer);

    bool refused = false;
    for (const std::string &file : files)
        refused = !printSummary(report, file) || refused;
    report.flush();

    for (const Suite &suite : suites()) {
        if (suite.registerBuiltIn)
            suite.registerBuiltIn();
        for (const std::string &file : files) {
            const auto &e = suite.extensions;
            if (suite.registerForFile &&
                std::find(e.begin(), e.end(), extensionOf(file)) != e.end())
                suite.registerForFile(file);
        }
    }

    RatioReporter reporter;
    reporter.SetOutputStream(&report);
    reporter.SetErrorStream(&report);
    {
        QuietStdout quiet;
        benchmark::RunSpecifiedBenchmarks(&reporter);
    }
    report << "\nratios (ours / alone, real time):\n";
    for (const Pair &pair : pairs()) {
        const auto ours = reporter.realMs.find(pair.label + "/ours");
        const auto alone = reporter.realMs.find(pair.label + "/alone");
        if (ours == reporter.realMs.end() || alone == reporter.realMs.end() || alone->second <= 0)
            continue;
        report << "  " << pair.label << ": " << ours->second / alone->second;
        if (pair.floor > 0.0)
            report << " (floor " << pair.floor << ")";
        report << "\n";
    }
    report.flush();
    ::close(reportFd);
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(workDirPath(), ec);
    return refused ? 1 : 0;
}
