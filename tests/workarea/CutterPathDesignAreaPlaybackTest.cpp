// The toolpath preview from the page: the design meshes hidden and back, the loading
// indicator, play and pause, the position slider and the speed buttons.
#include "ControllerFixture.h"
#include "ExportOnJob.h"

#include <support/Wait.h>

#include <workarea/CutterPathDesignArea.h>
#include <workarea/PreviewPlaybackBar.h>
#include <workarea/PreviewSimulation.h>

#include <operations/PreviewWidget.h>
#include <operations/SimulationControls.h>
#include <operations/SimulationView.h>
#include <project/ProjectManager.h>
#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <project/PathType.h>
#include <project/PcbProjectState.h>
#include <project/operation/Contour3DPath.h>
#include <render/core/Camera.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QEvent>
#include <QFileInfo>
#include <QProgressDialog>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <unordered_set>

namespace {

using controllertest::ControllerTest;

// A simulation whose state the test sets; it records what the page asked of it.
struct FakeSimulation : PreviewSimulation
{
    int state = Idle;
    bool program = false;
    bool playing = false;
    double fraction = 0.0;
    QString error;
    std::vector<int> presets;
    std::vector<std::string> loaded;
    std::vector<double> seekedPlaying;
    std::vector<double> seekedPaused;
    int resets = 0;
    std::vector<bool> pcbLooks;

    void reset() override { ++resets; }
    void setPcbMaterial(bool pcb) override { pcbLooks.push_back(pcb); }
    void load(const std::string &text) override
    {
        loaded.push_back(text);
        program = true;
    }
    int loadState() const override { return state; }
    bool hasProgram() const override { return program; }
    QString loadError() const override { return error; }
    bool isPlaying() const override { return playing; }
    void play() override { playing = true; }
    void pause() override { playing = false; }
    double progressFraction() const override { return fraction; }
    void seekFraction(double f) override { seekedPlaying.push_back(f); }
    void seekToMove(double f) override { seekedPaused.push_back(f); }
    void setSpeedPreset(int preset) override { presets.push_back(preset); }
};

class PagePlayback : public ControllerTest
{
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        area = std::make_unique<CutterPathDesignArea>(1.0);
        area->resize(1200, 800);
        area->showWarning = [this](const QString &title, const QString &text) {
            warnings.push_back(title + QLatin1Char('|') + text);
        };
        auto owned = std::make_unique<FakeSimulation>();
        sim = owned.get();
        area->previewPlayback().setSimulation(std::move(owned));
    }
    void TearDown() override
    {
        area.reset();
        ControllerTest::TearDown();
    }
    template <class W> W *child(const char *name) const
    {
        return area->findChild<W *>(QLatin1String(name));
    }
    QAbstractButton *speedButton(const char *text) const
    {
        for (QPushButton *b : area->findChildren<QPushButton *>())
            if (b->property("previewSpeedBtn").toBool() && b->text() == QLatin1String(text))
                return b;
        return nullptr;
    }
    // The preview entered from the list; back once its program, written on the export job,
    // has reached the simulation.
    void preview(const QList<Paths *> &records)
    {
        area->sltPreviewPath(records);
        EXPECT_TRUE(fenrik::test::waitUntil(
            [this] { return !controller->programExport().isExportJobRunning(); }));
    }
    QString loadingText() const { return child<QLabel>("labelPreviewLoading")->text(); }
    bool loadingShown() const { return !child<QWidget>("previewLoadingWgt")->isHidden(); }
    bool playbackShown() const { return !child<QWidget>("previewPlaybackWgt")->isHidden(); }
    bool barShown() const { return !area->previewPlayback().bar()->isHidden(); }

