// What the page refuses before an operation's job runs, the depths it takes from chosen faces,
// and the batch flag that every generation ends.
#include "CalculateOnJob.h"
#include "ControllerFixture.h"
#include "OwnProject.h"

#include <workarea/CutterPathDesignArea.h>
#include <workarea/GenerationChecks.h>

#include <project/PathType.h>
#include <project/StockInfo.h>
#include <project/Tool.h>
#include <project/operation/Contour3DPath.h>
#include <project/operation/Pocket2DPath.h>
#include <project/operation/Relief3DPath.h>
#include <project/operation/RotationReliefPath.h>
#include <project/operation/VCarvePath.h>
#include <project/operation/VToolPath.h>
#include <sections/SectionModals.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

using controllertest::ControllerTest;
using Outcome = GenerationChecks::FaceDepthOutcome;

Box3 faceBox(float bottom, float top)
{
    Box3 box;
    box.min = glm::vec3(0.0f, 0.0f, bottom);
    box.max = glm::vec3(5.0f, 5.0f, top);
    return box;
}

TEST(FaceDepths, BottomOfOneDepthOrNone)
{
    struct Case
    {
        std::vector<Box3> boxes;
        Outcome outcome;
        double depth; // the value left in the depth, which starts at 3
    };
    const Case cases[] = {
        {{faceBox(-12.0f, -2.0f)}, Outcome::Found, 12.0},
        // Within 0.001 mm: one depth, not "several".
        {{faceBox(-12.0f, -2.0f), faceBox(-12.0004f, -1.0f)}, Outcome::Found, 12.0},
        {{faceBox(-12.0f, -2.0f), faceBox(-10.0f, -2.0f), faceBox(-12.0f, 0.0f)}, Outcome::Mixed, 3.0},
        {{}, Outcome::NoFaces, 3.0},
    };
    for (const Case &c : cases) {
        double depth = 3.0;
        EXPECT_EQ(GenerationChecks::commonFaceBottomDepth(c.boxes, depth), c.outcome);
        EXPECT_NEAR(depth, c.depth, 1e-3);
    }
}

TEST(FaceDepths, ThreadAndChamferChangeTheirDepthsOnlyWhenAllAgree)
{
    PathDepth depth;
    depth.setStartDepth(1.0);
    depth.setEndDepth(4.0);
    // Tops agree, bottoms do not: neither depth is touched and no marker enters them.
    EXPECT_EQ(GenerationChecks::applyThreadFaceDepths(
                  {faceBox(-8.0f, -1.5f), faceBox(-9.0f, -1.5f)}, depth),
              Outcome::Mixed);
    EXPECT_DOUBLE_EQ(depth.getStartDepth(), 1.0);
    EXPECT_DOUBLE_EQ(depth.getEndDepth(), 4.0);
    EXPECT_EQ(GenerationChecks::applyThreadFaceDepths({faceBox(-8.0f, -1.5f)}, depth),
              Outcome::Found);
    EXPECT_NEAR(depth.getStartDepth(), 1.5, 1e-6);
    EXPECT_NEAR(depth.getEndDepth(), 8.0, 1e-6);

    // A flat edge to chamfer keeps its end; a chamfer face gives its height as the end.
    PathDepth chamfer;
    chamfer.setEndDepth(0.7);
    EXPECT_EQ(GenerationChecks::applyChamferFaceDepths({faceBox(-3.0f, -1.0f)}, chamfer, false),
              Outcome::Found);
    EXPECT_NEAR(chamfer.getStartDepth(), 3.0, 1e-6);
    EXPECT_DOUBLE_EQ(chamfer.getEndDepth(), 0.7);
    EXPECT_EQ(GenerationChecks::applyChamferFaceDepths({faceBox(-3.0f, -1.0f)}, chamfer, true),
              Outcome::Found);
    EXPECT_NEAR(chamfer.getEndDepth(), 2.0, 1e-6);
    // Same bottoms, different heights: several ends refuse only when the height is taken.
    const std::vector<Box3> two{faceBox(-3.0f, -1.0f), faceBox(-3.0f, -2.0f)};
    EXPECT_EQ(GenerationChecks::applyChamferFaceDepths(two, chamfer, false), Outcome::Found);
    EXPECT_EQ(GenerationChecks::applyChamferFaceDepths(two, chamfer, true), Outcome::Mixed);
    EXPECT_NEAR(chamfer.getEndDepth(), 2.0, 1e-6);
}

