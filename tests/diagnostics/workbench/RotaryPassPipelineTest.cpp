// The rotary passes pipeline on a small prism along the rotary axis, run through the job
// service as the rotary window runs it: stages, programs, export.

#include <diagnostics/workbench/RotaryPassPipeline.h>
#include <gcode/fouraxis/ToolpathExport.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <utility>

namespace {

using workbench::RotaryPassPipeline;

// A box 20 long in X and 8 x 8 across, as 12 triangles, shifted off the origin in Y and Z.
std::vector<std::array<float, 3>> prism()
{
    // The middle lies at Y = (6 + 14) / 2 = 10 and Z = (-14 - 6) / 2 = -10, which the transform
    // checks below rely on.
    const std::array<float, 3> lo{0.0f, 6.0f, -14.0f}, hi{20.0f, 14.0f, -6.0f};
    // The bits of a corner's number pick low or high for X, Y and Z. Corner 5 is binary 101: high
    // X, low Y, high Z, so (20, 6, -6).
    auto v = [&](int i) {
        return std::array<float, 3>{(i & 1) ? hi[0] : lo[0], (i & 2) ? hi[1] : lo[1],
                                    (i & 4) ? hi[2] : lo[2]};
    };
    const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                             {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    std::vector<std::array<float, 3>> out;
    for (const auto &f : faces) {
        // Splits the face a, b, c, d along its diagonal into a, b, c and a, c, d. Six faces of six
        // points give 36 points, the 12 triangles the status reports.
        for (int k : {f[0], f[1], f[2], f[0], f[2], f[3]})
            out.push_back(v(k));
    }
    return out;
}

// Modes 0, 1 and 2 run the rough, middle or finish stage alone and 3 runs all of them. The tests
// pass 7 as a mode that doesn't exist.
FourAxisJobRequest request(int mode)
{
    FourAxisJobRequest r;
    r.mode = mode;
    r.samplingStep = 0.5f;
    r.roughDiameter = r.middleDiameter = 3.175f;
    r.roughStep = 1.5f;
    r.finishToolType = 1; // ball nose: no taper values needed
    r.finishTipDiameter = 1.0f;
    r.finishShankDiameter = 3.175f;
    r.finishIncludedAngle = 30.0f;
    r.triangles = prism();
    return r;
}

class RotaryJobTest : public ::testing::Test
{
protected:
    // Waits for the job before reading the status, so the result is final and not a snapshot of a
    // running job. It uses EXPECT because googletest's fatal assertions need a function that
    // returns void.
    FourAxisJobStatus runToEnd(const FourAxisJobRequest &r)
    {
        EXPECT_TRUE(service.startJob(r));
        service.waitForJob();
        return service.status();
    }

    // Shared by all runs within a test, so programs kept from one job can be checked after the
    // next.
    ToolpathExport service{std::make_unique<RotaryPassPipeline>()};
};

TEST_F(RotaryJobTest, RoughStageMakesSegmentsAndARotaryProgramOfItsOwn)
{
    const FourAxisJobStatus status = runToEnd(request(0));
    ASSERT_TRUE(status.succeeded) << status.statusText;
    EXPECT_FALSE(status.running);
    EXPECT_EQ(status.statusText, "Generated toolpath.");
    EXPECT_EQ(status.triangleCount, 12u);
    EXPECT_TRUE(status.hasRough);
    EXPECT_FALSE(status.hasMiddle);
    EXPECT_FALSE(status.hasFinish);
    EXPECT_GT(status.moveCount, 0u);

    std::vector<FourAxisPreviewSegment> segments;
    ASSERT_TRUE(service.takePreview(segments));
    ASSERT_FALSE(segments.empty());
    bool rapid = false;
    for (const FourAxisPreviewSegment &s : segments) {
        // Tool 1 belongs to the rough stage, the only one this mode runs.
        EXPECT_EQ(s.toolNumber, 1);
        rapid = rapid || s.rapid;
        // The passes stay within the part's length, in the model's own place.
        EXPECT_GE(s.start[0], -5.0f);
        // The part spans X 0 to 20, so the limits allow 5 beyond either end.
        EXPECT_LE(s.start[0], 25.0f);
    }
    EXPECT_TRUE(rapid) << "the links between passes are rapids";
    // Taken once.
    EXPECT_FALSE(service.takePreview(segments));
    // The programs run about the axis through the prism's middle.
    std::array<float, 16> transform{};
    ASSERT_TRUE(service.currentTransform(transform));
    // The shift is the negated middle of the prism: Y 10 becomes -10 and Z -10 becomes 10. With
    // four values to a row, indices 13 and 14 are m31 and m32 of the program's transform line.
    EXPECT_FLOAT_EQ(transform[13], -10.0f);
    EXPECT_FLOAT_EQ(transform[14], 10.0f);

    std::string program, error;
    ASSERT_TRUE(service.collectVisibleToolpaths("; header\n", {1}, program, error)) << error;
    // rfind() from position 0 can match only at the very start, so this asks whether the program
    // begins with the header.
    EXPECT_EQ(program.rfind("; header\n", 0), 0u);
    EXPECT_NE(program.find(" A"), std::string::npos) << "a rotary program turns the A axis";
    EXPECT_NE(program.find("name=ROUGHING"), std::string::npos);
    // Tools 2 and 3 have no program after a rough run, so the call fails with a message instead of
    // returning an empty program.
    EXPECT_FALSE(service.collectVisibleToolpaths("", {2, 3}, program, error));
    EXPECT_EQ(error, "No visible generated toolpath is available for export.");
}

TEST_F(RotaryJobTest, AllStagesRunInOrderAndAnUnknownModeFails)
{
    const FourAxisJobStatus status = runToEnd(request(3));
    ASSERT_TRUE(status.succeeded) << status.statusText;
    EXPECT_EQ(status.stageIndex, 6);
    EXPECT_EQ(status.stageCount, 6);
    EXPECT_TRUE(status.hasRough && status.hasMiddle && status.hasFinish);
    std::vector<FourAxisPreviewSegment> segments;
    ASSERT_TRUE(service.takePreview(segments));
    std::set<int> tools;
    int last = 0;
    for (const FourAxisPreviewSegment &s : segments) {
        tools.insert(s.toolNumber);
        // Equal numbers may follow one another but a smaller one fails, so no stage's segments can
        // come back after a later stage has begun. The set below then proves that all three stages
        // occur.
        EXPECT_GE(s.toolNumber, last) << "stages in the order rough, middle, finish";
        last = s.toolNumber;
    }
    EXPECT_EQ(tools, (std::set<int>{1, 2, 3}));

    // Runs on the same service after a success, so it also shows that the failed job's status
    // doesn't carry over the earlier preview or move count.
    const FourAxisJobStatus failed = runToEnd(request(7));
    EXPECT_FALSE(failed.succeeded);
    EXPECT_EQ(failed.statusText, "Failed: Unsupported toolpath mode.");
    EXPECT_FALSE(failed.previewReady);
    EXPECT_EQ(failed.moveCount, 0u);
    // A failed run leaves the programs of the run whose meshes are still shown.
    std::string program, error;
    ASSERT_TRUE(service.collectVisibleToolpaths("", {1, 2, 3}, program, error)) << error;
    EXPECT_NE(program.find("name=REST_MILLING"), std::string::npos);
}

// The old job dropped every kept program when a new one started: a rough mesh still shown
// beside a later finish one went missing from the export without a word.
TEST_F(RotaryJobTest, ALaterStageKeepsTheEarlierStagesForExport)
{
    ASSERT_TRUE(runToEnd(request(0)).succeeded);
    // A job for the finish stage alone still reports the rough stage, since the status covers the
    // programs kept and not just those of this run.
    const FourAxisJobStatus finish = runToEnd(request(2));
    ASSERT_TRUE(finish.succeeded) << finish.statusText;
    EXPECT_TRUE(finish.hasRough);
    EXPECT_TRUE(finish.hasFinish);
    std::string program, error;
    ASSERT_TRUE(service.collectVisibleToolpaths("", {1, 3}, program, error)) << error;
    const std::size_t rough = program.find("name=ROUGHING");
    const std::size_t last = program.find("name=FINISHING");
    ASSERT_NE(rough, std::string::npos);
    // Needed before the comparison: npos is the largest size_t, so a missing finish program would
    // pass as coming after the rough one.
    ASSERT_NE(last, std::string::npos);
    EXPECT_LT(rough, last);
}

TEST_F(RotaryJobTest, ExportWritesTheChosenStagesOwnerOnlyAndRefusesAnEmptyPath)
{
    runToEnd(request(0));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath(QStringLiteral("out.nc")).toStdString();
    std::string error;
    EXPECT_FALSE(service.exportToFile("", "", {1}, error));
    EXPECT_EQ(error, "Export path is empty.");
    // Only the rough stage was run, so tool 3 has nothing to write. The refusal must come before
    // the file is created, or an empty one would be left behind.
    EXPECT_FALSE(service.exportToFile(path, "", {3}, error));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
    ASSERT_TRUE(service.exportToFile(path, "; h\n", {1}, error)) << error;
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("; h\n"));
    // Masks out the owner's bits, so an empty result means that neither group nor others may read
    // the program.
    EXPECT_EQ(QFileInfo(file).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());
    // The parent folders don't exist, and the export reports that instead of creating them.
    const std::string missing = dir.filePath(QStringLiteral("no/such/out.nc")).toStdString();
    EXPECT_FALSE(service.exportToFile(missing, "", {1}, error));
    EXPECT_EQ(error, "Unable to open the selected export file.");
}

TEST(RotaryPassPipeline, ReportsItsStepsAndStartsTheProgramWithItsTransform)
{
    // Calls the pipeline directly, without the service, but builds the parameters with the
    // service's own conversion.
    FourAxisPipelineParams params = ToolpathExport::makePipelineParams(request(1));
    std::vector<std::pair<std::string, int>> steps;
    params.progress = [&](const std::string &text, std::int32_t step, std::int32_t count, double) {
        EXPECT_EQ(count, 6);
        steps.emplace_back(text, step);
    };
    const FourAxisPipelineResult result = RotaryPassPipeline().runFourAxisPipeline(params);
    // Step numbers are fixed places out of 6 and not a running count: a run of the middle stage
    // alone reports 1, 3, 5 and 6 and passes over 2 and 4.
    const std::vector<std::pair<std::string, int>> expected{
        {"Preparing four-axis mesh", 1},
        {"Generating middle toolpath", 3},
        {"Combining four-axis stages", 5},
        {"Four-axis toolpath ready", 6}};
    EXPECT_EQ(steps, expected);
    EXPECT_TRUE(result.roughProgram.empty());
    EXPECT_FALSE(result.middleProgram.empty());
    // The transform has to be the first line of the combined program, ahead of any stage.
    EXPECT_EQ(result.combinedProgram.rfind(";@FNK|TRIDEXEL_TRANSFORM|m00=1|m01=0|", 0), 0u)
        << result.combinedProgram.substr(0, 200);
    EXPECT_NE(result.combinedProgram.find("|m31=-10|m32=10|m33=1\n"), std::string::npos);
    EXPECT_NE(result.combinedProgram.find("name=REST_MILLING"), std::string::npos);
}

TEST(RotaryPassPipeline, RefusesBadInputBeforePlanning)
{
    // Each case spoils one thing in parameters that are otherwise valid. A null `message` means
    // that only the start of the text is checked.
    struct Case
    {
        const char *what;
        std::function<void(FourAxisPipelineParams &)> change;
        const char *message;
    };
    // Dropping a point leaves 35, which is not a multiple of three. The prism reaches 4 from its
    // axis in Y and Z, so its corners lie at the square root of 32, about 5.66, outside a stock
    // radius of 5.
    const Case cases[] = {
        {"a point short", [](FourAxisPipelineParams &p) { p.triangles.pop_back(); },
         "Four-axis planning requires complete mesh triangles"},
        {"shared tool numbers", [](FourAxisPipelineParams &p) { p.toolNumbers = {1, 1, 3}; },
         "Rough, middle and finish require different tool numbers"},
        {"stock inside the model", [](FourAxisPipelineParams &p) { p.stockRadius = 5.0f; },
         "The stock radius is smaller than the model's largest radial extent"},
        {"a tool no profile fits", [](FourAxisPipelineParams &p) { p.roughDiameter = 200.0f; },
         nullptr},
    };
    for (const Case &c : cases) {
        // Built anew for each case, so one change can't hide behind another.
        FourAxisPipelineParams params = ToolpathExport::makePipelineParams(request(0));
        c.change(params);
        try {
            RotaryPassPipeline().runFourAxisPipeline(params);
            // Reached only when nothing was thrown. An exception of another type passes the
            // handler below and fails the test as well.
            ADD_FAILURE() << "planned: " << c.what;
        } catch (const std::invalid_argument &e) {
            if (c.message)
                EXPECT_STREQ(e.what(), c.message) << c.what;
            else
                EXPECT_EQ(std::string(e.what()).rfind("Rough tool: ", 0), 0u) << e.what();
        }
    }
    // Asked to stop, the run ends before its first stage.
    FourAxisPipelineParams params = ToolpathExport::makePipelineParams(request(0));
    params.stopRequested = [] { return true; };
    // std::invalid_argument doesn't derive from std::runtime_error, so a stop can't be mistaken
    // for refused input.
    EXPECT_THROW(RotaryPassPipeline().runFourAxisPipeline(params), std::runtime_error);
}

} // namespace
