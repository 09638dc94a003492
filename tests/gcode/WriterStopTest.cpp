// A Stop asked while one large toolpath is written ends the export inside that toolpath, in
// every writer: the program is reported stopped and none is handed on.
#include "ExportOperations.h"
#include "TestToolpaths.h"

#include <gcode/export/GcodeExport.h>
#include <gcode/writer/GcodeWriter.h>
#include <platform/Job.h>
#include <project/PathType.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using gcode::ExportOperation;
using gcodetest::PathBuilder;
using gcodetest::TestPath;

// Answers yes from the ask after `quietAsks` on (never when negative); counts every ask and
// notes how many asks the export made before its first progress report, that is before it
// began writing its one toolpath.
class StopAfterAsks : public JobContext
{
public:
    explicit StopAfterAsks(long quietAsks) : m_quiet(quietAsks) {}
    bool cancelled() const override
    {
        ++asks;
        return m_quiet >= 0 && asks > m_quiet;
    }
    void progress(double, const QString & = QString()) override
    {
        if (reports++ == 0)
            asksBeforeWriting = asks;
    }
    mutable long asks = 0;
    long asksBeforeWriting = -1;
    int reports = 0;

private:
    long m_quiet;
};

// Rows of a zig-zag far longer than a writer goes without asking.
TestPath stopZigzag(int moves, bool withAngles)
{
    PathBuilder path({0.0f, 0.0f, 5.0f});
    path.travel({0.0f, 0.0f, 1.0f});
    for (int k = 0; k < moves; ++k) {
        const float x = float(k % 200) * 0.5f;
        path.cut({(k / 200) % 2 == 0 ? x : 99.5f - x, float(k / 200) * 0.1f,
                  -1.0f - 0.25f * std::sin(float(k) * 0.01f)});
    }
    TestPath t = path.build();
    if (withAngles)
        for (std::size_t i = 0; i < t.positions.size(); ++i)
            t.aAngles.push_back(std::int32_t(i % 720) * 500);
    for (std::size_t i = 0; i < t.knifeAngles.size(); ++i)
        t.knifeAngles[i] = double(i % 24) * 15.0;
    return t;
}

// One winding about the rotary axis as a polyline of points with their A angles.
TestPath stopWinding(int points)
{
    TestPath t;
    for (int k = 0; k < points; ++k) {
        const double radians = double(k) * 0.0628;
        const float r = 12.0f + std::sin(float(k) * 0.003f);
        t.append({0.002f * float(k), r * float(std::sin(radians)), r * float(std::cos(radians))},
                 k < 2 ? gcodetest::kTravel : gcodetest::kCut);
        t.aAngles.push_back(std::int32_t(double(k) * 3600.0));
    }
    return t;
}

// A picture of dark and light runs, a line of it 0.05 mm.
ExportOperation stopRaster(int width, int height)
{
    auto image = std::make_shared<gcode::ExportImage>();
    image->width = width;
    image->height = height;
    image->bytesPerLine = width * 4;
    image->pixels.assign(std::size_t(width) * std::size_t(height) * 4, 255);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((x / 7 + y / 3) % 3 == 0)
                image->pixels[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4 + 2] = 0;
    gcode::ExportToolpath mesh;
    const float w = 0.05f * float(width), h = 0.05f * float(height);
    mesh.planeCorners = {{0, 0, 0}, {0, h, 0}, {w, h, 0}, {w, 0, 0}};
    mesh.image = image;
    ExportOperation o;
    o.type = PathType::kLaserImage;
    o.name = "Picture";
    o.imageSettings.speed = 3000.0f;
    o.imageSettings.laserPower = 60.0f;
    o.imageSettings.lineInterval = 0.05f;
    o.toolpaths[0] = {mesh};
    return o;
}

ExportOperation stopOperation(std::int32_t type, const char *name, const TestPath &path)
{
    ExportOperation o = gcodetest::milling(type, name, {gcodetest::tool(1, "Flat")});
    o.toolpaths[0] = {gcodetest::polyline(path)};
    return o;
}