    // A model of the project and a generated pocket on the top face, both shown.
    void addDesign()
    {
        model = addBox({0, 0, 0}, {10, 10, 5});
        auto graphic = std::make_unique<Graphics>();
        graphic->setListMeshesUuids({model->id});
        graphic->setShowState(true);
        manager->projectData().lst3DModels.push_back(std::move(graphic));
        ProjectData &pd = manager->projectData();
        pd.designItems[pd.emCurMachiningAngle] = std::make_unique<DesignItem>();
        outline = addOutline({{0, 0}, {30, 0}, {30, 20}, {0, 20}});
        std::vector<std::unique_ptr<Tool>> tools;
        tools.push_back(controllertest::flatTool(3.0, 1, QStringLiteral("3 Flat")));
        std::unique_ptr<Pocket2DPath> record =
            controllertest::pocketOf({outline}, std::move(tools), 2.0);
        ASSERT_EQ(calculateOnJob(*record), 0);
        record->setShowState(true);
        pocket = record.release();
        pd.designItems[pd.emCurMachiningAngle]->setPathList({pocket});
        ASSERT_FALSE(pocket->getGcodeMeshUuidMap().empty());
    }
    std::vector<Mesh *> toolpathMeshes() const
    {
        std::vector<Mesh *> meshes;
        for (const auto &[tool, ids] : pocket->getGcodeMeshUuidMap())
            for (const std::string &id : ids)
                if (Mesh *m = scene->findMeshRecursive(id))
                    meshes.push_back(m);
        return meshes;
    }
    // In the preview with the simulation ready and showing the program.
    void enterReady()
    {
        preview({pocket});
        sim->state = PreviewSimulation::Ready;
        area->previewPlayback().pollLoading();
    }

    std::unique_ptr<CutterPathDesignArea> area;
    FakeSimulation *sim = nullptr;
    QStringList warnings;
    Mesh *model = nullptr;
    Mesh *outline = nullptr;
    Pocket2DPath *pocket = nullptr;
};

TEST_F(PagePlayback, EnteringHidesTheDesignAndLeavingBringsItBackAsShown)
{
    addDesign();
    Contour3DPath contour;
    Mesh *contourMesh = addOutline({{50, 50}, {60, 50}, {60, 60}});
    contour.setContourMeshIds({contourMesh->id});
    QList<Paths *> list = manager->projectData().designItems[0]->getPathList();
    list << &contour;
    // A laser record has passes and no tool record.
    std::unique_ptr<Paths> laser = Paths::createForType(PathType::kLaserVector);
    Mesh *beam = addOutline({{0, 30}, {20, 30}, {20, 40}});
    laser->setGcodeMeshUuidMap({{0, {beam->id}}});
    laser->setShowState(true);
    ASSERT_TRUE(laser->getTools().isEmpty());
    list << laser.get();
    manager->projectData().designItems[0]->setPathList(list);
    // The face's drawing the pocket is made of, shown, and a picture the user hid.
    Mesh *picture = addOutline({{40, 0}, {50, 0}, {50, 10}, {40, 10}});
    picture->setVisible(false);
    const auto entryOf = [](Mesh *mesh, int type, bool shown) {
        auto *entry = new Graphics;
        entry->setType(type);
        entry->setListMeshesUuids({mesh->id});
        entry->setShowState(shown);
        return entry;
    };
    manager->projectData().designItems[0]->setGraphicsList(
        {entryOf(outline, 1, true), entryOf(picture, 0, false)});

    preview({pocket});
    EXPECT_TRUE(area->isPreviewActive());
    EXPECT_EQ(area->sidePanel()->findChild<PreviewWidget *>()->isHidden(), false);
    EXPECT_FALSE(model->isVisible());
    // Over the stock's top they would hide the cut; the model box is unticked.
    EXPECT_FALSE(outline->isVisible()) << "the drawing lies over the simulated stock";
    EXPECT_FALSE(picture->isVisible());
    EXPECT_FALSE(outline->pickable);
    EXPECT_FALSE(beam->isVisible()) << "the laser's pass lies over the simulated stock";
    for (const Mesh *m : toolpathMeshes())
        EXPECT_FALSE(m->isVisible());
    ASSERT_EQ(sim->loaded.size(), 1u);
    EXPECT_NE(sim->loaded.front().find("G1"), std::string::npos) << "the pocket's program";

    // The pocket was hidden by the user meanwhile: it stays hidden; the contour too.
    pocket->setShowState(false);
    area->sltExitPreview();
    EXPECT_FALSE(area->isPreviewActive());
    EXPECT_TRUE(model->isVisible());
    EXPECT_TRUE(model->pickable);
    EXPECT_TRUE(outline->isVisible());
    EXPECT_TRUE(outline->pickable);
    EXPECT_FALSE(picture->isVisible()) << "the hidden picture came back";
    EXPECT_TRUE(beam->isVisible());
    for (const Mesh *m : toolpathMeshes())
        EXPECT_FALSE(m->isVisible());
    EXPECT_FALSE(contourMesh->isVisible());
    EXPECT_FALSE(barShown());
    EXPECT_GE(sim->resets, 2);
    manager->projectData().designItems[0]->setPathList({pocket});
}

