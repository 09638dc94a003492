// The four-axis window's middle-tool files: the folder a run writes them into, and the
// middle tool's stages run again from files chosen in the dialogs.

#include <diagnostics/workbench/DiagnosticWorkbench.h>
#include <diagnostics/workbench/internal/Toolpath4DPanel.h>

#include <fouraxis/middletool/ConnectedPath.h>
#include <fouraxis/middletool/MiddleRegionsCsv.h>
#include <fouraxis/middletool/Stage3Segment.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

using workbench::settings;
using workbench::toolpath4DPanel;

// Reads in binary so that line endings compare byte for byte. A file that can't be opened gives an
// empty string, not an error.
std::string fileText(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string &path, const std::string &text)
{
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the step under test opens it.
    std::ofstream(path, std::ios::binary) << text;
}

// The settings and the panel state are shared by the whole process, so the fixture copies both
// before a test and puts them back after it. In place of the file dialogs it installs functions
// that answer with the input and output members.
class MiddleFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        saved = settings();
        panelSaved = toolpath4DPanel();
        // The function captures the fixture and reads the member when it is called, so a test may
        // set its paths after SetUp. It must not outlive the fixture, which is why TearDown
        // restores the settings.
        settings().openFileName = [this](const std::string &, const std::string &,
                                         const std::string &) { return input; };
        settings().saveFileName = [this](const std::string &, const std::string &,
                                         const std::string &) { return output; };
    }
    void TearDown() override
    {
        settings() = saved;
        toolpath4DPanel() = panelSaved;
    }
    std::string path(const char *name) const { return dir.filePath(name).toStdString(); }

    QTemporaryDir dir;
    std::string input, output;
    workbench::WorkbenchSettings saved;
    workbench::Toolpath4DPanelState panelSaved;
};