// How a write asking a job ended, and the program it handed on.
struct Written
{
    gcode::ExportStatus status = gcode::ExportStatus::Done;
    std::string text;
};
using StopWrite = std::function<Written(JobContext &job, unsigned threads)>;

// The export of one operation: its progress report before the toolpath marks where the writer
// begins.
std::function<StopWrite()> exporting(bool arcFitting, std::function<ExportOperation()> operation)
{
    return [arcFitting, operation] {
        auto ops = std::make_shared<const std::vector<ExportOperation>>(1, operation());
        return StopWrite([arcFitting, ops](JobContext &job, unsigned threads) {
            gcode::ExportOptions options;
            options.threads = threads;
            options.job = &job;
            gcode::ExportResult r = gcode::exportProgram(gcodetest::project(arcFitting), *ops, options);
            return Written{r.status, std::move(r.text)};
        });
    };
}

// A writer no export reaches, called as the export calls the others: one report, then the
// toolpath; a Stop leaves the writer's state as it was.
std::function<StopWrite()> arcPolyline(bool rawPoints, std::function<TestPath()> pairs)
{
    return [rawPoints, pairs] {
        auto path = std::make_shared<const TestPath>(gcodetest::asPolyline(pairs()));
        return StopWrite([rawPoints, path](JobContext &job, unsigned threads) {
            toolpath::PathGenParams p = gcodetest::millingParams();
            p.writeRawPoints = rawPoints;
            gcode::GcodeWriter w;
            w.fitThreads = threads;
            w.job = &job;
            const gcode::GcodeWriter before = w;
            job.progress(0.0);
            try {
                return Written{gcode::ExportStatus::Done, w.writeArcPath(path->geometry(), p, true)};
            } catch (const JobCancelled &) {
                EXPECT_TRUE(w.sameAs(before));
                return Written{gcode::ExportStatus::Cancelled, {}};
            }
        });
    };
}

// The zig-zag's cuts all on one level: one run at the feed, gathered without a move written.
TestPath flatZigzag(int moves)
{
    TestPath t = stopZigzag(moves, false);
    for (std::size_t i = 0; i < t.positions.size(); ++i)
        if (t.kinds[i] == gcodetest::kCut)
            t.positions[i].z = -1.0f;
    return t;
}

// Circles on one level, a point every two degrees: one chain the fit takes whole, as arcs
// checked point by point.
TestPath flatCircles(int moves)
{
    PathBuilder path({20.0f, 0.0f, 5.0f});
    path.travel({20.0f, 0.0f, -1.0f});
    for (int k = 1; k <= moves; ++k) {
        const double a = 2.0 * 3.14159265358979 * double(k % 180) / 180.0;
        const float r = 20.0f + float(k / 180 % 10);
        path.cut({r * float(std::cos(a)), r * float(std::sin(a)), -1.0f});
    }
    return path.build();
}

struct StopCase
{
    const char *writer;
    std::function<StopWrite()> make;
};