// A preview asked while a stopped export is still ending starts from that export's end: its
// program is written then, neither refused for the export still running nor run beside it. A
// preview left while it waits writes nothing.
TEST_F(PagePlayback, APreviewAskedWhileAStoppedExportEndsStartsAfterIt)
{
    addDesign();
    // Calculated, as the list marks it: a file export refuses it otherwise.
    pocket->setPathState(1);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("stopped.nc"));
    area->chooseExportFile = [&file](QWidget *, const QString &, const QString &,
                                     const QString &) { return file; };
    const QImage picture = controllertest::slowPicture();
    controller->programExport().imageRenderer = [&picture](const std::vector<std::string> &,
                                                           int, int) { return picture; };
    for (const bool leftWhileWaiting : {true, false}) {
        SCOPED_TRACE(leftWhileWaiting);
        area->sltExportToolPaths({pocket});
        Job *job = controller->programExport().exportJob();
        ASSERT_TRUE(job && job->isRunning()) << warnings.join('\n').toStdString();
        auto *stop = area->calculationProgressDialog()->findChild<QPushButton *>();
        ASSERT_NE(stop, nullptr);
        stop->click();
        ASSERT_TRUE(job->cancelRequested());
        bool waited = false;
        bool loadedAtOnce = false;
        controllertest::OnStoppedJobEvent filter([&] {
            area->sltPreviewPath({pocket});
            waited = job->isRunning() && job->cancelRequested();
            loadedAtOnce = !sim->loaded.empty();
            if (leftWhileWaiting)
                area->sltExitPreview();
        });
        job->installEventFilter(&filter);
        EXPECT_TRUE(controllertest::awaitExportJob());
        job->removeEventFilter(&filter);
        EXPECT_TRUE(waited);
        EXPECT_FALSE(loadedAtOnce);
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
        EXPECT_FALSE(QFileInfo::exists(file)) << "the stopped export placed its file";
        if (leftWhileWaiting) {
            EXPECT_FALSE(area->isPreviewActive());
            EXPECT_TRUE(sim->loaded.empty()) << "a program was written for a preview left";
            EXPECT_FALSE(area->calculationProgressDialog()->isVisible());
            continue;
        }
        EXPECT_TRUE(area->isPreviewActive());
        ASSERT_EQ(sim->loaded.size(), 1u);
        EXPECT_NE(sim->loaded.front().find("G1"), std::string::npos) << "the pocket's program";
        EXPECT_TRUE(area->calculationProgressDialog()->isVisible())
            << "the preview's program was written without its progress shown";
    }
}

TEST_F(PagePlayback, EnteringAlwaysStartsAtTheFastestSpeed)
{
    addDesign();
    speedButton("5x")->click();
    ASSERT_TRUE(speedButton("5x")->isChecked());
    preview({pocket});
    EXPECT_TRUE(speedButton("20x")->isChecked());
    EXPECT_EQ(sim->presets, std::vector<int>{4});
    EXPECT_EQ(area->previewPlayback().speedPreset(), 4);
    // Not ready: a click changes the button, not the preset.
    speedButton("1x")->click();
    EXPECT_EQ(sim->presets, std::vector<int>{4});
}

TEST_F(PagePlayback, TheLoadingIndicatorFollowsTheSimulation)
{
    addDesign();
    preview({pocket});
    const QString preparing = QStringLiteral("Preparing simulation...");
    const struct
    {
        int state;
        QString label;
        bool loading;
        bool playback;
    } cases[] = {
        {PreviewSimulation::LoadingStock, preparing, true, false},
        {PreviewSimulation::StockReady, preparing, true, false},
        {PreviewSimulation::PreparingTools, QStringLiteral("Preparing tool and collision data..."),
         true, false},
        {PreviewSimulation::Ready, preparing, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.state);
        sim->state = c.state;
        area->previewPlayback().pollLoading();
        EXPECT_TRUE(barShown());
        EXPECT_EQ(loadingText(), c.label);
        EXPECT_EQ(loadingShown(), c.loading);
        EXPECT_EQ(playbackShown(), c.playback);
    }
    EXPECT_TRUE(warnings.isEmpty());
}

