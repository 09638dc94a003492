// The simulation panel's "Controls" section: a run straight from a G-code file, the overlays,
// pause, the tool and toolpath filters of the lines and the stock lighting.
#include "SimulationControlsFixture.h"

#include <operations/SimulationControls.h>
#include <operations/SimulationView.h>
#include <project/ProjectManager.h>
#include <simulation/dexel/DexelVisualizer.h>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolButton>

#include <cmath>
#include <string>
#include <utility>

namespace {

using simulation_controls_test::kProgram;
using simulation_controls_test::writeFile;

// Drives the panel by its object names, with the file dialog replaced by a function that returns
// answer. The function reads answer when it is called, so a test sets it before pressing the
// select button; an empty answer stands for a cancelled dialog.
class SimulationControlsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        controls.chooseProgramFile = [this](QWidget *, const QString &, const QString &,
                                            const QString &) { return answer; };
        controls.setShowSimulationControls(true);
    }

    // Returns null for an unknown name, so a renamed button shows up as a crash or a failed check
    // in the test that uses it.
    QPushButton *button(const char *name) { return controls.findChild<QPushButton *>(name); }
    QCheckBox *box(const QString &name) { return controls.findChild<QCheckBox *>(name); }

    QTemporaryDir folder;
    SimulationControls controls{*ProjectManager::instance()};
    QString answer;
};

TEST_F(SimulationControlsTest, StartingWantsAFileAndStartsOneRunFromIt)
{
    // Pressed before any file was chosen: the panel answers with a status text and loads nothing.
    button("btnSimulationStartMilling")->click();
    EXPECT_EQ(controls.statusText(), QStringLiteral("Select an NC file first"));
    EXPECT_FALSE(controls.visualizer().isLoaded());
    EXPECT_EQ(controls.findChild<QLabel *>("labelSimulationSelectedFile")->text(),
              QStringLiteral("Selected file: <none>"));

    // A dialog closed without a choice keeps what was chosen.
    button("btnSimulationSelectFile")->click();
    // answer is still empty at this point, which is the cancelled case.
    EXPECT_TRUE(controls.selectedFile().isEmpty());
    answer = writeFile(folder, "first.nc", kProgram);
    button("btnSimulationSelectFile")->click();
    EXPECT_EQ(controls.selectedFile(), answer);
    EXPECT_EQ(controls.statusText(), QStringLiteral("File selected"));
    // Only the end is compared, because the temporary folder in front differs from run to run.
    EXPECT_TRUE(controls.findChild<QLabel *>("labelSimulationSelectedFile")
                    ->text()
                    .endsWith(QStringLiteral("first.nc")));

    button("btnSimulationStartMilling")->click();
    ASSERT_TRUE(controls.visualizer().isLoaded());
    // Compared as a whole, so the file's text must reach the visualizer unchanged.
    EXPECT_EQ(controls.visualizer().program(), std::string(kProgram));
    // Start Milling plays at once, whereas loadProgram() leaves the program paused.
    EXPECT_FALSE(controls.visualizer().isPaused()) << "the run plays";
    // While it runs, a second press starts nothing, even with another file chosen.
    answer = writeFile(folder, "second.nc", QByteArray(kProgram) + "G0 Z10\n");
    // Choosing another file is accepted during a run, and the extra line in second.nc makes it
    // possible to tell which program is loaded.
    button("btnSimulationSelectFile")->click();
    button("btnSimulationStartMilling")->click();
    EXPECT_EQ(controls.visualizer().program(), std::string(kProgram));
    controls.stopSimulation();
}

TEST_F(SimulationControlsTest, FilesTooLargeOrUnreadableStartNothing)
{
    // The file is never created. Selecting it raises no error yet; the failure is reported when
    // the run is started and the file has to be read.
    answer = folder.filePath(QStringLiteral("missing.nc"));
    button("btnSimulationSelectFile")->click();
    button("btnSimulationStartMilling")->click();
    EXPECT_EQ(controls.statusText(), QStringLiteral("The NC file cannot be read"));
    EXPECT_FALSE(controls.visualizer().isLoaded());

    // Sparse: its size is what counts, before any byte is read.
    answer = writeFile(folder, "huge.nc", "G0 X0\n");
    QFile huge(answer);
    // One byte above the limit is the smallest size that must be refused. resize() extends the
    // file without the test having to write that much data.
    ASSERT_TRUE(huge.resize(SimulationControls::kMaxProgramFileBytes + 1));
    button("btnSimulationSelectFile")->click();
    button("btnSimulationStartMilling")->click();
    EXPECT_EQ(controls.statusText(), QStringLiteral("The NC file is too large"));
    EXPECT_FALSE(controls.visualizer().isLoaded());
}

