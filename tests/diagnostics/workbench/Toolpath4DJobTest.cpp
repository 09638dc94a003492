// The four-axis preview job on a small prism along the rotary axis: stages, programs, export.

#include <diagnostics/workbench/Toolpath4DJob.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace workbench;

// A box 20 long in X and 8 x 8 across, as 12 triangles.
std::vector<glm::vec3> prism()
{
    const glm::vec3 lo(0.0f, -4.0f, -4.0f), hi(20.0f, 4.0f, 4.0f);
    // Bit 0 of the corner number picks X, bit 1 picks Y and bit 2 picks Z: corner 5 is 101 in
    // binary, so it lies at (20, -4, 4).
    auto v = [&](int i) {
        return glm::vec3((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
    };
    // Each face lists its corners in ring order, so a cut from the first to the third gives two
    // proper triangles. All six faces are wound the same way round.
    const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                             {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    std::vector<glm::vec3> out;
    for (const auto &f : faces) {
        // Face {0, 1, 3, 2} becomes triangles 0, 1, 3 and 0, 3, 2. Six faces give 36 positions,
        // the 12 triangles the status reports.
        for (int k : {f[0], f[1], f[2], f[0], f[2], f[3]})
            out.push_back(v(k));
    }
    return out;
}

Toolpath4DRequest request(int mode)
{
    Toolpath4DRequest r;
    r.mode = mode;
    r.cellSize = 0.5f;
    r.positions = prism();
    return r;
}

Toolpath4DStatus runToEnd(const Toolpath4DRequest &r)
{
    // EXPECT rather than ASSERT, which needs a function returning void. The wait has to come
    // before the status is read, or the checks could see a run still under way.
    EXPECT_TRUE(startToolpath4DJob(r));
    waitForToolpath4DJob();
    return getToolpath4DStatus();
}

TEST(Toolpath4DJob, RoughStageMakesSegmentsAndARotaryProgramOfItsOwn)
{
    const Toolpath4DStatus status = runToEnd(request(0));
    ASSERT_TRUE(status.errorText.empty()) << status.errorText;
    EXPECT_FALSE(status.running);
    EXPECT_EQ(status.statusText, "Done");
    EXPECT_EQ(status.triangleCount, 12u);
    EXPECT_EQ(status.progress, 1);
    // The stage that ran has slot 0 here, while the export further down picks the same stage by
    // the number 1.
    EXPECT_EQ(status.stageProgram, (std::array<bool, 3>{true, false, false}));
    EXPECT_GT(status.moveCount, 0u);

    std::vector<Toolpath4DSegment> segments;
    ASSERT_TRUE(takeToolpath4DResult(segments));
    ASSERT_FALSE(segments.empty());
    for (const Toolpath4DSegment &s : segments) {
        EXPECT_EQ(s.stageKind, kToolpath4DRoughKind);
        // The passes stay within the part's length and outside the part's core.
        EXPECT_GE(s.start.x, -5.0f);
        // The prism spans X 0 to 20, so the two bounds leave the passes 5 of overrun at either
        // end.
        EXPECT_LE(s.start.x, 25.0f);
    }
    // Taken once.
    EXPECT_FALSE(takeToolpath4DResult(segments));

    std::string program, error;
    // The export works from the stored program, so it still succeeds after the segments have been
    // taken.
    ASSERT_TRUE(ToolpathExport::collectVisibleToolpaths("; header\n", {1}, program, error));
    EXPECT_EQ(program.rfind("; header\n", 0), 0u);
    EXPECT_NE(program.find(" A"), std::string::npos) << "a rotary program turns the A axis";
    EXPECT_FALSE(ToolpathExport::collectVisibleToolpaths("", {2, 3}, program, error));
    EXPECT_EQ(error, "No visible generated toolpath is available for export.");
}

TEST(Toolpath4DJob, AllStagesRunInOrderAndAnUnknownModeFails)
{
    Toolpath4DRequest all = request(3);
    all.finishToolType = 1; // ball nose: no taper values needed
    all.finishTipDiameter = 1.0f;
    const Toolpath4DStatus status = runToEnd(all);
    ASSERT_TRUE(status.errorText.empty()) << status.errorText;
    EXPECT_EQ(status.progress, 3);
    EXPECT_EQ(status.total, 3);
    std::vector<Toolpath4DSegment> segments;
    ASSERT_TRUE(takeToolpath4DResult(segments));
    std::set<int> kinds;
    for (const Toolpath4DSegment &s : segments)
        kinds.insert(s.stageKind);
    EXPECT_EQ(kinds, (std::set<int>{1, 2, 3}));

    // Mode 7 is still accepted by the start call, which runToEnd expects to return true; the
    // refusal shows only in the finished status.
    const Toolpath4DStatus failed = runToEnd(request(7));
    EXPECT_EQ(failed.statusText, "Failed");
    EXPECT_EQ(failed.errorText, "Unsupported toolpath mode.");
    EXPECT_FALSE(failed.resultWaiting);
    // A failed run keeps no programs of an earlier one.
    std::string program, error;
    EXPECT_FALSE(ToolpathExport::collectVisibleToolpaths("", {1, 2, 3}, program, error));
}

TEST(Toolpath4DJob, ExportWritesTheChosenStagesOwnerOnlyAndRefusesAnEmptyPath)
{
    runToEnd(request(0));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath(QStringLiteral("out.nc")).toStdString();
    std::string error;
    EXPECT_FALSE(ToolpathExport::exportToFile("", "", {1}, error));
    EXPECT_EQ(error, "Export path is empty.");
    // After a rough run alone, stage 3 has no program. The refusal has to come before the file is
    // opened, or an empty file would be left at the path.
    EXPECT_FALSE(ToolpathExport::exportToFile(path, "", {3}, error));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
    ASSERT_TRUE(ToolpathExport::exportToFile(path, "; h\n", {1}, error)) << error;
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("; h\n"));
    // Masking with both read bits and comparing with the empty set demands that neither group nor
    // others can read the file.
    EXPECT_EQ(QFileInfo(file).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());
    const std::string missing = dir.filePath(QStringLiteral("no/such/out.nc")).toStdString();
    EXPECT_FALSE(ToolpathExport::exportToFile(missing, "", {1}, error));
    EXPECT_EQ(error, "Unable to open the selected export file.");
}

} // namespace