TEST_F(PagePlayback, ALoadErrorIsToldAndTheBarGoes)
{
    addDesign();
    for (const QString &error : {QStringLiteral("Stock too large"), QString()}) {
        warnings.clear();
        sim->error = error;
        preview({pocket});
        sim->state = PreviewSimulation::LoadingStock;
        area->previewPlayback().pollLoading();
        sim->state = PreviewSimulation::Error;
        area->previewPlayback().pollLoading();
        EXPECT_FALSE(barShown());
        const QString told = error.isEmpty() ? QStringLiteral("Preview initialization failed.")
                                             : error;
        EXPECT_EQ(warnings, QStringList{QStringLiteral("Warning|") + told});
        EXPECT_TRUE(area->isPreviewActive()) << "the preview page stays until it is left";
    }
}

TEST_F(PagePlayback, WithoutASimulationOnlyThePageOpens)
{
    addDesign();
    area->previewPlayback().setSimulation(nullptr);
    preview({pocket});
    EXPECT_EQ(warnings, QStringList{QStringLiteral("Warning|Preview renderer is unavailable.")});
    EXPECT_FALSE(barShown());
    EXPECT_FALSE(model->isVisible());
    // Play does nothing without one.
    child<QPushButton>("btnPreviewPlayOrStop")->click();
    EXPECT_FALSE(area->previewPlayback().isPlaying());

    // An empty list: the page with the design hidden, nothing loaded, nothing said.
    area->sltExitPreview();
    auto owned = std::make_unique<FakeSimulation>();
    sim = owned.get();
    area->previewPlayback().setSimulation(std::move(owned));
    warnings.clear();
    preview({});
    EXPECT_TRUE(sim->loaded.empty());
    EXPECT_TRUE(warnings.isEmpty());
    EXPECT_FALSE(model->isVisible());
    EXPECT_FALSE(barShown());
}

TEST_F(PagePlayback, PlayPauseAndTheEndOfTheProgram)
{
    addDesign();
    preview({pocket});
    auto *play = child<QPushButton>("btnPreviewPlayOrStop");
    play->click();
    EXPECT_FALSE(area->previewPlayback().isPlaying()) << "not ready yet";

    sim->state = PreviewSimulation::Ready;
    area->previewPlayback().pollLoading();
    play->click();
    EXPECT_TRUE(sim->playing);
    EXPECT_TRUE(area->previewPlayback().isPlaying());

    auto *slider = child<QSlider>("sliderPreview");
    sim->fraction = 0.25;
    area->previewPlayback().tick();
    EXPECT_EQ(slider->value(), 250);
    // Momentarily still below the end: it waits.
    sim->playing = false;
    sim->fraction = 0.5;
    area->previewPlayback().tick();
    EXPECT_TRUE(area->previewPlayback().isPlaying());
    sim->fraction = 1.0;
    area->previewPlayback().tick();
    EXPECT_FALSE(area->previewPlayback().isPlaying());
    EXPECT_EQ(slider->value(), 1000);

    // Pause keeps the slider where the run is.
    play->click();
    ASSERT_TRUE(sim->playing);
    sim->fraction = 0.6;
    play->click();
    EXPECT_FALSE(sim->playing);
    EXPECT_FALSE(area->previewPlayback().isPlaying());
    EXPECT_EQ(slider->value(), 600);
}

