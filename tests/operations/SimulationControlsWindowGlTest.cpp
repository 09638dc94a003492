// The developer window "Controls" over the real 3D view under Xvfb: the workbench's
// GCODEController item opens it, its buttons and boxes act on the simulation panel's own
// state, and its close box switches both off. Pictures go to /tmp/shots/controls.
#include "SimulationControlsFixture.h"

#include <operations/SimulationControls.h>
#include <operations/SimulationControlsWindow.h>
#include <operations/SimulationView.h>
#include <project/ProjectManager.h>
#include <simulation/dexel/DexelVisualizer.h>

#include <diagnostics/workbench/DiagnosticActionQueue.h>
#include <diagnostics/workbench/DiagnosticWorkbench.h>
#include <render/view/Application.h>
#include <render/view/MainWidget.h>

#include <support/ImGuiClicks.h>
#include <support/TempAppData.h>
#include <support/Wait.h>
#include <support/WorkbenchView.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <imgui.h>
#include <imgui_internal.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using simulation_controls_test::kProgram;


// Many short cuts: at the slowest speed a run that lasts well beyond a few clicks.
QByteArray longProgram()
{
    QByteArray text(kProgram);
    text += "T1\nG0 X5 Y5 Z5\nG1 Z-1 F500\n";
    for (int i = 0; i < 60000; ++i)
        text += (i % 2 ? "G1 X5 Y" : "G1 X45 Y") + QByteArray::number(5 + (i % 400) / 10) + "\n";
    return text;
}


// The window's rows top to bottom: the five buttons, then the tool section's title and boxes.
enum Row { SelectFile, StartMilling, ToggleToolpath, ToggleDexelView, TogglePause, ToolsTitle, ToolBoxes };

class SimulationControlsWindowGlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        controls = std::make_unique<SimulationControls>(*ProjectManager::instance());
        controls->chooseProgramFile = [this](QWidget *, const QString &, const QString &,
                                             const QString &) { return answer; };
        // Hooked as the program hooks it: the menu item switches the panel on, each workbench
        // frame draws the window.
        widget = fenrik::test::showWorkbenchView(QSize(1000, 760), [this] {
            SimulationControls *target = controls.get();
            workbench::settings().showSimulationControls = [target] {
                target->setShowSimulationControls(true);
            };
            workbench::settings().drawSimulationControls = [target] {
                drawSimulationControlsWindow(*target);
            };
        });
        if (!widget->app())
            GTEST_SKIP() << "no GL context (run under xvfb-run)";
        frame();
    }

    void TearDown() override
    {
        if (controls)
            controls->stopSimulation();
        widget.reset();
        controls.reset();
        workbench::settings().showSimulationControls = nullptr;
        workbench::settings().drawSimulationControls = nullptr;
        DiagnosticActionQueue::release();
    }

    // A frame, then what the window asked for, then a frame showing it.
    QImage frame()
    {
        widget->grabFramebuffer();
        QCoreApplication::processEvents();
        return widget->grabFramebuffer();
    }

    QPoint menuCentre(const char *menu) const { return fenrik::test::imguiMenuCentre(menu); }
    QPoint itemCentre(int row) const { return fenrik::test::imguiMenuItemCentre(row); }

    ImGuiWindow *window() const
    {
        ImGuiWindow *w = ImGui::FindWindowByName("Controls");
        return w && w->Active ? w : nullptr;
    }

    // The centre of a row's first widget, `x` in from the window's padding; buttons and boxes
    // are a frame high, the title a line of text.
    QPoint rowPoint(Row row, float x = 10.0f) const
    {
        const ImGuiWindow *w = window();
        if (!w)
            return {};
        const ImGuiStyle &style = ImGui::GetStyle();
        float y = w->Pos.y + w->TitleBarHeight() + style.WindowPadding.y;
        for (int r = 0; r < int(row); ++r)
            y += (r == ToolsTitle ? ImGui::GetFontSize() : ImGui::GetFrameHeight()) + style.ItemSpacing.y;
        const float height = row == ToolsTitle ? ImGui::GetFontSize() : ImGui::GetFrameHeight();
        return QPoint(int(w->Pos.x + style.WindowPadding.x + x), int(y + height / 2.0f));
    }

    // "None" sits after "All" on the boxes' row.
    QPoint noneBox() const
    {
        const ImGuiStyle &style = ImGui::GetStyle();
        const float all = ImGui::GetFrameHeight() + style.ItemInnerSpacing.x + ImGui::CalcTextSize("All").x;
        return rowPoint(ToolBoxes, all + style.ItemSpacing.x + ImGui::GetFrameHeight() / 2.0f);
    }

    QPoint closeBox() const
    {
        const ImGuiWindow *w = window();
        if (!w)
            return {};
        const ImGuiStyle &style = ImGui::GetStyle();
        return QPoint(int(w->Pos.x + w->Size.x - style.FramePadding.x - ImGui::GetFontSize() / 2.0f),
                      int(w->Pos.y + w->TitleBarHeight() / 2.0f));
    }

    void click(QPoint at)
    {
        fenrik::test::imguiClick(*widget, at, [this] { frame(); });
    }

    void openFromTheMenu()
    {
        click(menuCentre("GCODEController"));
        ASSERT_FALSE(GImGui->OpenPopupStack.empty()) << "the GCODEController menu did not open";
        // After eight items the workbench does not carry.
        click(itemCentre(8));
        ASSERT_TRUE(controls->showSimulationControls());
        frame();
        ASSERT_NE(window(), nullptr) << "the Controls window is not drawn";
    }

    QString writeFile(const char *name, const QByteArray &text)
    {
        return simulation_controls_test::writeFile(folder, name, text);
    }

    void shot(const char *name)
    {
        QDir().mkpath(QStringLiteral("/tmp/shots/controls"));
        frame().save(QStringLiteral("/tmp/shots/controls/%1.png").arg(QLatin1String(name)));
    }

    fenrik::test::TempAppData appData;
    QTemporaryDir folder;
    QString answer;
    std::unique_ptr<SimulationControls> controls;
    std::unique_ptr<MainWidget> widget;
};