// Without a page: the checks read the project they were given, not the process-wide one, and
// tell the user only through their callback.
TEST_F(ControllerTest, ChecksOnAProjectOfTheirOwnTellThroughTheirCallback)
{
    Mesh *outline = addOutline({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    controllertest::OwnProject own(*manager);
    // A round bar of radius 25 in the checks' project; a block of radius about 7 elsewhere,
    // past which every height below passes.
    own.projectData().stStockInfo.StockShape = 0;
    own.projectData().stStockInfo.diameter = 50.0;
    StockInfo &other = manager->projectData().stStockInfo;
    other.StockShape = 1;
    other.width = 10.0;
    other.height = 10.0;
    QStringList told;
    GenerationChecks checks(own, *controller, nullptr,
                            [&](const QString &title, const QString &text) {
                                told << title + QStringLiteral(": ") + text;
                            });

    RotationReliefPath rotary;
    rotary.setSelectedMeshes({outline->id});
    PathSafePosition safe;
    safe.setSafeZ(24.0);
    safe.setStartZ(30.0);
    rotary.setSafePosition(safe);
    EXPECT_EQ(checks.checkBeforeGeneration(rotary, nullptr), GenerationChecks::kRefused);
    EXPECT_FALSE(rotary.getIsSquareStockShape());
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.front().contains(QStringLiteral("Clearance Height"))) << told.front().toStdString();
    safe.setSafeZ(26.0);
    rotary.setSafePosition(safe);
    told.clear();
    EXPECT_EQ(checks.checkBeforeGeneration(rotary, nullptr), 0);
    EXPECT_TRUE(told.isEmpty()) << told.join('\n').toStdString();

    // A drill picked for a pocket breaks when moved sideways.
    Pocket2DPath pocket;
    pocket.setSelectedMeshes({outline->id});
    pocket.depth().setEndDepth(2.0);
    std::unique_ptr<Tool> drill = controllertest::flatTool(3.0, 5, QStringLiteral("Drill 3"));
    drill->setToolType(5);
    drill->setFluteLength(9.0);
    pocket.addTool(drill.release());
    EXPECT_EQ(checks.checkToolReach(pocket), GenerationChecks::kRefused);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.front().contains(QStringLiteral("\"Drill 3\" is a drill")))
        << told.front().toStdString();

    // Objects at two depths give a 3D contour no depth to cut to: it keeps its own.
    Mesh *lower = addOutline({{20, 0}, {30, 0}, {30, 10}, {20, 10}}, -5.0f);
    outline->updateBoundingBox();
    lower->updateBoundingBox();
    Contour3DPath contour;
    contour.depth().setEndDepth(1.0);
    contour.setSelectedMeshes({outline->id, lower->id});
    told.clear();
    EXPECT_EQ(checks.prepareFaceDepths(contour), GenerationChecks::kRefused);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.front().contains(QStringLiteral("different depths")));
    EXPECT_DOUBLE_EQ(contour.depth().getEndDepth(), 1.0);
}

class PageChecks : public ControllerTest
{
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        area = std::make_unique<CutterPathDesignArea>(1.0);
        area->showWarning = [this](const QString &title, const QString &text) {
            warnings << title + QStringLiteral(": ") + text;
        };
    }
    void TearDown() override
    {
        area.reset();
        SectionModals::reset();
        ControllerTest::TearDown();
    }
    Mesh *square() { return addOutline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}); }
    static Tool *toolOfType(int type, const QString &name)
    {
        auto *tool = new Tool;
        tool->setToolName(name);
        tool->setToolType(type);
        return tool;
    }

    std::unique_ptr<CutterPathDesignArea> area;
    QStringList warnings;
};