// Stop in the preview panel ends the run the bar plays: the bar shows play again, not a pause
// that would never end, and play runs the program again from a fresh stock, the bar showing
// its loading meanwhile.
TEST_F(PagePlayback, AStopFromThePanelGivesTheBarItsPlayBack)
{
    addDesign();
    enterReady();
    auto *play = child<QPushButton>("btnPreviewPlayOrStop");
    auto *slider = child<QSlider>("sliderPreview");
    play->click();
    ASSERT_TRUE(area->previewPlayback().isPlaying());
    sim->fraction = 0.4;
    area->previewPlayback().tick();
    EXPECT_EQ(slider->value(), 400);

    sim->playing = false;
    sim->fraction = 0.0;
    sim->state = PreviewSimulation::Stopped;
    area->previewPlayback().tick();
    EXPECT_FALSE(area->previewPlayback().isPlaying());
    EXPECT_EQ(slider->value(), 0);
    area->previewPlayback().pollLoading();
    EXPECT_TRUE(playbackShown()) << "a stopped run is not loading";
    EXPECT_FALSE(loadingShown());

    // Play again: the stock is loaded afresh, and the bar waits for it playing.
    sim->presets.clear();
    speedButton("5x")->click();
    EXPECT_EQ(sim->presets, std::vector<int>{2}) << "the speed reaches a stopped run";
    play->click();
    EXPECT_TRUE(sim->playing);
    EXPECT_TRUE(area->previewPlayback().isPlaying());
    sim->playing = false;
    sim->state = PreviewSimulation::LoadingStock;
    area->previewPlayback().tick();
    EXPECT_TRUE(area->previewPlayback().isPlaying()) << "loading is no stop";
    area->previewPlayback().pollLoading();
    EXPECT_TRUE(loadingShown());
    sim->state = PreviewSimulation::Ready;
    sim->playing = true;
    area->previewPlayback().pollLoading();
    EXPECT_TRUE(playbackShown());
    EXPECT_TRUE(area->previewPlayback().isPlaying());
}

// The panel's own simulation on the page's program: a run stopped by the panel's Stop is told
// as stopped, from the program's start, and can play; play from the bar runs it again with
// the panel polling it. Before anything is loaded there is nothing to play.
TEST_F(PagePlayback, ThePanelsStoppedRunIsStoppedNotLoadingAndPlaysAgain)
{
    addDesign();
    preview({pocket});
    ASSERT_EQ(sim->loaded.size(), 1u);
    SimulationControls controls{*ProjectManager::instance()};
    const std::unique_ptr<PreviewSimulation> simulation = makePanelSimulation(controls);
    EXPECT_EQ(simulation->loadState(), PreviewSimulation::Idle);
    EXPECT_FALSE(simulation->canPlay());
    controls.loadProgram(sim->loaded.front());
    EXPECT_TRUE(simulation->hasProgram());
    EXPECT_NE(simulation->loadState(), PreviewSimulation::Stopped);
    controls.stopSimulation();
    EXPECT_EQ(simulation->loadState(), PreviewSimulation::Stopped);
    EXPECT_TRUE(simulation->canPlay());
    EXPECT_FALSE(simulation->isPlaying());
    EXPECT_EQ(simulation->progressFraction(), 0.0);
    simulation->play();
    EXPECT_NE(simulation->loadState(), PreviewSimulation::Stopped);
    EXPECT_TRUE(fenrik::test::waitUntil([&] { return simulation->progressFraction() > 0.0; }, 60000))
        << controls.statusSourceText();
    controls.stopSimulation();
}

TEST_F(PagePlayback, DraggingSeeksAndSpeedButtonsPassTheirPresetOnce)
{
    addDesign();
    enterReady();
    auto *slider = child<QSlider>("sliderPreview");
    slider->setValue(300); // not a drag
    EXPECT_TRUE(sim->seekedPaused.empty());
    emit slider->sliderMoved(300);
    EXPECT_EQ(sim->seekedPaused, std::vector<double>{0.3});
    child<QPushButton>("btnPreviewPlayOrStop")->click();
    emit slider->sliderMoved(800);
    EXPECT_EQ(sim->seekedPlaying, std::vector<double>{0.8});

    sim->presets.clear();
    speedButton("5x")->click();
    speedButton("5x")->click();
    EXPECT_EQ(sim->presets, std::vector<int>{2});
    speedButton("10x")->click();
    speedButton("1x")->click();
    EXPECT_EQ(sim->presets, (std::vector<int>{2, 3, 0}));
}

