/*
 * Runs ToolpathExport against a scripted pipeline and checks what comes out as status, preview,
 * program text and file. A test fills the shared Script, starts a job, waits for its end through
 * finished() and then reads the status or collects the kept stage programs. The job runs on the
 * service's worker thread, so a test that steps in mid-run goes through the Script's mutex and
 * condition variable. Tag writing and mode selection are checked without a service, and the last
 * test uses the service with its default pipeline.
 */
#include <fouraxis/workbench/ToolpathExport.h>
#include <platform/Job.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace toolpath_export_test {

using namespace fouraxis;

// A pipeline whose answer the test sets, combining like the stand-in. A held run waits until
// the test releases it.
class ScriptedPipeline : public FourAxisPipeline
{
public:
    // Shared between the test thread and the worker, and held by shared_ptr so that a test can
    // still read it after the service and its pipeline are gone. The result and the error are set
    // without the lock, which works because no job is running at that time.
    struct Script
    {
        FourAxisJobResult result;
        // When not empty, run() throws this text and the result is not returned.
        std::string error;
        bool hold = false;
        std::mutex mutex;
        std::condition_variable changed;
        bool released = false;
        // Set under the mutex before run() waits, so a test can wait for the moment when a job is
        // in the pipeline.
        bool entered = false;
        // Set before a scripted error is thrown too, so it means that the run got past its wait,
        // not that it succeeded.
        bool finished = false;
        // The service's context of the running job, for tests that wait for its Stop.
        const JobContext *context = nullptr;
        int runs = 0;
        FourAxisJob lastJob;
    };

    explicit ScriptedPipeline(std::shared_ptr<Script> script) : m_script(std::move(script)) {}

    // Holds the mutex for the whole call except while waiting, so the progress callback runs under
    // it and must not take it again.
    FourAxisJobResult run(const FourAxisJob &params, JobContext *context) override
    {
        std::unique_lock<std::mutex> lock(m_script->mutex);
        ++m_script->runs;
        m_script->context = context;
        m_script->entered = true;
        // The waiting test needs the mutex to go on. With a held run it gets it only at the wait
        // below, when the progress has already been reported and the context is still that of the
        // running job.
        m_script->changed.notify_all();
        if (params.progress)
            params.progress("Preparing four-axis mesh", 1, 6, 0.0);
        // Without hold the condition is true at once and the run goes straight through.
        m_script->changed.wait(lock, [this] { return !m_script->hold || m_script->released; });
        m_script->lastJob = params;
        m_script->finished = true;
        // The pointer is only good while the run lasts, so it is withdrawn before the call returns
        // or throws.
        m_script->context = nullptr;
        if (!m_script->error.empty())
            throw std::runtime_error(m_script->error);
        return m_script->result;
    }

    // The combination with every handoff allowed: the scripted programs have no part.
    std::string combine(const std::vector<FourAxisProgramEntry> &stages,
                        const HandoffContext &) override
    {
        return combineFourAxisPrograms(
            stages, {10.0, [](std::int32_t, const MachinePose &, const MachinePose &) {
                         return true;
                     }});
    }

private:
    std::shared_ptr<Script> m_script;
};

// Stage programs as the stages write them: a full XYZA rapid first, the spindle on before
// the first cut.
constexpr char kRoughCut[] = "S1000 M3\nG0 X0 Y0 Z20 A0\nG1 X1\n";
// Its tool record says number 9, which no request here uses, so a renumbered record in the output
// can be told from an untouched one.
constexpr char kFinishCut[] = ";@FNK|TOOL|number=9|name=f\nS1000 M3\nG0 X0 Y0 Z20 A0\nG1 X3\n";

// Seven vertices make two whole triangles and one vertex over: 7 / 3 = 2, the triangle count that
// the status tests expect.
FourAxisJob request(int mode)
{
    FourAxisJob r;
    selectFourAxisStages(r, mode);
    r.middleDiameter = 4;
    r.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {9, 9, 9}};
    return r;
}

