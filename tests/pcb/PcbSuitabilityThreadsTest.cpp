// The copper analysis's width checks on several threads at once: the widths and the coverage
// side by side on the geometry workers, one set of columns asked from several threads, a Stop
// set from another thread while the widths are checked, and a failure thrown inside one
// width's check. A ThreadSanitizer build runs this program (label tsan): the job below counts
// its asks without a lock, as a job may that is asked from one thread at a time. The copper
// nets stopped on their cluster road are checked here too.

#include <geometry/GeometryError.h>
#include <geometry/mesh/ThreadPool.h>
#include <pcb/PcbCopperSuitability.h>
#include <pcb/PcbGapGeometry.h>
#include <pcb/PcbIsolationColumns.h>
#include <pcb/internal/ApartRings.h>
#include <pcb/internal/ApartUnion.h>
#include <platform/Job.h>

#include <gtest/gtest.h>

#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern char **environ;

namespace {

Clip::PathD rect(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

Clip::PathD disc(double cx, double cy, double r, int points)
{
    Clip::PathD d;
    for (int a = 0; a < points; ++a)
        d.push_back({cx + r * std::cos(a * 2.0 * M_PI / points),
                     cy + r * std::sin(a * 2.0 * M_PI / points)});
    return d;
}

// A grid of round pads with enough points for the analysis to cut the side into several
// columns; beside one pad far right a small one 0.35 away, so the wide widths fail in one
// column only and the narrow ones pass.
const Clip::PathsD kBoard{rect(0, 0, 44, 32)};
const std::vector<double> kWidths{0.45, 0.6, 0.3, 0.2};

Clip::PathsD pads()
{
    Clip::PathsD out;
    for (int i = 0; i < 15; ++i)
        for (int j = 0; j < 10; ++j)
            out.push_back(disc(2 + i * 2.8, 2 + j * 3.0, 0.7, 64));
    out.push_back(disc(2 + 12 * 2.8, 2 + 4 * 3.0 + 0.7 + 0.35 + 0.3, 0.3, 32));
    return out;
}

// The side as the analysis sees it, and each width's answer from the whole board, asked on
// this thread alone.
struct Side
{
    Clip::PathsD board = pcbUnion(kBoard);
    Clip::PathsD copper = pcbIntersection(board, pads());
    Clip::PathsD region = pcbDifference(board, copper);
    PathBoundsIndex index{copper};
    std::vector<Clip::PathsD> copperPolygons = unionToPolygons(copper);
    std::vector<Clip::PathsD> polygons = unionToPolygons(region);

    bool wholeBoardIsolates(double width) const
    {
        return toolWidthIsolatesCopper(board, index, copperPolygons, region, polygons, width, {},
                                       PcbIsolationCheck::Located);
    }
};

const Side &side()
{
    static const Side s;
    return s;
}

const std::vector<char> &wholeBoardAnswers()
{
    static const std::vector<char> answers = [] {
        std::vector<char> a;
        for (double w : kWidths)
            a.push_back(side().wholeBoardIsolates(w) ? 1 : 0);
        return a;
    }();
    return answers;
}

// The index of the widest width the whole board lets isolate; -1 for none.
int widestIsolating()
{
    int best = -1;
    for (std::size_t i = 0; i < kWidths.size(); ++i)
        if (wholeBoardAnswers()[i] && (best < 0 || kWidths[i] > kWidths[std::size_t(best)]))
            best = int(i);
    return best;
}

// A job that counts its asks and reports in plain fields: the analysis promises to ask it
// from one thread at a time. On the ask numbered `at` (from 1; never for 0) it calls onAsk,
// which may stop it or throw; from then on it says stop, and counts the asks it gets after
// the stop it gave.
class CountingJob : public JobContext
{
public:
    explicit CountingJob(std::thread::id caller) : caller_(caller) {}

    bool cancelled() const override
    {
        ++asks;
        if (std::this_thread::get_id() != caller_)
            ++workerAsks;
        if (stopGiven)
            ++asksAfterStop;
        if (at > 0 && asks == at && onAsk)
            onAsk();
        if (stopRequested.load()) {
            stopGiven = true;
            return true;
        }
        return false;
    }
    void progress(double fraction, const QString &) override
    {
        ++reports;
        if (fraction < lastFraction)
            progressWentBack = true;
        lastFraction = fraction;
    }

    int at = 0;
    std::function<void()> onAsk;
    std::atomic<bool> stopRequested{false};
    mutable int asks = 0;
    mutable int workerAsks = 0;
    mutable int asksAfterStop = 0;
    mutable bool stopGiven = false;
    int reports = 0;
    double lastFraction = 0.0;
    bool progressWentBack = false;

private:
    std::thread::id caller_;
};

PcbToolSuitabilityResult analyse(JobContext &job, double coverage = 1.0)
{
    pcbForgetCopperSuitability();
    return analyzeToolSuitability(PcbCopperRegion{pads()}, kBoard, 1, kWidths, coverage, job, 151,
                                  1);
}

} // namespace

// The fixture fails some widths and passes others, and the side holds several columns: the
// checks below can tell a wrong answer and run columns side by side.
TEST(PcbSuitabilityThreads, FixtureFailsSomeWidthsInSeveralColumns)
{
    ASSERT_GE(widestIsolating(), 0);
    EXPECT_NE(std::count(wholeBoardAnswers().begin(), wholeBoardAnswers().end(), 0), 0);
    const PcbIsolationColumns columns(side().board, side().index, side().copperPolygons,
                                      side().region, side().polygons, 0.6);
    EXPECT_GT(columns.columns(), 1u);
}

// With a job that never stops, the widths checked side by side choose the whole board's
// widest isolating width, the coverage is measured, and progress only goes forward.
TEST(PcbSuitabilityThreads, WidthsSideBySideAnswerAsTheWholeBoard)
{
    for (double coverage : {0.0, 1.0}) {
        SCOPED_TRACE(coverage);
        CountingJob job(std::this_thread::get_id());
        const PcbToolSuitabilityResult r = analyse(job, coverage);
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        EXPECT_EQ(r.selectedIndex, widestIsolating());
        EXPECT_EQ(r.coverage.ok, coverage > 0.0);
        if (coverage > 0.0) {
            const double expected = netArea(reachableRegion(side().region, coverage));
            EXPECT_NEAR(r.coverage.reachableArea, expected, 1e-3 * expected);
        }
        EXPECT_FALSE(job.progressWentBack);
        EXPECT_EQ(job.asksAfterStop, 0);
    }
}

// The analysis in a child of this program held to one processor: the geometry workers are one,
// the widths are asked one after another beside the coverage, and the answers are the same.
TEST(PcbSuitabilityThreads, HeldToOneProcessorTheWidthsChooseAlike)
{
    constexpr const char *kChildMark = "FENRIK_PCB_ONE_PROCESSOR_CHILD";
    if (std::getenv(kChildMark)) {
        ASSERT_EQ(geometry::ThreadPool::sharedWorkers(), 1u);
        for (double coverage : {0.0, 1.0}) {
            SCOPED_TRACE(coverage);
            CountingJob job(std::this_thread::get_id());
            const PcbToolSuitabilityResult r = analyse(job, coverage);
            ASSERT_TRUE(r.ok) << r.message.toStdString();
            EXPECT_EQ(r.selectedIndex, widestIsolating());
            if (coverage > 0.0) {
                const double expected = netArea(reachableRegion(side().region, coverage));
                EXPECT_NEAR(r.coverage.reachableArea, expected, 1e-3 * expected);
            }
            EXPECT_FALSE(job.progressWentBack);
        }
        return;
    }
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(sched_getaffinity(0, sizeof(allowed), &allowed), 0);
    int first = 0;
    while (first < CPU_SETSIZE && !CPU_ISSET(first, &allowed))
        ++first;
    ASSERT_LT(first, CPU_SETSIZE);
    std::vector<std::string> environment;
    for (char **e = environ; *e; ++e)
        environment.emplace_back(*e);
    environment.push_back(std::string(kChildMark) + "=1");
    std::vector<char *> envp;
    for (std::string &e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = "/proc/self/exe";
    std::string filter =
        "--gtest_filter=PcbSuitabilityThreads.HeldToOneProcessorTheWidthsChooseAlike";
    std::vector<char *> argv{program.data(), filter.data(), nullptr};
    // A child takes the processors of the thread that starts it: a thread of its own here, so
    // this program's own stay as they are.
    pid_t child = -1;
    int spawned = -1;
    std::thread([&] {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        if (sched_setaffinity(0, sizeof(one), &one) == 0)
            spawned =
                posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), envp.data());
    }).join();
    ASSERT_EQ(spawned, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// One set of columns asked for every width from several threads at once, each thread in its
// own order: each answer is the whole board's, whichever column another thread failed last.
TEST(PcbSuitabilityThreads, ColumnsAskedFromSeveralThreadsAnswerAsTheWholeBoard)
{
    const Side &s = side();
    const std::vector<char> &expected = wholeBoardAnswers();
    for (std::size_t count : {std::size_t(0), std::size_t(4)}) {
        SCOPED_TRACE(count);
        const PcbIsolationColumns columns(s.board, s.index, s.copperPolygons, s.region, s.polygons,
                                          0.6, count);
        constexpr int kThreads = 3;
        std::vector<std::vector<char>> answers(kThreads, std::vector<char>(kWidths.size(), 2));
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                for (std::size_t k = 0; k < kWidths.size(); ++k) {
                    const std::size_t i = (k + std::size_t(t)) % kWidths.size();
                    answers[std::size_t(t)][i] = columns.isolates(kWidths[i]) ? 1 : 0;
                }
            });
        for (std::thread &t : threads)
            t.join();
        for (int t = 0; t < kThreads; ++t)
            EXPECT_EQ(answers[std::size_t(t)], expected) << "thread " << t;
    }
}