TEST_F(PagePlayback, TheBarFitsTheViewWidth)
{
    const struct
    {
        int view;
        int width;
        bool centred;
    } cases[] = {{200, 246, true}, {600, 439, false}, {736, 575, false}, {1000, 700, true}};
    for (const auto &c : cases) {
        const QRect view(100, 50, c.view, 600);
        const QRect bar = PreviewPlaybackBar::geometryOver(view);
        EXPECT_EQ(bar.width(), c.width) << c.view;
        if (c.centred)
            EXPECT_EQ(bar.center().x(), view.center().x()) << c.view;
        if (c.width + 40 <= c.view)
            EXPECT_GE(bar.left(), view.left() + 20) << c.view;
        EXPECT_LE(bar.bottom() + 1, 50 + 600 - 100) << c.view;
    }
}

// The bar covered the view cube, whose corner the 3D view's camera places: in a view of any
// width neither hides the other, and the bar stays inside the view.
TEST_F(PagePlayback, TheBarKeepsClearOfTheViewCube)
{
    for (const int width : {260, 300, 420, 600, 736, 900, 1280, 1920}) {
        const QRect view(100, 50, width, 600);
        Camera camera(640, 480, true, glm::vec3(0, 0, 100), glm::vec3(0), glm::vec3(0, 1, 0));
        camera.resize(width, view.height(), true);
        const glm::vec4 c = camera.cubeViewport;
        // The camera counts up from the view's bottom.
        const QRect cube(view.left() + int(c.x), view.bottom() + 1 - int(c.y + c.w), int(c.z),
                         int(c.w));
        const QRect bar = PreviewPlaybackBar::geometryOver(view);
        EXPECT_FALSE(bar.intersects(cube)) << width;
        EXPECT_TRUE(view.contains(bar)) << width;
    }
}

// A panel shown over the view after the bar was made lies above it until the bar is placed
// again; a hidden one covers nothing.
TEST_F(PagePlayback, TheBarStaysAboveAPanelShownOverTheView)
{
    addDesign();
    preview({pocket});
    QWidget *bar = area->previewPlayback().bar();
    const auto topmost = [this] {
        const QObjectList &children = area->children();
        for (auto it = children.crbegin(); it != children.crend(); ++it)
            if ((*it)->isWidgetType() && !static_cast<QWidget *>(*it)->isHidden())
                return static_cast<QWidget *>(*it);
        return static_cast<QWidget *>(nullptr);
    };
    // Every raise tells the bar of its restacking and repaints it: none is due while nothing
    // shown covers it.
    struct Raises : QObject
    {
        int count = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            count += event->type() == QEvent::ZOrderChange ? 1 : 0;
            return false;
        }
    } raises;
    bar->installEventFilter(&raises);
    auto *hidden = new QWidget(area.get());
    hidden->hide();
    area->previewPlayback().pollLoading();
    EXPECT_EQ(topmost(), bar);
    EXPECT_EQ(raises.count, 0) << "raised over a hidden panel";
    auto *panel = new QWidget(area.get());
    panel->show();
    EXPECT_EQ(topmost(), panel);
    area->previewPlayback().pollLoading();
    EXPECT_EQ(topmost(), bar);
    bar->removeEventFilter(&raises);
}

TEST_F(PagePlayback, AFourAxisProjectPreviewsFromTheTopAndGoesBackToItsFace)
{
    StockInfo &stock = manager->projectData().stStockInfo;
    stock.length = 100.0;
    stock.width = 60.0;
    stock.height = 20.0;
    area->sltEditCoordinate(true, true, true, true, OriginPoint::LeftCenter, true);
    ProjectData &pd = manager->projectData();
    pd.b4DType = true;
    pd.emCurMachiningAngle = 2;
    area->sltChangeCoordinate(2);
    preview({});
    EXPECT_EQ(pd.emCurMachiningAngle, 0);
    EXPECT_TRUE(pd.designItems.at(0)->getActive());
    area->sltExitPreview();
    EXPECT_EQ(pd.emCurMachiningAngle, 2);
    EXPECT_TRUE(pd.designItems.at(2)->getActive());
    EXPECT_FALSE(pd.designItems.at(0)->getActive());
}