TEST(WriterStop, EveryWriterStopsInsideOneLargeToolpath)
{
    const std::vector<StopCase> cases{
        {"arc fitting", exporting(true, [] { return stopOperation(PathType::kPocket2D, "Arcs", stopZigzag(150000, false)); })},
        {"arc fitting, drilling", exporting(true, [] { return stopOperation(PathType::kDrill2D, "Drill", stopZigzag(60000, false)); })},
        {"modal", exporting(false, [] { return stopOperation(PathType::kRelief3D, "Relief", stopZigzag(60000, false)); })},
        {"four-axis", exporting(false, [] { return stopOperation(PathType::kRotation4D, "Four axis", stopZigzag(60000, false)); })},
        {"knife", exporting(false, [] { return stopOperation(PathType::kTangentialCut, "Knife", stopZigzag(60000, false)); })},
        {"rotary", exporting(false, [] { return stopOperation(PathType::kRotationRelief, "Rotary", stopWinding(120000)); })},
        {"laser raster", exporting(false, [] { return stopRaster(600, 400); })},
        {"arc polyline", arcPolyline(false, [] { return stopZigzag(150000, false); })},
        {"arc polyline, one level", arcPolyline(false, [] { return flatZigzag(150000); })},
        {"arc polyline, a million points on one level", arcPolyline(false, [] { return flatZigzag(1000000); })},
        // Gathered in less than one of the walk's strides: only the fit of the run can ask.
        {"arc polyline, one level of arcs", arcPolyline(false, [] { return flatCircles(16000); })},
        {"arc polyline, drilling", arcPolyline(true, [] { return stopZigzag(60000, false); })},
    };
    for (const StopCase &c : cases) {
        const StopWrite write = c.make();
        for (const unsigned threads : {1u, 4u}) {
            SCOPED_TRACE(std::string(c.writer) + ", threads " + std::to_string(threads));
            StopAfterAsks whole(-1);
            const Written done = write(whole, threads);
            ASSERT_EQ(done.status, gcode::ExportStatus::Done);
            ASSERT_EQ(whole.reports, 1);
            // Asked inside the toolpath, not only at its start or end.
            ASSERT_GT(whole.asks - whole.asksBeforeWriting, 2);
            // Half way through the asks the writer makes of its own.
            const long quiet = whole.asksBeforeWriting + (whole.asks - whole.asksBeforeWriting) / 2;
            StopAfterAsks stopped(quiet);
            const Written r = write(stopped, threads);
            EXPECT_EQ(r.status, gcode::ExportStatus::Cancelled);
            EXPECT_TRUE(r.text.empty());
            // Heard at the ask that said yes, with nothing asked after it.
            EXPECT_EQ(stopped.asks, quiet + 1);
            EXPECT_EQ(stopped.reports, 1);
        }
    }
}

} // namespace

namespace {

// Says yes to every look once the fit and the helpers looked `quietPolls` times (never when
// negative), counting the looks from any thread; asks of the writer's thread count for nothing.
class StopAfterPolls : public JobContext
{
public:
    explicit StopAfterPolls(long quietPolls) : m_quiet(quietPolls) {}
    bool cancelled() const override { return m_quiet >= 0 && polls.load() >= m_quiet; }
    bool stopRequested() const override
    {
        const long before = polls.fetch_add(1);
        return m_quiet >= 0 && before >= m_quiet;
    }
    void progress(double, const QString & = QString()) override {}
    mutable std::atomic<long> polls{0};

private:
    long m_quiet;
};

} // namespace

// The arc writer's fit of one long chain looks for a Stop as it goes: the export ends there.
TEST(WriterStop, TheFitOfOneLongChainHearsAStop)
{
    for (const auto &[moves, threads] : {std::pair<int, unsigned>{50000, 1u}, {150000, 4u}}) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        const std::vector<ExportOperation> ops{
            stopOperation(PathType::kPocket2D, "Chain", flatCircles(moves))};
        gcode::ExportOptions options;
        options.threads = threads;
        StopAfterPolls whole(-1);
        options.job = &whole;
        ASSERT_EQ(gcode::exportProgram(gcodetest::project(true), ops, options).status,
                  gcode::ExportStatus::Done);
        ASSERT_GT(whole.polls.load(), 1);
        StopAfterPolls stopped(whole.polls.load() / 2);
        options.job = &stopped;
        const gcode::ExportResult r = gcode::exportProgram(gcodetest::project(true), ops, options);
        EXPECT_EQ(r.status, gcode::ExportStatus::Cancelled);
        EXPECT_TRUE(r.text.empty());
        // On one thread the look that said yes is the last.
        if (threads == 1)
            EXPECT_EQ(stopped.polls.load(), whole.polls.load() / 2 + 1);
        else
            EXPECT_LT(stopped.polls.load(), whole.polls.load());
    }
}