TEST_F(SimulationControlsWindowGlTest, HiddenUntilTheMenuItemAndClosedByItsCloseBox)
{
    EXPECT_EQ(window(), nullptr);
    openFromTheMenu();
    // One state: the panel's section is switched on with it.
    EXPECT_FALSE(controls->findChild<QGroupBox *>("groupSimulationControls")->isHidden());
    shot("controls-window-empty");
    click(closeBox());
    EXPECT_FALSE(controls->showSimulationControls());
    EXPECT_TRUE(controls->findChild<QGroupBox *>("groupSimulationControls")->isHidden());
    frame();
    EXPECT_EQ(window(), nullptr);
}

TEST_F(SimulationControlsWindowGlTest, StartsOneRunFromTheChosenFile)
{
    openFromTheMenu();
    click(rowPoint(StartMilling));
    EXPECT_EQ(controls->statusText(), QStringLiteral("Select an NC file first"));
    EXPECT_EQ(controls->statusSourceText(), "Select an NC file first");
    EXPECT_FALSE(controls->visualizer().isLoaded());

    // The file comes from the dialog seam, never from a path of the program's own.
    answer = writeFile("first.nc", kProgram);
    click(rowPoint(SelectFile));
    EXPECT_EQ(controls->selectedFile(), answer);
    EXPECT_EQ(controls->statusText(), QStringLiteral("File selected"));

    answer = writeFile("long.nc", longProgram());
    click(rowPoint(SelectFile));
    click(rowPoint(StartMilling));
    ASSERT_TRUE(controls->visualizer().isLoaded());
    EXPECT_EQ(controls->visualizer().program(), longProgram().toStdString());
    shot("controls-window-running");
    // Paused, the run is still on.
    click(rowPoint(TogglePause));
    EXPECT_TRUE(controls->visualizer().isPaused());
    ASSERT_FALSE(controls->visualizer().isFinished());
    EXPECT_EQ(controls->findChild<QPushButton *>("btnSimulationTogglePause")->text(),
              QStringLiteral("Resume Milling"));

    // A second start while it runs starts nothing, even with another file chosen.
    answer = writeFile("second.nc", kProgram);
    click(rowPoint(SelectFile));
    EXPECT_EQ(controls->selectedFile(), answer);
    click(rowPoint(StartMilling));
    EXPECT_EQ(controls->visualizer().program(), longProgram().toStdString());

    click(rowPoint(TogglePause));
    EXPECT_FALSE(controls->visualizer().isPaused());
    const bool shown = controls->showToolpath();
    click(rowPoint(ToggleToolpath));
    EXPECT_EQ(controls->showToolpath(), !shown);
}

TEST_F(SimulationControlsWindowGlTest, NoneUnticksEveryToolAndTurnsTheToolpathsBackOn)
{
    controls->loadProgram(kProgram);
    controls->setFilterEntry(false, 2, false);
    openFromTheMenu();
    click(noneBox());
    EXPECT_EQ(controls->toolFilter(), (std::map<std::int32_t, bool>{{1, false}, {2, false}}));
    EXPECT_EQ(controls->toolpathFilter(),
              (std::map<std::int32_t, bool>{{1, true}, {2, true}, {3, true}}));
    shot("controls-window-no-tools");
    // "All" ticks them again.
    click(rowPoint(ToolBoxes, ImGui::GetFrameHeight() / 2.0f));
    EXPECT_EQ(controls->toolFilter(), (std::map<std::int32_t, bool>{{1, true}, {2, true}}));
}

TEST_F(SimulationControlsWindowGlTest, ChoosingAFileDropsTheLinesOfTheProgramShown)
{
    controls->loadProgram(kProgram);
    SimulationView &view = *controls->view();
    controls->show();
    view.show();
    view.grabFramebuffer();
    ASSERT_GT(view.toolpathLineVertexCount(), 0) << "the program's lines were not built";
    // The 3D view takes the clicks again.
    widget->activateWindow();
    fenrik::test::waitUntil([&] { return widget->isActiveWindow(); }, 3000);
    openFromTheMenu();
    answer = writeFile("next.nc", kProgram);
    click(rowPoint(SelectFile));
    EXPECT_EQ(controls->selectedFile(), answer);
    view.grabFramebuffer();
    EXPECT_EQ(view.toolpathLineVertexCount(), 0);
    EXPECT_TRUE(view.overlaysReleased());
    // A filter change rebuilds nothing of the program no longer chosen.
    controls->setFilterAll(true, false);
    view.grabFramebuffer();
    EXPECT_EQ(view.toolpathLineVertexCount(), 0);
}

} // namespace