// The captions name the action a click will take, not the present state. At the start the toolpath
// lines are off and the material is shown, hence "Show Toolpath" beside "Hide Dexel View".
TEST_F(SimulationControlsTest, ButtonsSayWhatTheyDoNext)
{
    QPushButton *toolpath = button("btnSimulationToggleToolpath");
    QPushButton *material = button("btnSimulationToggleDexelView");
    QPushButton *pause = button("btnSimulationTogglePause");
    EXPECT_EQ(toolpath->text(), QStringLiteral("Show Toolpath"));
    toolpath->click();
    EXPECT_EQ(toolpath->text(), QStringLiteral("Hide Toolpath"));
    EXPECT_EQ(material->text(), QStringLiteral("Hide Dexel View"));
    material->click();
    EXPECT_EQ(material->text(), QStringLiteral("Show Dexel View"));

    controls.loadProgram(kProgram);
    // A loaded program waits paused.
    EXPECT_EQ(pause->text(), QStringLiteral("Resume Milling"));
    pause->click();
    EXPECT_FALSE(controls.visualizer().isPaused());
    EXPECT_EQ(pause->text(), QStringLiteral("Pause Milling"));
    // The second click pauses the run again, so the one button works in both directions.
    pause->click();
    EXPECT_TRUE(controls.visualizer().isPaused());
    controls.stopSimulation();

    // The close button switches the section off; the panel's switch brings it back.
    auto *section = controls.findChild<QGroupBox *>("groupSimulationControls");
    controls.findChild<QToolButton *>("btnSimulationControlsClose")->click();
    EXPECT_FALSE(controls.showSimulationControls());
    // The panel itself is never shown in this test, so isVisible() would be false either way;
    // isHidden() tells whether the section was switched off on its own.
    EXPECT_TRUE(section->isHidden());
    controls.findChild<QToolButton *>("btnSimulationControlsSwitch")->click();
    EXPECT_TRUE(controls.showSimulationControls());
    EXPECT_FALSE(section->isHidden());
}

// The two filters exclude each other: restricting one side turns the other completely on. Both
// maps go from a number to whether its lines are shown.
TEST_F(SimulationControlsTest, FiltersPickToolsOrToolpathsAndTurnTheOtherSideBackOn)
{
    const auto title = [&](const char *name) {
        return controls.findChild<QLabel *>(name)->text();
    };
    EXPECT_EQ(title("labelSimulationToolFilter"), QStringLiteral("Toolpath Tools: no tools loaded"));
    EXPECT_EQ(title("labelSimulationToolpathFilter"),
              QStringLiteral("Toolpaths: no toolpath numbers loaded"));

    controls.loadProgram(kProgram);
    EXPECT_EQ(title("labelSimulationToolFilter"), QStringLiteral("Toolpath Tools"));
    // The program declares tools 1 and 2 and starts toolpaths 1 to 3, and all of them are on after
    // loading.
    const std::map<std::int32_t, bool> allTools{{1, true}, {2, true}};
    const std::map<std::int32_t, bool> allToolpaths{{1, true}, {2, true}, {3, true}};
    EXPECT_EQ(controls.toolFilter(), allTools);
    EXPECT_EQ(controls.toolpathFilter(), allToolpaths);
    ASSERT_TRUE(box("checkSimulationTool2"));
    EXPECT_EQ(box("checkSimulationTool2")->text(), QStringLiteral("T2"));
    EXPECT_EQ(box("checkSimulationToolpath3")->text(), QStringLiteral("toolpath 3"));
    EXPECT_TRUE(box("checkSimulationToolsAll")->isChecked());

    // One toolpath off, then one tool off: the toolpaths are all on again.
    box("checkSimulationToolpath2")->click();
    EXPECT_FALSE(controls.toolpathFilter().at(2));
    // A single unticked entry is enough to untick "All".
    EXPECT_FALSE(box("checkSimulationToolpathsAll")->isChecked());
    box("checkSimulationTool1")->click();
    EXPECT_EQ(controls.toolFilter(), (std::map<std::int32_t, bool>{{1, false}, {2, true}}));
    EXPECT_EQ(controls.toolpathFilter(), allToolpaths);
    // The check box is compared as well as the map, since the reset must also reach the widgets.
    EXPECT_TRUE(box("checkSimulationToolpath2")->isChecked());

    // None unticks every tool; All ticks them again.
    box("checkSimulationToolsNone")->click();
    EXPECT_EQ(controls.toolFilter(), (std::map<std::int32_t, bool>{{1, false}, {2, false}}));
    // With each tool off, "None" shows as ticked, so the two summary boxes mirror the state
    // besides changing it.
    EXPECT_TRUE(box("checkSimulationToolsNone")->isChecked());
    EXPECT_FALSE(box("checkSimulationTool2")->isChecked());
    box("checkSimulationToolsAll")->click();
    EXPECT_EQ(controls.toolFilter(), allTools);
    controls.stopSimulation();
}

// The sliders count in hundredths: 180 becomes an intensity of 1.8, and -50 becomes a direction of
// -0.5. The range of 0 to 250 therefore means 0 to 2.5, and -100 for the direction means -1.
TEST_F(SimulationControlsTest, LightingSlidersReachTheStockPicture)
{
    auto *intensity = controls.findChild<QSlider *>("sliderSimulationLight3");
    ASSERT_TRUE(intensity);
    EXPECT_EQ(intensity->minimum(), 0);
    EXPECT_EQ(intensity->maximum(), 250);
    intensity->setValue(180);
    EXPECT_FLOAT_EQ(controls.view()->lighting().global, 1.8f);
    auto *dirZ = controls.findChild<QSlider *>("sliderSimulationLight2");
    EXPECT_EQ(dirZ->minimum(), -100);
    dirZ->setValue(-50);
    EXPECT_FLOAT_EQ(controls.view()->lighting().direction.z, -0.5f);
}