// The panel's speed box picks the fastest or the slowest preset and moves the speed buttons
// with it, without the click a user's press would make; outside the preview it does nothing.
TEST_F(PagePlayback, TheSpeedBoxSetsTheFastestOrSlowestPresetOnlyWhilePreviewing)
{
    addDesign();
    area->sltShowSpeedChanged(true);
    EXPECT_TRUE(sim->presets.empty());
    enterReady();
    speedButton("5x")->click();
    sim->presets.clear();
    int clicks = 0;
    QObject::connect(area->findChild<QButtonGroup *>(), &QButtonGroup::idClicked,
                     [&clicks](int) { ++clicks; });
    area->sltShowSpeedChanged(true);
    EXPECT_EQ(sim->presets, std::vector<int>{4});
    EXPECT_EQ(area->previewPlayback().speedPreset(), 4);
    EXPECT_TRUE(speedButton("20x")->isChecked());
    area->sltShowSpeedChanged(false);
    EXPECT_EQ(sim->presets, (std::vector<int>{4, 0}));
    EXPECT_TRUE(speedButton("1x")->isChecked());
    EXPECT_EQ(clicks, 0);
}

// The model box brings back the models the previewed operations work on and only those; an
// operation on no model of the project brings back every model and drawing of the face.
TEST_F(PagePlayback, TheModelBoxShowsTheModelsThePreviewedOperationsWorkOn)
{
    addDesign();
    Mesh *other = addBox({40, 0, 0}, {10, 10, 5});
    auto graphic = std::make_unique<Graphics>();
    graphic->setListMeshesUuids({other->id});
    graphic->setShowState(true);
    manager->projectData().lst3DModels.push_back(std::move(graphic));

    area->sltShowModelChanged(Qt::Checked);
    EXPECT_TRUE(area->previewMeshSet().empty());
    preview({pocket});
    EXPECT_TRUE(area->previewMeshSet().empty()) << "the pocket works on a drawing of no face";
    EXPECT_FALSE(model->isVisible());
    area->sltShowModelChanged(Qt::Checked);
    EXPECT_TRUE(model->isVisible());
    EXPECT_TRUE(other->isVisible());
    area->sltShowModelChanged(Qt::Unchecked);
    EXPECT_FALSE(model->isVisible());
    EXPECT_FALSE(other->isVisible());
    area->sltExitPreview();
    EXPECT_TRUE(area->previewMeshSet().empty());

    // A pocket on one model: the box switches that model alone.
    pocket->setSelectedMeshes({model->id});
    preview({pocket});
    EXPECT_EQ(area->previewMeshSet(), std::unordered_set<std::string>{model->id});
    area->sltShowModelChanged(Qt::Checked);
    EXPECT_TRUE(model->isVisible());
    EXPECT_FALSE(other->isVisible());
    area->sltExitPreview();
}