TEST_F(PageChecks, VectorOperationsNeedOutlinesOnlyAndDepthsInOrder)
{
    Mesh *outline = square();
    struct Case
    {
        std::vector<std::string> selection;
        double start, end;
        QString warning; // empty: the check passes and the job is asked
    };
    const QString noVectors = QStringLiteral("error: No 2D vector graphics selected");
    const Case cases[] = {
        {{}, 0.0, 2.0, noVectors},
        {{"no-such-mesh"}, 0.0, 2.0, noVectors},
        {{outline->id}, 2.001, 2.0,
         QStringLiteral("Tips: Data error, start depth is greater than end depth.")},
        {{outline->id}, 2.0, 2.0, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.warning.toStdString());
        warnings.clear();
        manager->setProjectModified(false);
        Pocket2DPath record;
        record.setSelectedMeshes(c.selection);
        record.depth().setStartDepth(c.start);
        record.depth().setEndDepth(c.end);
        const std::int32_t answer = controllertest::calculateInArea(*area, &record);
        EXPECT_EQ(record.getPathState(), 2);
        if (c.warning.isEmpty()) {
            // Past the checks the job itself answers (here: no tool).
            EXPECT_EQ(answer, DesignAreaController::kNoTool);
            EXPECT_TRUE(manager->isProjectModified());
        } else {
            EXPECT_EQ(answer, CutterPathDesignArea::kCheckRefused);
            EXPECT_EQ(warnings, QStringList{c.warning});
            // A refused check changes nothing of the project.
            EXPECT_FALSE(manager->isProjectModified());
        }
    }
}

TEST_F(PageChecks, VToolNeedsAVBitAndClearsWithTheFlatEndFirst)
{
    Mesh *outline = square();
    constexpr int kBall = 0, kFlat = 1, kVBit = 2;
    struct Case
    {
        std::vector<int> tools;
        bool refused;
        std::vector<int> after;
    };
    const Case cases[] = {
        {{kVBit, kFlat}, false, {kFlat, kVBit}},
        {{kFlat, kVBit}, false, {kFlat, kVBit}},
        {{kBall, kFlat}, true, {kBall, kFlat}},
        {{kFlat}, true, {kFlat}},
        {{kBall, kBall, kBall}, false, {kBall, kBall, kBall}},
    };
    for (const Case &c : cases) {
        warnings.clear();
        VToolPath record;
        record.setSelectedMeshes({outline->id});
        for (const int type : c.tools)
            record.addTool(toolOfType(type, QString::number(type)));
        controllertest::calculateInArea(*area, &record);
        // The carving job answers -1 itself when it finds no V-bit: the check's own box tells.
        EXPECT_EQ(warnings.contains(QStringLiteral("Tips: VToolPath requires one VTool.")),
                  c.refused);
        std::vector<int> after;
        for (const Tool *tool : record.getTools())
            after.push_back(tool->getToolType());
        EXPECT_EQ(after, c.after);
    }
}

TEST_F(PageChecks, VCarveNeedsItsVBitFirstAndThenCarves)
{
    Mesh *outline = square();
    constexpr int kFlat = 1, kVBit = 2;
    const QString refusal =
        QStringLiteral("Tips: The V-carve operation carves with a V-bit: choose one as its tool.");
    struct Case
    {
        std::vector<int> tools;
        bool refused;
    };
    const Case cases[] = {{{}, true}, {{kFlat, kVBit}, true}, {{kVBit}, false}, {{kVBit, kFlat}, false}};
    for (const Case &c : cases) {
        warnings.clear();
        VCarvePath record;
        record.setSelectedMeshes({outline->id});
        for (const int type : c.tools)
            record.addTool(toolOfType(type, QString::number(type)));
        const std::int32_t answer = controllertest::calculateInArea(*area, &record);
        EXPECT_EQ(warnings.contains(refusal), c.refused) << warnings.join('|').toStdString();
        // A V-bit first reaches the carving job, which no longer answers "not supported".
        EXPECT_EQ(answer == CutterPathDesignArea::kCheckRefused, c.refused);
        for (const QString &w : qAsConst(warnings))
            EXPECT_FALSE(w.contains(QStringLiteral("not supported"))) << w.toStdString();
    }
}