// The programs are given in the order rough, middle, finish. An empty string stands for a stage
// that produced nothing.
FourAxisJobResult programs(const std::string &rough, const std::string &middle,
                           const std::string &finish)
{
    FourAxisJobResult result;
    result.triangleCount = 2;
    result.motionCount = 7;
    result.stagePrograms = {rough, middle, finish};
    result.previewSegments.resize(3);
    // A single recognisable element, read back through currentTransform() to show that the
    // transform came from this result.
    result.previewTransform[12] = 5.0f;
    return result;
}

// The job's end, seen through the status as the user interface sees it.
FourAxisJobStatus finished(ToolpathExport &service)
{
    service.waitForJob();
    const FourAxisJobStatus status = service.status();
    // EXPECT and not ASSERT, because GoogleTest's ASSERT macros can only be used in functions
    // returning void.
    EXPECT_FALSE(status.running) << "the job did not end";
    return status;
}

class ToolpathExportTest : public ::testing::Test
{
protected:
    // Declared before the service because members are built in order and the service's pipeline
    // copies this pointer. In destruction the service goes first.
    std::shared_ptr<ScriptedPipeline::Script> script = std::make_shared<ScriptedPipeline::Script>();
    ToolpathExport service{std::make_unique<ScriptedPipeline>(script)};
};

} // namespace toolpath_export_test

using namespace toolpath_export_test;

TEST(ToolpathExportTags, DefaultHeaderTakesTheRecordsInItsPlaces)
{
    // The second TOOL record equals the first except for its line end, and the output holds it
    // once. TOOL lands before TIME and TOOLPATH after it, and the last line gains the newline it
    // lacks.
    const std::string body = ";@FNK|TOOL|number=1|name=a\r\nG1 X1\r\n;@FNK|TOOLPATH|number=1\r\n"
                             ";@FNK|TOOL|number=1|name=a\nG1 X2";
    EXPECT_EQ(ToolpathExport::writeTags("", body),
              ";@FNK|BEGIN\n;@FNK|SCHEMA|v=1.0.0\n;@FNK|CAM|id=FenrikStudio|name=FenrikStudio\n"
              ";@FNK|UNIT|value=mm\n;@FNK|TOOL|number=1|name=a\n;@FNK|TIME|seconds=0\n"
              ";@FNK|TOOLPATH|number=1\n;@FNK|END\n\nG1 X1\nG1 X2\n");
    // Nothing to move: the default header as it is, then the body with LF ends.
    const std::string plain = ToolpathExport::writeTags("", "G0 X0\r\n");
    // substr stops at the end of the string, so this holds only if the output has at least 128
    // characters. The default header through its END line is just that long: 12 + 21 + 44 + 20 +
    // 21 + 10.
    EXPECT_EQ(plain.substr(0, 128).size(), 128u);
    EXPECT_EQ(plain,
              ";@FNK|BEGIN\n;@FNK|SCHEMA|v=1.0.0\n;@FNK|CAM|id=FenrikStudio|name=FenrikStudio\n"
              ";@FNK|UNIT|value=mm\n;@FNK|TIME|seconds=0\n;@FNK|END\n\nG0 X0\n");
    // A header without END gains the records and the END at its end.
    EXPECT_EQ(ToolpathExport::writeTags(";@FNK|BEGIN\n", ";@FNK|TOOLPATH|n=2\nM30\n"),
              ";@FNK|BEGIN\n;@FNK|TOOLPATH|n=2\n;@FNK|END\n\nM30\n");
}

TEST(ToolpathExportParams, ModesSelectTheirStages)
{
    const struct
    {
        int mode;
        bool rough, middle, finish;
    } cases[] = {{0, true, false, false},
                 {1, false, true, false},
                 {2, false, false, true},
                 {3, true, true, true}};
    for (const auto &c : cases) {
        FourAxisJob job;
        // Start from flags that have to change: all off for modes 0 and 3, which must switch
        // stages on, and all on for modes 1 and 2, which must switch stages off.
        job.roughEnabled = job.middleEnabled = job.finishEnabled = !c.rough;
        selectFourAxisStages(job, c.mode);
        EXPECT_EQ(job.roughEnabled, c.rough) << c.mode;
        EXPECT_EQ(job.middleEnabled, c.middle) << c.mode;
        EXPECT_EQ(job.finishEnabled, c.finish) << c.mode;
    }
    for (int mode : {-1, 4, 7}) {
        FourAxisJob job;
        try {
            selectFourAxisStages(job, mode);
            ADD_FAILURE() << "mode " << mode << " was accepted";
        } catch (const std::invalid_argument &e) {
            EXPECT_STREQ(e.what(), "Unsupported toolpath mode.");
        }
        // A default job has all three stages on, and a refused mode must leave them so.
        EXPECT_TRUE(job.roughEnabled && job.middleEnabled && job.finishEnabled) << mode;
    }
}