// Stop set from another thread while a worker checking a width asks the job: the analysis
// ends with JobCancelled, the job is asked nothing after the ask that said stop, and the pool
// is left fit for the next analysis.
TEST(PcbSuitabilityThreads, StopFromAnotherThreadMidCheckEndsTheAnalysis)
{
    CountingJob whole(std::this_thread::get_id());
    ASSERT_TRUE(analyse(whole).ok);
    if (whole.workerAsks == 0)
        GTEST_SKIP() << "no geometry worker asked the job ("
                     << geometry::ThreadPool::sharedWorkers() << " workers)";
    // Asks later than the whole run's count may never come: the workers ask as often as their
    // waits take.
    for (int at : {whole.asks - whole.workerAsks + 1, whole.asks / 2, whole.asks - 1}) {
        SCOPED_TRACE(at);
        CountingJob job(std::this_thread::get_id());
        job.at = std::max(at, 1);
        // The stopper runs on its own thread; the ask waits until it has set Stop.
        std::mutex m;
        std::condition_variable cv;
        bool asked = false, stopSet = false;
        std::thread stopper([&] {
            std::unique_lock<std::mutex> lock(m);
            cv.wait(lock, [&] { return asked; });
            job.stopRequested = true;
            stopSet = true;
            cv.notify_all();
        });
        job.onAsk = [&] {
            std::unique_lock<std::mutex> lock(m);
            asked = true;
            cv.notify_all();
            cv.wait(lock, [&] { return stopSet; });
        };
        bool stopped = false;
        try {
            analyse(job);
        } catch (const JobCancelled &) {
            stopped = true;
        }
        bool reached = false;
        {
            const std::lock_guard<std::mutex> lock(m);
            reached = asked;
            asked = true;
        }
        cv.notify_all();
        if (!reached) {
            // Never asked that often: nothing stopped it.
            stopper.join();
            EXPECT_FALSE(stopped);
            EXPECT_LT(job.asks, job.at);
            continue;
        }
        stopper.join();
        EXPECT_TRUE(stopped);
        EXPECT_TRUE(job.stopGiven);
        EXPECT_EQ(job.asks, job.at);
        EXPECT_EQ(job.asksAfterStop, 0);
    }
    CountingJob after(std::this_thread::get_id());
    const PcbToolSuitabilityResult r = analyse(after);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.selectedIndex, widestIsolating());
}