// Tools picked by hand: a 1.5 mm end mill with a 4.5 mm flute and a 3 mm drill with a 9 mm
// flute once cut 16.97 mm deep into a 3D part, the drill milling sideways. Calculate refuses
// such a cut before its job and names the figures; within their reach the job runs.
TEST_F(PageChecks, HandPickedToolsCutOnlyWithinTheirReach)
{
    Mesh *outline = square();
    Mesh *faces = addFaceSquares();
    // The stock's top 16.97 mm above the faces' bottom.
    StockInfo &stock = manager->projectData().stStockInfo;
    stock.height = 2.0 * 16.97;
    constexpr int kFlat = 1, kDrill = 5;
    struct Pick
    {
        int type;
        double diameter, flute;
        const char *name;
    };
    const Pick mill{kFlat, 1.5, 4.5, "Mill 1.5"}, drill{kDrill, 3.0, 9.0, "Drill 3"},
        longMill{kFlat, 3.0, 30.0, "Mill 3"};
    struct Case
    {
        const char *what;
        int pathType;
        std::vector<Pick> tools;
        double depth;
        const char *refusal; // part of the text told, or null: the job runs
    };
    const Case cases[] = {
        {"3D pocket below the mill's flutes", PathType::kPocket3D, {mill}, 20.0,
         "The cut goes 16.97 mm deep, but the flutes of \"Mill 1.5\" are only 4.5 mm long"},
        {"3D pocket with a drill", PathType::kPocket3D, {longMill, drill}, 3.0,
         "\"Drill 3\" is a drill"},
        {"pocket below the mill's flutes", PathType::kPocket2D, {mill}, 16.97,
         "The cut goes 16.97 mm deep, but the flutes of \"Mill 1.5\" are only 4.5 mm long"},
        {"pocket down to the mill's flutes", PathType::kPocket2D, {mill}, 4.5, nullptr},
        {"pocket with a drill", PathType::kPocket2D, {drill}, 2.0, "\"Drill 3\" is a drill"},
        {"profile below the mill's flutes", PathType::kContour2D, {mill}, 6.0,
         "The cut goes 6 mm deep"},
        // A drilling pecks its chips out: its depth is not held to the flutes.
        {"drilling with the drill", PathType::kDrill2D, {drill}, 16.97, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        warnings.clear();
        std::unique_ptr<Paths> record = Paths::createForType(c.pathType);
        ASSERT_NE(record, nullptr);
        const bool solid = c.pathType == PathType::kPocket3D;
        record->setSelectedMeshes({solid ? faces->id : outline->id});
        record->depth().setStartDepth(0.0);
        record->depth().setEndDepth(c.depth);
        for (const Pick &pick : c.tools) {
            std::unique_ptr<Tool> tool = controllertest::flatTool(pick.diameter, pick.type,
                                                                  QString::fromUtf8(pick.name));
            tool->setToolType(pick.type);
            tool->setFluteLength(pick.flute);
            record->addTool(tool.release());
        }
        const std::int32_t answer = controllertest::calculateInArea(*area, record.get());
        if (c.refusal) {
            EXPECT_EQ(answer, CutterPathDesignArea::kCheckRefused);
            EXPECT_EQ(record->getPathState(), 2);
            ASSERT_EQ(warnings.size(), 1) << warnings.join('\n').toStdString();
            EXPECT_TRUE(warnings.front().contains(QString::fromUtf8(c.refusal)))
                << warnings.front().toStdString();
        } else {
            EXPECT_NE(answer, CutterPathDesignArea::kCheckRefused)
                << warnings.join('\n').toStdString();
            EXPECT_TRUE(warnings.filter(QStringLiteral("flutes")).isEmpty() &&
                        warnings.filter(QStringLiteral("drill")).isEmpty())
                << warnings.join('\n').toStdString();
        }
    }
}

TEST_F(PageChecks, RotaryReliefKeepsTheToolAboveTheStock)
{
    Mesh *outline = square();
    StockInfo &stock = manager->projectData().stStockInfo;
    stock.StockShape = 1;
    stock.width = 40.0;
    stock.height = 30.0; // radius 25
    struct Case
    {
        double safeZ, startZ;
        QString warning;
    };
    const Case cases[] = {
        {24.0, 30.0,
         QStringLiteral("error: To avoid tool collision, please ensure that the Clearance Height "
                        "is higher than the surface height of the blank material.")},
        {26.0, 24.9,
         QStringLiteral("error: To avoid tool collision, please ensure that the Retract Height is "
                        "higher than the surface height of the blank material.")},
        {26.0, 25.0, QString()},
    };
    for (const Case &c : cases) {
        warnings.clear();
        RotationReliefPath record;
        record.setSelectedMeshes({outline->id});
        PathSafePosition safe;
        safe.setSafeZ(c.safeZ);
        safe.setStartZ(c.startZ);
        record.setSafePosition(safe);
        const std::int32_t answer = controllertest::calculateInArea(*area, &record);
        EXPECT_TRUE(record.getIsSquareStockShape());
        if (c.warning.isEmpty()) {
            EXPECT_NE(answer, CutterPathDesignArea::kCheckRefused);
        } else {
            EXPECT_EQ(answer, CutterPathDesignArea::kCheckRefused);
            EXPECT_EQ(warnings, QStringList{c.warning});
        }
    }
}

TEST_F(PageChecks, A3DContourRunsDownToItsObjectsCommonBottom)
{
    Mesh *upper = addOutline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, -3.0f);
    Mesh *lower = addOutline({{20, 0}, {30, 0}, {30, 10}, {20, 10}}, -5.0f);
    // Their boxes, as the view keeps them.
    upper->updateBoundingBox();
    lower->updateBoundingBox();
    Contour3DPath record;
    record.depth().setEndDepth(1.0);
    // Objects at two depths: no single depth to cut to, and the record keeps its own.
    record.setSelectedMeshes({upper->id, lower->id});
    EXPECT_EQ(controllertest::calculateInArea(*area, &record), CutterPathDesignArea::kCheckRefused);
    ASSERT_EQ(warnings.size(), 1) << warnings.join('\n').toStdString();
    EXPECT_TRUE(warnings.front().contains(QStringLiteral("different depths")));
    EXPECT_DOUBLE_EQ(record.depth().getEndDepth(), 1.0);

    warnings.clear();
    record.setSelectedMeshes({upper->id});
    EXPECT_EQ(controllertest::calculateInArea(*area, &record), DesignAreaController::kNoTool);
    EXPECT_NEAR(record.depth().getEndDepth(), 3.0, 1e-6);
}