// The board look of the simulated stock: 2D work of a board project on a three-axis block, or
// operations whose meshes all come from board files; anything else is the standard look.
TEST_F(PagePlayback, TheStockLooksLikeABoardOnlyForTheBoardWorkOfABlock)
{
    addDesign();
    ProjectData &pd = manager->projectData();
    pd.stStockInfo.StockShape = 1;
    DesignItem &face = *pd.designItems[pd.emCurMachiningAngle];
    Mesh *copper = addOutline({{0, 0}, {5, 0}, {5, 5}});
    Mesh *drawing = addOutline({{10, 0}, {15, 0}, {15, 5}});
    Mesh *loose = addOutline({{20, 0}, {25, 0}, {25, 5}});
    auto layerOf = [](Mesh *mesh, int type) {
        auto *layer = new Graphics;
        layer->setType(type);
        layer->setListMeshesUuids({mesh->id});
        return layer;
    };
    face.setGraphicsList({layerOf(copper, 2), layerOf(drawing, 1)});
    const auto recordOn = [](int type, Mesh *mesh) {
        std::unique_ptr<Paths> record = Paths::createForType(type);
        if (mesh)
            record->setSelectedMeshes({mesh->id});
        return record;
    };
    std::unique_ptr<Paths> pocketOnCopper = recordOn(PathType::kPocket2D, copper);
    std::unique_ptr<Paths> drillOnCopper = recordOn(PathType::kDrill2D, copper);
    std::unique_ptr<Paths> pocketOnDrawing = recordOn(PathType::kPocket2D, drawing);
    std::unique_ptr<Paths> pocketOnLoose = recordOn(PathType::kPocket2D, loose);
    std::unique_ptr<Paths> drillOnNothing = recordOn(PathType::kDrill2D, nullptr);
    std::unique_ptr<Paths> contour3D = recordOn(PathType::kContour3D, copper);

    // A board project: its 2D work has the look, whatever meshes it names.
    pd.emSchemeType = SchemePCB;
    EXPECT_TRUE(area->previewUsesPcbMaterial({pocketOnDrawing.get(), drillOnNothing.get()}));
    EXPECT_FALSE(area->previewUsesPcbMaterial({pocketOnDrawing.get(), contour3D.get()}));
    EXPECT_FALSE(area->previewUsesPcbMaterial({}));
    pd.stStockInfo.StockShape = 0;
    EXPECT_FALSE(area->previewUsesPcbMaterial({pocketOnDrawing.get()})) << "a round bar";
    pd.stStockInfo.StockShape = 1;

    // Another project: only work on meshes read from board files.
    pd.emSchemeType = Scheme2DCNC;
    EXPECT_TRUE(area->previewUsesPcbMaterial({pocketOnCopper.get(), drillOnCopper.get()}));
    EXPECT_FALSE(area->previewUsesPcbMaterial({pocketOnCopper.get(), pocketOnDrawing.get()}));
    EXPECT_FALSE(area->previewUsesPcbMaterial({drillOnNothing.get()}));
    EXPECT_FALSE(area->previewUsesPcbMaterial({pocketOnLoose.get()}));
    // The loops and centre lines a board's generation splits from its meshes stand for them,
    // though they lie outside the board's subtree.
    const std::string copperLoop = "pcb-loop:c:3:" + copper->id;
    const std::string drawingLoop = "pcb-loop:o:0:" + drawing->id;
    const auto recordOnIds = [](int type, const std::vector<std::string> &ids) {
        std::unique_ptr<Paths> record = Paths::createForType(type);
        record->setSelectedMeshes(ids);
        return record;
    };
    const std::unique_ptr<Paths> pocketOnLoops =
        recordOnIds(PathType::kPocket2D, {copperLoop, "pcb-centre:" + copperLoop + "|" +
                                                          "pcb-loop:c:4:" + copper->id});
    EXPECT_TRUE(area->previewUsesPcbMaterial({pocketOnLoops.get(), drillOnCopper.get()}));
    const std::unique_ptr<Paths> pocketOnDrawingLoop =
        recordOnIds(PathType::kPocket2D, {copperLoop, drawingLoop});
    EXPECT_FALSE(area->previewUsesPcbMaterial({pocketOnDrawingLoop.get()}));
    // A mesh the board document names counts as board data; a broken reference does not.
    PcbSource source;
    source.objectReference.meshUuids = QStringList{QString::fromStdString(loose->id)};
    source.objectReference.referenceState = PcbReferenceState::Valid;
    pd.pcbProject.sources = {source};
    EXPECT_TRUE(area->previewUsesPcbMaterial({pocketOnLoose.get()}));
    pd.pcbProject.sources.front().objectReference.referenceState = PcbReferenceState::Invalid;
    EXPECT_FALSE(area->previewUsesPcbMaterial({pocketOnLoose.get()}));
    // The stock material named PCB makes a board project of it.
    pd.stStockInfo.material.name = QStringLiteral(" pcb ");
    EXPECT_TRUE(area->previewUsesPcbMaterial({pocketOnLoose.get()}));

    // The preview hands the decision to the simulation before the program.
    preview({pocket});
    ASSERT_EQ(sim->pcbLooks.size(), 1u);
    EXPECT_TRUE(sim->pcbLooks.front());
    area->sltExitPreview();
    face.setGraphicsList({});
}

} // namespace

// The panel's own simulation takes the board look as the view's surface kind of the next run.
TEST(PanelSimulation, TheBoardLookIsTheViewsPcbSurface)
{
    SimulationControls controls{*ProjectManager::instance()};
    ASSERT_NE(controls.view(), nullptr);
    std::unique_ptr<PreviewSimulation> simulation = makePanelSimulation(controls);
    simulation->setPcbMaterial(true);
    EXPECT_EQ(controls.view()->surfaceKind(), 1);
    simulation->setPcbMaterial(false);
    EXPECT_EQ(controls.view()->surfaceKind(), 0);
}
