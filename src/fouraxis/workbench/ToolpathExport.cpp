/*
 * Runs four-axis jobs on one worker thread, keeps the latest program of each stage in a slot and
 * joins chosen slots into one export text. startJob queues a copy of the job, runJob calls the
 * pipeline and publishes, and callers poll status and fetch the preview. One mutex guards the
 * status, slots, preview and the values published with them; it is let go during the pipeline's
 * run and combine calls and while joining a thread. The atomic stop flag is read by the worker
 * without the lock. Exports go through collectVisibleToolpaths and writeTags before the file is
 * written.
 */
#include "ToolpathExport.h"

#include "../internal/Timing.h"

#include <platform/FileUtil.h>
#include <platform/Job.h>

#include <QFileInfo>
#include <QString>

#include <cstring>
#include <exception>
#include <set>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace fouraxis {

namespace {

constexpr char kQueued[] = "Queued";
constexpr char kGenerated[] = "Generated toolpath.";
constexpr char kFailedPrefix[] = "Failed: ";
constexpr char kUnknownError[] = "unknown error.";
constexpr char kNothingToExport[] = "No visible generated toolpath is available for export.";
constexpr char kMixedRuns[] = "The visible toolpaths were generated for different models or "
                              "frames; generate them again together.";
constexpr char kEmptyPath[] = "Export path is empty.";
constexpr char kOpenFailed[] = "Unable to open the selected export file.";
constexpr char kWriteFailed[] = "Failed while writing the export file.";
constexpr char kStopped[] = "The four-axis job was stopped.";
// Indexed by stage number minus one, in the same order as the slots.
constexpr const char *kStageNames[3] = {"ROUGHING", "REST_MILLING", "FINISHING"};

constexpr char kToolRecord[] = ";@FNK|TOOL|";
constexpr char kToolpathRecord[] = ";@FNK|TOOLPATH|";
constexpr char kTimeRecord[] = ";@FNK|TIME|";
constexpr char kEndRecord[] = ";@FNK|END";
// Used when the caller gives no header. Its TIME and END lines are the places where writeTags puts
// the tool and toolpath records.
constexpr char kDefaultHeader[] = ";@FNK|BEGIN\n"
                                  ";@FNK|SCHEMA|v=1.0.0\n"
                                  ";@FNK|CAM|id=FenrikStudio|name=FenrikStudio\n"
                                  ";@FNK|UNIT|value=mm\n"
                                  ";@FNK|TIME|seconds=0\n"
                                  ";@FNK|END\n";

bool startsWith(const std::string &line, const char *prefix)
{
    return line.compare(0, std::strlen(prefix), prefix) == 0;
}

// Lines of `text`; a last line without a line end counts; one trailing CR dropped from each.
std::vector<std::string> linesOf(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    // Empty lines are kept, and a final line end adds no extra line: a, an empty line and b come
    // back as three entries.
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // The moved-from string can be reused because getline empties it before reading.
        lines.push_back(std::move(line));
    }
    return lines;
}

using detail::secondsSince;

// FNV-1a over the model's coordinates and the stock radius: which model a program is for.
std::uint64_t modelKeyOf(const FourAxisJob &job)
{
    std::uint64_t hash = 1469598103934665603ull;
    auto add = [&hash](const void *data, std::size_t size) {
        const auto *bytes = static_cast<const unsigned char *>(data);
        for (std::size_t i = 0; i < size; ++i) {
            hash ^= bytes[i];
            hash *= 1099511628211ull;
        }
    };
    add(job.vertices.data(), job.vertices.size() * sizeof(job.vertices[0]));
    add(&job.stockRadius, sizeof(job.stockRadius));
    return hash;
}

// The service's own worker: Stop from the service, progress through the job's callback.
class ServiceContext : public JobContext
{
public:
    explicit ServiceContext(const std::atomic<bool> &stop) : m_stop(stop) {}
    bool cancelled() const override { return m_stop.load(); }
    bool stopRequested() const override { return m_stop.load(); }
    void progress(double, const QString &) override {}

private:
    // A reference to the service's flag, so a stop set during the run is seen at the next query.
    const std::atomic<bool> &m_stop;
};

} // namespace

ToolpathExport::ToolpathExport(std::unique_ptr<FourAxisPipeline> pipeline)
    : m_pipeline(pipeline ? std::move(pipeline) : std::make_unique<FourAxisJobPipeline>())
{
}