// Calculate hands the work to the operation job and returns: no event loop of its own runs
// on the window's thread meanwhile. Until the job's end a second Calculate is refused; the
// end then marks the card and gives the answer once.
TEST_F(PageChecks, CalculateReturnsWhileItsJobRunsAndGoesOnFromItsEnd)
{
    std::vector<std::unique_ptr<Tool>> tools;
    tools.push_back(controllertest::flatTool(1.0, 1, QStringLiteral("1 Flat")));
    // Long enough that its end cannot come with the progress dialog's first events.
    std::unique_ptr<Pocket2DPath> record =
        controllertest::pocketOf({addOutline({{0, 0}, {120, 0}, {120, 90}, {0, 90}})},
                                 std::move(tools), 6.0);
    std::vector<std::pair<std::string, std::int32_t>> ended;
    QObject::connect(area.get(), &CutterPathDesignArea::sigPathCalculated,
                     [&](const std::string &id, std::int32_t answer) {
                         ended.emplace_back(id, answer);
                     });
    ASSERT_EQ(area->sltApplyPath(record.get()), DesignAreaController::kJobStarted);
    if (ended.empty()) {
        EXPECT_TRUE(area->isGenerating());
        EXPECT_EQ(area->sltApplyPath(record.get()), CutterPathDesignArea::kGenerationBusy);
    }
    // A guard against a hang only: the job ends by itself.
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return !ended.empty(); }, 600000));
    EXPECT_FALSE(area->isGenerating());
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0].first, record->getId());
    EXPECT_EQ(ended[0].second, 0);
    EXPECT_EQ(record->getPathState(), 1);
    EXPECT_FALSE(record->getGcodeMeshUuidMap().empty());
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