TEST_F(SimulationControlsTest, AFinishedRunOffersToResumeAndReplays)
{
    controls.loadProgram(kProgram);
    // The highest preset; larger numbers are brought down to it.
    controls.setSpeedPreset(4);
    QPushButton *pause = button("btnSimulationTogglePause");
    pause->click();
    ASSERT_FALSE(controls.visualizer().isPaused());
    // Waits for the run without an event loop, so poll() follows by hand to bring the panel's
    // texts up to date with the visualizer.
    controls.visualizer().waitFinished();
    controls.poll();
    ASSERT_TRUE(controls.visualizer().isFinished());
    // Nothing plays any more: the toggle must not offer a pause.
    EXPECT_TRUE(controls.pauseToggleResumes());
    EXPECT_EQ(pause->text(), QStringLiteral("Resume Milling"));
    // On a finished run the same button starts over: the run is no longer finished, it plays, and
    // the caption offers a pause again.
    pause->click();
    EXPECT_FALSE(controls.visualizer().isFinished()) << "the run is replayed";
    EXPECT_FALSE(controls.visualizer().isPaused());
    EXPECT_EQ(pause->text(), QStringLiteral("Pause Milling"));
    controls.stopSimulation();
    EXPECT_EQ(pause->text(), QStringLiteral("Resume Milling"));
}

// Once another file is chosen, the lines and the tool on view belong to a program that is no
// longer the selected one. The view lets go of them at the choice and draws again when the next
// run starts.
TEST_F(SimulationControlsTest, ChoosingAFileDropsTheShownProgramsLinesAndTool)
{
    controls.loadProgram(kProgram);
    EXPECT_FALSE(controls.view()->overlaysReleased());
    // A cancelled dialog chooses nothing and keeps them.
    button("btnSimulationSelectFile")->click();
    EXPECT_FALSE(controls.view()->overlaysReleased());
    answer = writeFile(folder, "next.nc", kProgram);
    button("btnSimulationSelectFile")->click();
    EXPECT_TRUE(controls.view()->overlaysReleased());
    // Checked before the new run starts, so the lines must already be gone at the choice.
    EXPECT_EQ(controls.view()->toolpathLineVertexCount(), 0);
    // The next program draws its own again.
    button("btnSimulationStartMilling")->click();
    EXPECT_FALSE(controls.view()->overlaysReleased());
    controls.stopSimulation();
}

TEST_F(SimulationControlsTest, SharedOperationsKeepToTheWidgetsRanges)
{
    // Each row uses another slider, so no row depends on what an earlier one set. In the last row
    // the expected 0.22 is the value the slider had from the start.
    const struct
    {
        int slider;
        float value;
        float expected;
    } lights[] = {
        {3, 9.0f, 2.5f},           // above the range
        {0, -5.0f, -1.0f},         // below it
        {5, 0.456f, 0.46f},        // two decimals
        {6, std::nanf(""), 0.22f}, // not a number: unchanged
    };
    for (const auto &c : lights) {
        controls.setLightValue(c.slider, c.value);
        EXPECT_FLOAT_EQ(controls.lightValue(c.slider), c.expected) << c.slider;
    }
    // Slider 3 is the global intensity and slider 0 the x direction. The view must receive the
    // limited values, not the 9 and -5 that were passed in.
    EXPECT_FLOAT_EQ(controls.view()->lighting().global, 2.5f);
    EXPECT_FLOAT_EQ(controls.view()->lighting().direction.x, -1.0f);

    // Presets run from 0 to 4: 9 is brought down to 4, -3 up to 0, and 2 is kept.
    for (const auto &[preset, expected] : {std::pair{9, 4}, {-3, 0}, {2, 2}}) {
        controls.setSpeedPreset(preset);
        EXPECT_EQ(controls.speedPreset(), expected) << preset;
    }

    // A number the program does not have changes nothing, not even the other filter.
    controls.loadProgram(kProgram);
    // The first argument picks the side: false for toolpaths, true for tools. Toolpath 2 goes off
    // here so that a reset of this filter would be noticed.
    controls.setFilterEntry(false, 2, false);
    const auto toolpaths = controls.toolpathFilter();
    // A real change to a tool would turn toolpath 2 back on. Tool 77 does not exist, so the
    // toolpath filter must stay as it was, and 77 must not be added to the tools.
    controls.setFilterEntry(true, 77, false);
    EXPECT_EQ(controls.toolpathFilter(), toolpaths);
    EXPECT_EQ(controls.toolFilter().count(77), 0u);
    // Set through the method and read from the check box, so the widget has to follow changes made
    // from code.
    controls.setOnlyTraversed(false);
    EXPECT_FALSE(controls.findChild<QCheckBox *>("checkSimulationOnlyTraversed")->isChecked());
    controls.stopSimulation();
}

} // namespace