TEST_F(ToolpathExportTest, JobKeepsStagesAndExportsThemInTheListedOrderWithTheirTools)
{
    script->result = programs(kRoughCut, "", kFinishCut);
    FourAxisJob r = request(3);
    r.toolNumbers = {4, 5, 6};
    ASSERT_TRUE(service.startJob(r));
    const FourAxisJobStatus status = finished(service);
    EXPECT_TRUE(status.succeeded);
    EXPECT_EQ(status.statusText, "Generated toolpath.");
    EXPECT_TRUE(status.hasRough);
    EXPECT_FALSE(status.hasMiddle);
    EXPECT_TRUE(status.hasFinish);
    EXPECT_TRUE(status.previewReady);
    std::vector<PreviewSegment> preview;
    EXPECT_TRUE(service.takePreview(preview));
    EXPECT_EQ(preview.size(), 3u);
    // Taking the preview hands it over, so a second call finds none until another job delivers
    // one.
    EXPECT_FALSE(service.takePreview(preview));
    std::array<float, 16> transform{};
    ASSERT_TRUE(service.currentTransform(transform));
    EXPECT_EQ(transform[12], 5.0f);

    std::string text;
    std::string error;
    // 0, 4 and the empty middle stage count as absent.
    ASSERT_TRUE(service.collectVisibleToolpaths("", {3, 0, 2, 4, 1}, text, error)) << error;
    const std::size_t finishing = text.find("name=FINISHING");
    const std::size_t roughing = text.find("name=ROUGHING");
    // Both must be found before they are compared: npos is the largest value, so a missing
    // ROUGHING would pass the order check.
    ASSERT_NE(finishing, std::string::npos);
    ASSERT_NE(roughing, std::string::npos);
    EXPECT_LT(finishing, roughing);
    EXPECT_EQ(text.find("REST_MILLING"), std::string::npos);
    // The request's tool numbers, not the stage numbers; the finish tool record renumbered and
    // moved into the header before TIME.
    EXPECT_THAT(text, ::testing::HasSubstr("T6 M6\n"));
    EXPECT_THAT(text, ::testing::HasSubstr("T4 M6\n"));
    EXPECT_THAT(text, ::testing::HasSubstr(";@FNK|TOOL|number=6|name=f\n;@FNK|TIME|"));
    EXPECT_THAT(text, ::testing::HasSubstr(";@FNK|TOOLPATH|number=1|tool_number=6|name=FINISHING\n"
                                           ";@FNK|TOOLPATH|number=2|tool_number=4|name=ROUGHING\n"
                                           ";@FNK|END\n\n"));
    EXPECT_EQ(text.find('\r'), std::string::npos);

    // The middle program is empty, so asking for stage 2 alone is the same as asking for nothing.
    EXPECT_FALSE(service.collectVisibleToolpaths("", {2}, text, error));
    EXPECT_EQ(error, "No visible generated toolpath is available for export.");
}