TEST_F(PageChecks, RecalculatingGoesOnPastAFailureAndEndsTheBatch)
{
    Mesh *outline = square();
    Pocket2DPath first, refused, third;
    first.setSelectedMeshes({outline->id});
    third.setSelectedMeshes({outline->id});
    area->setBatchGenerating(true);
    area->sltRecalculatePaths({&first, &refused, &third});
    EXPECT_FALSE(area->isBatchGenerating());
    // Each starts from the end of the one before: the run is over once none generates.
    // A guard against a hang only.
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return !area->isGenerating(); }, 600000));
    // The one without objects is refused before its job; the others reach theirs.
    ASSERT_EQ(warnings.size(), 3);
    EXPECT_EQ(warnings.at(1), QStringLiteral("error: No 2D vector graphics selected"));
    EXPECT_EQ(warnings.at(2), warnings.at(0));
    EXPECT_EQ(third.getPathState(), 2);

    // A refused check ends a batch too: the next calculation's end must close its dialog.
    area->setBatchGenerating(true);
    EXPECT_EQ(controllertest::calculateInArea(*area, &refused), CutterPathDesignArea::kCheckRefused);
    EXPECT_FALSE(area->isBatchGenerating());
}

// The 3D relief's boundary follows what is chosen: a model alone cannot keep a drawing's
// boundary, a drawing among models offers its own; the user is asked once and Cancel keeps it.
TEST_F(PageChecks, ReliefBoundaryFollowsTheChosenObjectsOnlyWhenTheUserAgrees)
{
    Mesh *outline = square();
    Mesh *model = addBox({30, 0, 0}, {10, 10, 5});
    model->kind = MeshKind::Ordinary;
    // A solid part: its face mesh and its edge mesh.
    Mesh *faces = addBox({60, 0, 0}, {10, 10, 5});
    faces->kind = MeshKind::FaceSelectable;
    Mesh *edges = addBox({60, 0, 0}, {10, 10, 5});
    edges->kind = MeshKind::IgnoresStates;
    const QString ask1 = QStringLiteral(
        "No 2D vector graphics in the selected object, the boundary in the parameters will be "
        "adjusted to the model boundary when calculating the tool path.");
    const QString ask2 = QStringLiteral(
        "The selected object contains 2D vector graphics, the boundary in the parameters will be "
        "adjusted to an appropriate graphic boundary when calculating the tool path.");
    struct Case
    {
        std::vector<std::string> selection;
        int bounding;
        int answer; // 0 Continue, 1 Cancel
        QString question;
        int boundingAfter;
        bool refused;
        QString warning;
    };
    const Case cases[] = {
        {{model->id}, 2, 1, ask1, 2, true, {}},
        {{model->id}, 2, 0, ask1, 0, false, {}},
        {{model->id}, 0, 0, {}, 0, false, {}},
        {{faces->id, edges->id}, 2, 0, ask1, 0, false, {}},
        {{outline->id, model->id}, 0, 1, ask2, 0, true, {}},
        {{outline->id, model->id}, 0, 0, ask2, 2, false, {}},
        {{outline->id, model->id}, 2, 0, {}, 2, false, {}},
        {{outline->id}, 2, 0, {}, 2, true,
         QStringLiteral("error: The selected object does not match the rules of the tool path!")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.selection.size() << " objects, bounding "
                                        << c.bounding << ", answer " << c.answer);
        warnings.clear();
        QStringList questions;
        SectionModals::choice() = [&](QWidget *, const QString &, const QString &text,
                                      const QStringList &buttons) {
            questions << text;
            EXPECT_EQ(buttons, (QStringList{"Continue", "Cancel"}));
            return c.answer;
        };
        Relief3DPath record;
        record.setSelectedMeshes(c.selection);
        record.setBounding(c.bounding);
        record.setBoundOffset(1.5f);
        const std::int32_t result = controllertest::calculateInArea(*area, &record);
        EXPECT_EQ(questions, c.question.isEmpty() ? QStringList() : QStringList{c.question});
        EXPECT_EQ(record.getBounding(), c.boundingAfter);
        EXPECT_FLOAT_EQ(record.getBoundOffset(), c.question == ask2 && c.answer == 0 ? 0.0f : 1.5f);
        if (c.refused) {
            EXPECT_EQ(result, CutterPathDesignArea::kCheckRefused);
            EXPECT_EQ(warnings, c.warning.isEmpty() ? QStringList() : QStringList{c.warning});
        } else {
            // Past the checks the job itself answers (here: no tool).
            EXPECT_NE(result, CutterPathDesignArea::kCheckRefused);
        }
    }
}

} // namespace