TEST_F(MiddleFiles, TheChosenFolderGoesWithTheNextRunAndNoFolderMeansNoFiles)
{
    // A reference to the live panel, not a copy: what the folder chooser changes is seen through
    // it.
    workbench::Toolpath4DPanelState &s = toolpath4DPanel();
    const std::vector<glm::vec3> points{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    s.writeMiddleFiles = true;
    settings().chooseFolder = [](const std::string &, const std::string &) { return std::string(); };
    workbench::chooseToolpath4DMiddleFilesFolder();
    EXPECT_FALSE(s.writeMiddleFiles) << "cancelled without a folder";
    // The cancelled choice has cleared the flag, so it is set again before the choice that
    // succeeds.
    s.writeMiddleFiles = true;
    const std::string folder = dir.path().toStdString();
    settings().chooseFolder = [&folder](const std::string &, const std::string &) { return folder; };
    workbench::chooseToolpath4DMiddleFilesFolder();
    EXPECT_TRUE(s.writeMiddleFiles);
    EXPECT_EQ(workbench::toolpath4DJob(s, 3, points).middleDiagnosticsFolder, folder);
    // The flag alone decides here: no new folder choice is made, yet the job's folder comes out
    // empty once the flag is off.
    s.writeMiddleFiles = false;
    EXPECT_EQ(workbench::toolpath4DJob(s, 3, points).middleDiagnosticsFolder, "");
}

// Two passes of one layer, as stage 3 writes them.
TEST_F(MiddleFiles, RegionsFromAnIntersectionsFileAndItsRefusal)
{
    input = path("middle_intersections.csv");
    output = path("middle_regions.csv");
    // The two rows differ in their pass number and in X: the first runs from X 0 to 1, the second
    // from 1 to 2, both at Y 5.
    writeFile(input, std::string(fouraxis::middletool::kMiddleIntersectionsCsvHeader) +
                         "\nlayer,0,0,1,0,0.000000,5.000000,0.000000,1.000000,5.000000,0.000000,"
                         "0.000000,1.000000,0.000000,0.000000,1.000000,0.000000\n"
                         "layer,0,0,1,1,1.000000,5.000000,0.000000,2.000000,5.000000,0.000000,"
                         "0.000000,1.000000,0.000000,0.000000,1.000000,0.000000\n");
    workbench::runToolpath4DMiddleRegionsFromFile();
    EXPECT_FALSE(toolpath4DPanel().messageIsError) << toolpath4DPanel().message;
    EXPECT_EQ(toolpath4DPanel().message, "Middle regions: 2 rows written to " + output);
    const auto rows = fouraxis::middletool::readMiddleRegionsCsv(output);
    ASSERT_EQ(rows.size(), 2u);
    // The end X values are 1 and 2. Checking their sum, 3, leaves the order of the rows open.
    EXPECT_DOUBLE_EQ(rows[0].x1_mm + rows[1].x1_mm, 3.0);

    // Another header: the step fails and leaves the regions file it had written as it was.
    const std::string before = fileText(output);
    // The dialogs still answer with the same two paths, so this second step would overwrite the
    // good regions file if it opened its output before checking the header.
    writeFile(input, "slice_layer,slice_role\n");
    workbench::runToolpath4DMiddleRegionsFromFile();
    EXPECT_TRUE(toolpath4DPanel().messageIsError);
    EXPECT_EQ(toolpath4DPanel().message,
              "Middle regions failed: Invalid middle intersections header");
    EXPECT_EQ(fileText(output), before);
    // A failed step has to clear the pending flag as well, not just a successful one.
    EXPECT_FALSE(toolpath4DPanel().middleFilesPending);
}

TEST_F(MiddleFiles, AProgramFromAConnectedPathFileAndARowCut)
{
    input = path("middle_connected.csv");
    output = path("middle.nc");
    const std::string header = std::string(fouraxis::middletool::kConnectedPathHeader) + "\n";
    const std::string rows =
        "0,0,0,0,0,cut,0.000000,5.000000,0.000000,1.000000,5.000000,0.000000,0.000000,1.000000,0.000000\n"
        "1,0,0,0,0,cut,1.000000,5.000000,0.000000,2.000000,5.000000,0.000000,0.000000,1.000000,0.000000\n";
    writeFile(input, header + rows);
    workbench::runToolpath4DMiddleProgramFromFile();
    EXPECT_FALSE(toolpath4DPanel().messageIsError) << toolpath4DPanel().message;
    EXPECT_EQ(toolpath4DPanel().message.rfind("Middle program: ", 0), 0u) << toolpath4DPanel().message;
    const std::string program = fileText(output);
    // Planning x is the program's Y: the two cuts end at Y1 and Y2.
    EXPECT_NE(program.find("\nG1 Y1.00000 F800"), std::string::npos) << program;
    // The line break straight after Y2.00000 shows that the feed rate is not repeated: F800 from
    // the first cut stays in force.
    EXPECT_NE(program.find("\nG1 Y2.00000\n"), std::string::npos) << program;

    // A row cut short stops the step before the program is touched.
    writeFile(input, header + rows.substr(0, rows.size() - 10) + "\n");
    // The last 10 characters are a comma, the eight of 0.000000 and the line break, so the second
    // row lacks its final field while the first is still whole. One bad row refuses the whole
    // file.
    workbench::runToolpath4DMiddleProgramFromFile();
    EXPECT_TRUE(toolpath4DPanel().messageIsError);
    EXPECT_EQ(toolpath4DPanel().message.rfind("Middle program failed: Invalid connected middle path row", 0),
              0u)
        << toolpath4DPanel().message;
    EXPECT_EQ(fileText(output), program);
}

// Without a run the part has no planning frame: the connection says so and asks for nothing.
TEST_F(MiddleFiles, TheConnectionNeedsARunFirst)
{
    // Set by the replaced dialog, so the test can tell a refusal made before asking from one made
    // after a file name came back empty.
    bool asked = false;
    settings().openFileName = [&asked](const std::string &, const std::string &,
                                       const std::string &) {
        asked = true;
        return std::string();
    };
    workbench::runToolpath4DMiddleConnectionFromFile();
    EXPECT_FALSE(asked);
    EXPECT_TRUE(toolpath4DPanel().messageIsError);
    EXPECT_EQ(toolpath4DPanel().message,
              "Middle connection: generate a run on the model first; its planning frame places "
              "the part.");
}

} // namespace

namespace {

// A 20 mm square rod along X as triangles.
std::vector<glm::vec3> rodTriangles()
{
    const float x0 = -10, x1 = 10, h = 2;
    // Corners 0 to 3 go round the rectangle at Z -2 and corners 4 to 7 repeat it at Z +2, so
    // corner i + 4 lies straight above corner i.
    const glm::vec3 c[8] = {{x0, -h, -h}, {x1, -h, -h}, {x1, h, -h}, {x0, h, -h},
                            {x0, -h, h},  {x1, -h, h},  {x1, h, h},  {x0, h, h}};
    // Two triangles for each side of the rod, all wound so that their normals point outwards.
    const int f[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                          {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    std::vector<glm::vec3> out;
    for (const auto &t : f)
        for (const int i : t)
            out.push_back(c[i]);
    return out;
}

} // namespace

TEST_F(MiddleFiles, ResearchRoughingOfTheSelectionGoesToTheChosenFile)
{
    workbench::Toolpath4DPanelState &s = toolpath4DPanel();
    output = path("research.nc");
    // The empty selection goes first, while the output file doesn't exist yet; the check after it
    // can then prove that the refusal created nothing.
    workbench::runToolpath4DResearchRoughing({});
    EXPECT_TRUE(s.messageIsError) << "nothing selected";
    EXPECT_FALSE(std::ifstream(output).good());

    workbench::runToolpath4DResearchRoughing(rodTriangles());
    EXPECT_FALSE(s.messageIsError) << s.message;
    const std::string text = fileText(output);
    EXPECT_NE(text.find(";@FNK|RESEARCH|frame=planning"), std::string::npos);
    EXPECT_NE(text.find("G1 "), std::string::npos);
    EXPECT_FALSE(s.middleFilesPending);
}