ToolpathExport::~ToolpathExport()
{
    // The flag must be set before the join, otherwise the destructor would wait for the whole job.
    // The join cannot be left out: destroying a joinable std::thread terminates the program.
    m_stop = true;
    if (m_worker.joinable())
        m_worker.join();
}

// Returns false without queuing anything if a job is running or the thread cannot be created; in
// the second case the status carries the reason.
bool ToolpathExport::startJob(const FourAxisJob &job)
{
    // The last worker has published and only has its return left; it is joined outside the
    // lock, which it may still be letting go of.
    std::thread previous;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_status.running)
            return false;
        previous = std::move(m_worker);
    }
    if (previous.joinable())
        previous.join();
    std::lock_guard<std::mutex> lock(m_mutex);
    // Checked again because another caller may have started a job while the lock was open for the
    // join.
    if (m_status.running)
        return false;
    // Kept so that a failed thread start can put back the earlier counts and times.
    const FourAxisJobStatus before = m_status;
    m_status = FourAxisJobStatus();
    m_status.running = true;
    m_status.statusText = kQueued;
    // Three vertices make a triangle, so 36 vertices count as 12.
    m_status.triangleCount = job.vertices.size() / 3;
    // The new status has lost its flags, but the slots still hold earlier programs, which stay
    // available for export while the new job runs.
    refreshStageFlags();
    m_preview.clear();
    m_queuedAt = std::chrono::steady_clock::now();
    try {
        // The lambda holds its own copy of the job, so the caller may change or drop theirs. The
        // worker cannot publish before this function releases the lock.
        m_worker = std::thread([this, job] { runJob(job); });
    } catch (const std::system_error &e) {
        // No worker: the job never ran, so it must not stay queued.
        m_status = before;
        m_status.running = false;
        m_status.finished = true;
        m_status.succeeded = false;
        m_status.statusText = std::string(kFailedPrefix) + e.what();
        refreshStageFlags();
        return false;
    }
    return true;
}

// Body of the worker thread. Pipeline exceptions are caught and turned into a failed status,
// because one leaving a thread function terminates the program.
void ToolpathExport::runJob(FourAxisJob job)
{
    const auto start = std::chrono::steady_clock::now();
    const std::uint64_t triangles = job.vertices.size() / 3;
    const std::uint64_t modelKey = modelKeyOf(job);
    const std::array<std::int32_t, 3> tools = job.toolNumbers;
    try {
        job.progress = [this](const std::string &text, std::int32_t index, std::int32_t count,
                              double seconds) { reportProgress(text, index, count, seconds); };
        const std::array<bool, 3> ran{job.roughEnabled, job.middleEnabled, job.finishEnabled};
        ServiceContext context(m_stop);
        FourAxisJobResult result;
        try {
            result = m_pipeline->run(job, &context);
        } catch (const JobCancelled &) {
            // Rethrown as a plain error so that the outer handler publishes it like other
            // failures, with the failure prefix in front.
            throw std::runtime_error(kStopped);
        }
        // Covers a stop that the pipeline did not react to: the result is dropped and the slots
        // stay as they were.
        if (m_stop)
            throw std::runtime_error(kStopped);

        // Held to the end of the block, so a reader sees the status, programs and preview of the
        // same run together.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_status.running = false;
        m_status.finished = true;
        m_status.succeeded = true;
        m_status.statusText = kGenerated;
        m_status.triangleCount = result.triangleCount;
        m_status.moveCount = result.motionCount;
        m_status.totalSeconds = secondsSince(start);
        std::string *programs[3] = {&result.stagePrograms[0], &result.stagePrograms[1],
                                    &result.stagePrograms[2]};
        for (int i = 0; i < 3; ++i) {
            // A stage that ran and made nothing clears its old program; one that did not run
            // keeps it.
            if (ran[i] || !programs[i]->empty()) {
                m_slots[i].program = std::move(*programs[i]);
                m_slots[i].toolNumber = tools[i];
                // The key and transform stay with the program. If a roughing run on a new model
                // replaces slot 0 while slot 2 keeps its old program, the export can tell that the
                // two do not match.
                m_slots[i].modelKey = modelKey;
                m_slots[i].transform = result.previewTransform;
            }
        }
        m_preview = std::move(result.previewSegments);
        m_status.previewReady = !m_preview.empty();
        // Transform, safe radius and handoff check belong to the last successful run as a whole,
        // not to a slot; a failed run leaves them unchanged.
        m_transform = result.previewTransform;
        m_safeRadius = result.safeRadius;
        m_handoff = std::move(result.handoffCheck);
        refreshStageFlags();
    } catch (const std::exception &e) {
        publishFailure(std::string(kFailedPrefix) + e.what(), triangles, secondsSince(start));
    } catch (...) {
        publishFailure(std::string(kFailedPrefix) + kUnknownError, triangles, secondsSince(start));
    }
}