// A geometry failure thrown inside one width's check on a worker stops the other checks, and
// the analysis reports that failure, not the stops it caused; nothing is remembered, and the
// next analysis answers as before.
TEST(PcbSuitabilityThreads, AFailureInOneWidthIsReportedBeforeTheStopsItCauses)
{
    CountingJob whole(std::this_thread::get_id());
    ASSERT_TRUE(analyse(whole, 0.0).ok);
    if (whole.workerAsks == 0)
        GTEST_SKIP() << "no geometry worker asked the job";
    for (int at : {whole.asks - whole.workerAsks + 1, whole.asks / 2}) {
        SCOPED_TRACE(at);
        CountingJob job(std::this_thread::get_id());
        job.at = std::max(at, 1);
        bool thrown = false;
        job.onAsk = [&] {
            thrown = true;
            throw GeometryError("offset failed");
        };
        pcbForgetCopperSuitability();
        bool failed = false;
        try {
            analyzeToolSuitability(PcbCopperRegion{pads()}, kBoard, 1, kWidths, 0.0, job, 151, 1);
        } catch (const GeometryError &e) {
            failed = std::string(e.what()) == "offset failed";
        } catch (const JobCancelled &) {
            ADD_FAILURE() << "the failure was reported as a stop";
        }
        if (!thrown) {
            EXPECT_FALSE(failed);
            continue;
        }
        EXPECT_TRUE(failed);
        EXPECT_EQ(pcbRememberedCopperSuitability(), 0u);
        // The job is asked nothing after the failure's ask.
        EXPECT_EQ(job.asks, job.at);
    }
    CountingJob after(std::this_thread::get_id());
    const PcbToolSuitabilityResult r = analyse(after, 0.0);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.selectedIndex, widestIsolating());
}