TEST_F(ToolpathExportTest, LaterRunsReplaceOnlyTheirStagesAndFailuresKeepThem)
{
    script->result = programs("rough\n", "middle\n", "finish\n");
    ASSERT_TRUE(service.startJob(request(3)));
    finished(service);

    // Mode 1 producing nothing clears the middle program only.
    script->result = programs("", "", "");
    // programs() always adds three segments, so they are removed here to get a result without a
    // preview.
    script->result.previewSegments.clear();
    ASSERT_TRUE(service.startJob(request(1)));
    FourAxisJobStatus status = finished(service);
    EXPECT_TRUE(status.hasRough);
    EXPECT_FALSE(status.hasMiddle);
    EXPECT_TRUE(status.hasFinish);
    // No segments this time: no preview.
    EXPECT_FALSE(status.previewReady);

    script->error = "Middle slicing produced no contours";
    // The failing run is for the rough stage, whose program from the first run must survive it.
    ASSERT_TRUE(service.startJob(request(0)));
    status = finished(service);
    EXPECT_FALSE(status.succeeded);
    EXPECT_EQ(status.statusText, "Failed: Middle slicing produced no contours");
    // The move count falls back to 0 although the earlier results reported 7, while the triangle
    // count still describes the failed request's mesh.
    EXPECT_EQ(status.moveCount, 0u);
    EXPECT_EQ(status.triangleCount, 2u);
    EXPECT_TRUE(status.hasRough);
    EXPECT_TRUE(status.hasFinish);
    EXPECT_TRUE(status.hasProgram);
    EXPECT_FALSE(status.previewReady);
}

// Stages kept from runs for different models used to be combined into one program.
TEST_F(ToolpathExportTest, StagesOfDifferentModelsDoNotCombine)
{
    script->result = programs("rough\n", "", "");
    ASSERT_TRUE(service.startJob(request(0)));
    finished(service);
    FourAxisJob other = request(2);
    // One changed corner with the same number of vertices, so comparing mesh sizes alone would not
    // tell the models apart.
    other.vertices[0] = {3, 3, 3};
    script->result = programs("", "", "finish\n");
    ASSERT_TRUE(service.startJob(other));
    finished(service);
    std::string text;
    std::string error;
    EXPECT_FALSE(service.collectVisibleToolpaths("", {1, 3}, text, error));
    EXPECT_THAT(error, ::testing::HasSubstr("different models"));
    // The refusal concerns the mixture only: the finish stage can still be exported by itself.
    EXPECT_TRUE(service.collectVisibleToolpaths("", {3}, text, error)) << error;
}

TEST_F(ToolpathExportTest, OneJobAtATimeWithLiveProgress)
{
    script->hold = true;
    script->result = programs("rough\n", "", "");
    ASSERT_TRUE(service.startJob(request(0)));
    {
        std::unique_lock<std::mutex> lock(script->mutex);
        script->changed.wait(lock, [this] { return script->entered; });
    }
    EXPECT_FALSE(service.startJob(request(0)));
    const FourAxisJobStatus running = service.status();
    EXPECT_TRUE(running.running);
    // The pipeline has not returned yet, so this count cannot come from its result. It follows
    // from the request's seven vertices.
    EXPECT_EQ(running.triangleCount, 2u);
    {
        // Changed under the mutex so that the worker cannot check the old value and then fall
        // asleep after the notification has passed.
        std::lock_guard<std::mutex> lock(script->mutex);
        script->released = true;
    }
    script->changed.notify_all();
    const FourAxisJobStatus done = finished(service);
    EXPECT_TRUE(done.succeeded);
    // The last reported stage stays readable after the job has ended.
    EXPECT_EQ(done.stageText, "Preparing four-axis mesh");
    EXPECT_EQ(done.stageCount, 6);
    // The refused second start must not have reached the pipeline.
    EXPECT_EQ(script->runs, 1);
}