// Called on the worker through job.progress. It takes the mutex, which is not recursive, so it
// must not be reached with the lock held.
void ToolpathExport::reportProgress(const std::string &text, std::int32_t index, std::int32_t count,
                                    double seconds)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_status.stageText = text;
    m_status.statusText = text;
    m_status.stageIndex = index;
    m_status.stageCount = count;
    m_status.elapsedSeconds = seconds;
}

// Leaves the slots alone, so hasProgram can be true beside succeeded being false and earlier
// programs can still be exported.
void ToolpathExport::publishFailure(const std::string &text, std::uint64_t triangles,
                                    double seconds)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_status.running = false;
    m_status.finished = true;
    m_status.succeeded = false;
    m_status.statusText = text;
    m_status.triangleCount = triangles;
    m_status.moveCount = 0;
    m_status.totalSeconds = seconds;
    refreshStageFlags();
}

// Derives the flags from the slots. The caller must hold the mutex, and must call this after
// changing a slot or replacing the status.
void ToolpathExport::refreshStageFlags()
{
    m_status.hasRough = !m_slots[0].program.empty();
    m_status.hasMiddle = !m_slots[1].program.empty();
    m_status.hasFinish = !m_slots[2].program.empty();
    m_status.hasProgram = m_status.hasRough || m_status.hasMiddle || m_status.hasFinish;
}

// Blocks until the current worker ends, or returns at once if there is none. The thread is moved
// out and joined without the lock, because the worker needs that lock to publish and would
// otherwise deadlock.
void ToolpathExport::waitForJob()
{
    std::thread worker;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        worker = std::move(m_worker);
    }
    if (worker.joinable())
        worker.join();
}

FourAxisJobStatus ToolpathExport::status() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    FourAxisJobStatus copy = m_status;
    // While a job runs, both times are measured live from the moment of queuing; afterwards the
    // stored values are returned.
    if (copy.running)
        copy.elapsedSeconds = copy.totalSeconds = secondsSince(m_queuedAt);
    return copy;
}

// Hands the preview over once: a second call returns false until another job has produced
// segments. When it returns false, the caller's vector is untouched.
bool ToolpathExport::takePreview(std::vector<PreviewSegment> &segments)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_status.previewReady)
        return false;
    m_status.previewReady = false;
    segments = std::move(m_preview);
    m_preview.clear();
    return true;
}

// Tells whether some slot holds a program, kept ones included, and if so gives the transform of
// the last successful run.
bool ToolpathExport::currentTransform(std::array<float, 16> &transform) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_status.hasProgram)
        return false;
    transform = m_transform;
    return true;
}

// Stages are numbered 1 to 3; other numbers and empty slots are skipped, and the entries follow
// the order given. On failure text is unchanged and error holds the reason.
bool ToolpathExport::collectVisibleToolpaths(const std::string &header,
                                             const std::vector<std::int32_t> &stages,
                                             std::string &text, std::string &error) const
{
    std::vector<FourAxisProgramEntry> entries;
    HandoffCheck handoff;
    double safeRadius = 0;
    // Distinct pairs of model key and transform among the chosen slots. More than one means the
    // programs do not share a model or frame: roughing made with one stock radius and finishing
    // with another give two keys and are refused.
    std::set<std::pair<std::uint64_t, std::array<float, 16>>> runs;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        handoff = m_handoff;
        safeRadius = m_safeRadius;
        for (const std::int32_t stage : stages) {
            if (stage < 1 || stage > 3 || m_slots[stage - 1].program.empty())
                continue;
            const Slot &slot = m_slots[stage - 1];
            // Programs are copied under the lock so that combining can run without it, even if a
            // worker replaces the slots meanwhile.
            entries.push_back({kStageNames[stage - 1], slot.program, slot.toolNumber});
            runs.insert({slot.modelKey, slot.transform});
        }
    }
    if (entries.empty()) {
        error = kNothingToExport;
        return false;
    }
    if (runs.size() > 1) {
        error = kMixedRuns;
        return false;
    }
    try {
        text = writeTags(header, m_pipeline->combine(entries, {safeRadius, handoff}));
    } catch (const std::exception &e) {
        error = e.what();
        return false;
    }
    error.clear();
    return true;
}