// A board of rings large enough that the union's nesting, its edges and its vertex sort run in
// pieces on the shared pool: apart rings unite, a crossing anywhere is still declined.
TEST(PcbThreads, ApartRingsUniteInPiecesSideBySide)
{
    Clip::PathsD apart;
    for (int row = 0; row < 48; ++row)
        for (int column = 0; column < 48; ++column)
            apart.push_back(disc(column, row, 0.4, 64));
    Clip::PathsD out;
    ASSERT_TRUE(pcbregions::uniteApartRings(apart, out));
    EXPECT_EQ(out.size(), apart.size());
    apart.push_back(rect(20.39, 30 - 0.01, 20.41, 30 + 0.01));
    EXPECT_FALSE(pcbregions::uniteApartRings(apart, out));
}

// Rings nested three deep in a frame, enough edges for the rays to be cast in pieces side by
// side: each ring's parent is the one right around it, whichever piece it fell in.
TEST(PcbThreads, RingsNestedInPiecesSideBySide)
{
    Clip::PathsD rings;
    std::vector<int> expected;
    for (int row = 0; row < 40; ++row)
        for (int column = 0; column < 40; ++column) {
            const int outer = int(rings.size());
            rings.push_back(disc(column, row, 0.45, 48));
            Clip::PathD hole = disc(column, row, 0.3, 48);
            std::reverse(hole.begin(), hole.end());
            rings.push_back(hole);
            rings.push_back(disc(column, row, 0.15, 48));
            expected.insert(expected.end(), {-2, outer, outer + 1});
        }
    const int frame = int(rings.size());
    rings.push_back(rect(-1, -1, 40, 40));
    expected.push_back(-1);
    for (int &parent : expected)
        if (parent == -2)
            parent = frame;
    std::vector<int> parents;
    ASSERT_TRUE(pcbregions::nestApartRings(rings, parents));
    EXPECT_EQ(parents, expected);
}

// Overlapping pairs of pads, so the nets are found cluster by cluster in several runs on the
// shared pool: a check that throws on its first call stops them, the throw comes out here,
// and the pool then finds the same copper's nets as one union of it (the even-odd copper: a
// pair's overlap is no copper, so each pair is two nets).
TEST(PcbThreads, CopperNetsStopOnTheClusterRoad)
{
    Clip::PathsD copper;
    for (int row = 0; row < 30; ++row)
        for (int column = 0; column < 30; ++column) {
            copper.push_back(disc(column * 2.0, row * 2.0, 0.5, 32));
            copper.push_back(disc(column * 2.0 + 0.6, row * 2.0, 0.5, 32));
        }
    Clip::PathsD rings;
    ASSERT_FALSE(pcbregions::uniteApartRings(copper, rings));
    struct Stopped
    {
    };
    int calls = 0;
    EXPECT_THROW(pcbCopperNets(copper,
                               [&calls] {
                                   ++calls;
                                   throw Stopped();
                               }),
                 Stopped);
    EXPECT_EQ(calls, 1);
    std::vector<Clip::PathsD> whole = unionToPolygons(copper);
    putInNetOrder(whole);
    EXPECT_EQ(pcbCopperNets(copper), whole);
}