// The service waits for its worker: destroying it mid-run used to leave a detached thread
// writing into freed state.
TEST(ToolpathExportLifetime, DestructionWaitsForTheRunningJob)
{
    auto script = std::make_shared<ScriptedPipeline::Script>();
    script->hold = true;
    script->result = programs("rough\n", "", "");
    auto service = std::make_unique<ToolpathExport>(std::make_unique<ScriptedPipeline>(script));
    ASSERT_TRUE(service->startJob(request(0)));
    {
        std::unique_lock<std::mutex> lock(script->mutex);
        script->changed.wait(lock, [&] { return script->entered; });
    }
    const JobContext *context = nullptr;
    {
        std::lock_guard<std::mutex> lock(script->mutex);
        context = script->context;
    }
    // Checked before the thread exists, since leaving the test with an unjoined std::thread would
    // terminate the program.
    ASSERT_NE(context, nullptr);
    // Let go once the destruction has asked the job to stop: the job is still held then.
    std::thread release([script, context] {
        while (!context->cancelled())
            std::this_thread::yield();
        std::lock_guard<std::mutex> lock(script->mutex);
        script->released = true;
        script->changed.notify_all();
    });
    // Blocks until the worker ends, which needs the other thread to see the cancellation and
    // release the run.
    service.reset();
    bool finished = false;
    {
        // Read before the join below: waiting for the other thread first would give the run time
        // to finish and could hide a destructor that returned too early.
        std::lock_guard<std::mutex> lock(script->mutex);
        finished = script->finished;
    }
    release.join();
    EXPECT_TRUE(finished) << "the destruction returned before the running job ended";
    EXPECT_EQ(script->runs, 1);
}

TEST_F(ToolpathExportTest, ExportWritesTheWholeProgramOwnerOnly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::string error;
    const std::string path = dir.filePath("four-axis.nc").toStdString();
    EXPECT_FALSE(service.exportToFile(path, "", {1}, error));
    EXPECT_EQ(error, "No visible generated toolpath is available for export.");

    script->result = programs(kRoughCut, "", "");
    ASSERT_TRUE(service.startJob(request(0)));
    finished(service);
    EXPECT_FALSE(service.exportToFile("", "", {1}, error));
    EXPECT_EQ(error, "Export path is empty.");
    // The parent directory does not exist, and the export reports that it cannot open the file
    // instead of creating the directory.
    EXPECT_FALSE(service.exportToFile(dir.filePath("missing/x.nc").toStdString(), "", {1}, error));
    EXPECT_EQ(error, "Unable to open the selected export file.");

    ASSERT_TRUE(service.exportToFile(path, "", {1}, error)) << error;
    // Opened without the Text flag, so Qt leaves the line ends alone and the comparison is byte
    // for byte.
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    std::string expected;
    service.collectVisibleToolpaths("", {1}, expected, error);
    EXPECT_EQ(file.readAll().toStdString(), expected);
    // Neither group nor others may read the file. The mask leaves only these two bits, so both
    // must be off.
    EXPECT_EQ(QFileInfo(file).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());
}

// A job the middle stage stops for a colliding base contour keeps nothing to export: no file
// is written.
TEST_F(ToolpathExportTest, ACollisionStoppedJobExportsNothing)
{
    // Text outside ASCII has to reach the status unchanged behind the "Failed: " prefix.
    const std::string message = "中刀基础轮廓或外扩刀路碰撞：基础 1，外扩 0（外扩异常将按残料区域丢弃），"
                                "桥接 0；未生成加工程序";
    script->error = message;
    ASSERT_TRUE(service.startJob(request(3)));
    const FourAxisJobStatus status = finished(service);
    EXPECT_FALSE(status.succeeded);
    EXPECT_EQ(status.statusText, "Failed: " + message);
    EXPECT_FALSE(status.hasProgram);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("four-axis.nc");
    std::string error;
    EXPECT_FALSE(service.exportToFile(path.toStdString(), "", {1, 2, 3}, error));
    EXPECT_EQ(error, "No visible generated toolpath is available for export.");
    EXPECT_FALSE(QFileInfo::exists(path));
}

// The real job behind the service: its refusal is a failed job, and the synchronous run
// throws it.
TEST(ToolpathExportRealJob, RefusalsReachTheStatusAndTheSynchronousCaller)
{
    ToolpathExport service;
    FourAxisJob r = request(0);
    // Four vertices are one triangle and one vertex over. The job is still accepted by startJob,
    // and the refusal comes from the run itself.
    r.vertices.resize(4);
    ASSERT_TRUE(service.startJob(r));
    EXPECT_EQ(finished(service).statusText,
              "Failed: Four-axis planning requires complete mesh triangles");
    // With no status in between, the exception goes straight to the caller with its type kept.
    EXPECT_THROW(service.runJobSync(r), std::invalid_argument);
}