bool ToolpathExport::exportToFile(const std::string &path, const std::string &header,
                                  const std::vector<std::int32_t> &stages, std::string &error) const
{
    std::string text;
    // Comes before the path checks, so with nothing to export that message is given even when the
    // path is empty too.
    if (!collectVisibleToolpaths(header, stages, text, error))
        return false;
    if (path.empty()) {
        error = kEmptyPath;
        return false;
    }
    const QString file = QString::fromStdString(path);
    const QFileInfo folder(QFileInfo(file).absolutePath());
    // The folder has to exist already, and a path that names a folder is refused.
    if (!folder.isDir() || !folder.isWritable() || QFileInfo(file).isDir()) {
        error = kOpenFailed;
        return false;
    }
    // Whole or not at all: a failed write keeps the file that was there.
    if (!writeFileWhole(file, QByteArray::fromStdString(text), nullptr, kOwnerOnly)) {
        error = kWriteFailed;
        return false;
    }
    error.clear();
    return true;
}

// Runs the job on the caller's thread and returns its outcome directly. Slots, status and preview
// are not touched, and exceptions go to the caller.
FourAxisSyncResult ToolpathExport::runJobSync(const FourAxisJob &job, JobContext *context) const
{
    FourAxisJobResult result = m_pipeline->run(job, context);
    FourAxisSyncResult sync;
    sync.program = std::move(result.program);
    sync.previewSegments = std::move(result.previewSegments);
    sync.transform = result.previewTransform;
    return sync;
}

// Moves the tool and toolpath records of the body into the header, then adds an empty line and the
// rest of the body. With the default header the order becomes UNIT, tools, TIME, toolpaths, END. A
// header without TIME gets both groups just before END. Line ends come out as plain LF.
std::string ToolpathExport::writeTags(const std::string &header, const std::string &body)
{
    std::vector<std::string> tools;
    std::vector<std::string> toolpaths;
    std::string rest;
    auto addOnce = [](std::vector<std::string> &list, const std::string &line) {
        // Drops exact repeats and keeps the order of first appearance: records A, B, A leave A, B.
        for (const std::string &known : list)
            if (known == line)
                return;
        list.push_back(line);
    };
    for (const std::string &line : linesOf(body)) {
        if (startsWith(line, kToolRecord))
            addOnce(tools, line);
        else if (startsWith(line, kToolpathRecord))
            addOnce(toolpaths, line);
        else
            rest += line + '\n';
    }

    std::string out;
    // The two flags make sure each group is written once, even if the header holds several TIME or
    // END lines.
    bool toolsWritten = false;
    bool toolpathsWritten = false;
    auto writeTools = [&] {
        for (const std::string &line : tools)
            out += line + '\n';
        toolsWritten = true;
    };
    auto writeToolpaths = [&] {
        for (const std::string &line : toolpaths)
            out += line + '\n';
        toolpathsWritten = true;
    };
    bool sawEnd = false;
    for (const std::string &line : linesOf(header.empty() ? std::string(kDefaultHeader) : header)) {
        const bool time = startsWith(line, kTimeRecord);
        if (time && !toolsWritten)
            writeTools();
        // Compares the whole line, unlike the prefix tests, so an END record with further fields
        // is not taken as the end.
        if (line == kEndRecord) {
            if (!toolsWritten)
                writeTools();
            if (!toolpathsWritten)
                writeToolpaths();
            sawEnd = true;
        }
        out += line + '\n';
        // Comes after the TIME line itself has been added, which places the toolpath records below
        // it and the tools above.
        if (time && !toolpathsWritten)
            writeToolpaths();
    }
    // A header without an END line gets the groups still outstanding and then an END of its own,
    // so the record block is closed before the program begins.
    if (!sawEnd) {
        if (!toolsWritten)
            writeTools();
        if (!toolpathsWritten)
            writeToolpaths();
        out += std::string(kEndRecord) + '\n';
    }
    out += '\n';
    out += rest;
    return out;
}

} // namespace fouraxis
