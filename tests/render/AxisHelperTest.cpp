/*
 * Checks the axis icon by itself and in a scene: which six of its twelve parts show, which way its
 * axes point, and what follows it. Placing the icon picks the upright or the mirrored triad from
 * the z of the point. The scene reads the icon's axes to tell whether its own are flipped and to
 * snap the current node, while PredefinedModels moves the icon when the work box or the current
 * node changes. Until the first placement the axes are zero vectors and the scene does without the
 * icon.
 */
#include "SceneFixture.h"

#include <render/primitives/internal/AxisHelper.h>
#include <render/primitives/MeshBasicMaterial.h>
#include <render/primitives/internal/Sprite.h>
#include <render/scene/internal/PredefinedModels.h>

#include <support/CaseName.h>

#include <QFileInfo>

#include <glm/gtc/matrix_transform.hpp>

#include <array>
#include <string>

namespace {

// Names come out in the order of children, icons before lines, so the expected lists in the
// placement cases must keep that order.
std::vector<std::string> visibleNames(const AxisHelper &helper)
{
    std::vector<std::string> names;
    for (const Mesh *child : helper.children) {
        if (child->visible)
            names.push_back(child->name);
    }
    return names;
}

// The icons keep their names; lines are named by their field.
void nameLines(AxisHelper &helper)
{
    helper.xLine->name = "x line";
    helper.yLine->name = "y line";
    helper.zLine->name = "z line";
    helper.negXLine->name = "nx line";
    helper.negYLine->name = "ny line";
    helper.negZLine->name = "nz line";
}

} // namespace

TEST(AxisHelper, StartsWithTwelveHiddenPartsAndIconsFromTheInstallation)
{
    AxisHelper helper(30.0f);
    EXPECT_EQ(helper.name, "axishelper");
    EXPECT_TRUE(helper.pickChildren);
    ASSERT_EQ(helper.children.size(), 12u);
    EXPECT_TRUE(visibleNames(helper).empty());
    const std::array<Sprite *, 6> icons{helper.xIcon,    helper.yIcon,    helper.zIcon,
                                        helper.negXIcon, helper.negYIcon, helper.negZIcon};
    const std::array<const char *, 6> names{"array x",  "array y",  "array z",
                                            "array nx", "array ny", "array nz"};
    const std::array<glm::vec3, 6> places{glm::vec3(30, 0, 0),  glm::vec3(0, 30, 0),
                                          glm::vec3(0, 0, 30),  glm::vec3(-30, 0, 0),
                                          glm::vec3(0, -30, 0), glm::vec3(0, 0, -30)};
    // The three arrays run in parallel with the first six children: x, y, z, then the same three
    // negated.
    for (std::size_t i = 0; i < icons.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(helper.children[i], icons[i]) << "icons come first, in order";
        EXPECT_EQ(icons[i]->name, names[i]);
        EXPECT_EQ(icons[i]->getPosition(), places[i]);
        auto *material = dynamic_cast<MeshBasicMaterial *>(icons[i]->material);
        ASSERT_NE(material, nullptr);
        // Below the program folder, never the working folder, and shipped.
        const QFileInfo picture(QString::fromStdString(material->texturePath));
        EXPECT_TRUE(picture.isAbsolute());
        EXPECT_TRUE(picture.exists()) << material->texturePath;
        EXPECT_EQ(icons[i]->localBoundingBox().size(), glm::vec3(15.0f, 15.0f, 0.0f));
    }
    for (const Mesh *line : {helper.xLine, helper.yLine, helper.zLine, helper.negXLine,
                             helper.negYLine, helper.negZLine})
        EXPECT_FALSE(line->pickable);
    EXPECT_EQ(helper.xAxis(), glm::vec3(0.0f)) << "no axes before the first placement";
}

// One point and what it must produce. shown lists the visible parts in child order; sign is the
// direction of both the x and the z axis, 1 upright and -1 mirrored, while y keeps its direction.
struct PlacementCase
{
    const char *label;
    glm::vec3 point;
    std::vector<std::string> shown;
    float sign;
};

class AxisHelperPlacement : public ::testing::TestWithParam<PlacementCase>
{
};

TEST_P(AxisHelperPlacement, ShowsTheTriadForItsSideOfTheWorkPlane)
{
    const PlacementCase &c = GetParam();
    AxisHelper helper(30.0f);
    nameLines(helper);
    // This first placement, above the plane, leaves the upright triad showing, so the case below
    // the plane also has to hide parts that were visible.
    helper.placeAt(glm::vec3(5, 5, 5));
    helper.setOriginPoint(c.point);
    EXPECT_EQ(visibleNames(helper), c.shown);
    EXPECT_EQ(helper.placedAt, c.point);
    EXPECT_EQ(helper.getPivot(), c.point);
    // Mirroring turns x and z together, a half turn about y; turning one alone would make the
    // triad left-handed.
    EXPECT_EQ(helper.xAxis(), glm::vec3(c.sign, 0, 0));
    EXPECT_EQ(helper.yAxis(), glm::vec3(0, 1, 0));
    EXPECT_EQ(helper.zAxis(), glm::vec3(0, 0, c.sign));
    // An icon stands at the line's end, wherever the helper is.
    helper.negXIcon->updateMatrixWorld();
    EXPECT_EQ(helper.negXIcon->getPivot(), c.point + glm::vec3(-30, 0, 0));
}

INSTANTIATE_TEST_SUITE_P(
    Sides, AxisHelperPlacement,
    ::testing::Values(PlacementCase{"just below the plane counts as on it",
                                    glm::vec3(0, 0, -0.005f),
                                    {"array x", "array y", "array z", "x line", "y line", "z line"},
                                    1.0f},
                      PlacementCase{"top corner",
                                    glm::vec3(-100, 50, 10),
                                    {"array x", "array y", "array z", "x line", "y line", "z line"},
                                    1.0f},
                      PlacementCase{
                          "below the plane",
                          glm::vec3(0, 0, -0.02f),
                          {"array y", "array nx", "array nz", "y line", "nx line", "nz line"},
                          -1.0f}),
    [](const ::testing::TestParamInfo<PlacementCase> &param) {
        // GoogleTest allows letters, digits and underscores in these names, but the labels contain
        // spaces, so they go through caseName.
        return fenrik::test::caseName(param.param.label);
    });

TEST_F(SceneTest, AxisIconDecidesWhetherTheAxesAreFlipped)
{
    auto *helper = new AxisHelper(30.0f);
    scene->addUnsaved(helper);
    // While the icon has no placement, a negative z in the node's axis2 means flipped.
    node()->axis2 = glm::vec3(0, 0, 1);
    EXPECT_FALSE(scene->isAxisFlipped()) << "an icon never placed leaves it to the node";
    node()->axis2 = glm::vec3(0, 0, -1);
    EXPECT_TRUE(scene->isAxisFlipped());
    helper->placeAt(glm::vec3(0, 0, 5));
    EXPECT_FALSE(scene->isAxisFlipped());
    helper->placeAt(glm::vec3(0, 0, -5));
    // The node now points up while the icon lies below the plane, so the two disagree and the
    // result tells which one counted.
    node()->axis2 = glm::vec3(0, 0, 1);
    EXPECT_TRUE(scene->isAxisMirrored()) << "the icon wins over the nodes";
}

TEST_F(SceneTest, SnappingPutsTheCurrentNodeOnTheAxisIcon)
{
    auto *helper = new AxisHelper(30.0f);
    scene->addUnsaved(helper);
    auto *model = new CountedMesh("model");
    model->setPosition(glm::vec3(1, 2, 3));
    node()->add(model);
    helper->placeAt(glm::vec3(150, -100, -15));
    scene->snapCurrentAxisNodeToAxisHelper();
    AxisNodeMesh *n = node();
    EXPECT_EQ(n->getPivot(), glm::vec3(150, -100, -15));
    EXPECT_EQ(n->axis0, glm::vec3(-1, 0, 0));
    EXPECT_EQ(n->axis1, glm::vec3(0, 1, 0));
    EXPECT_EQ(n->axis2, glm::vec3(0, 0, -1));
    EXPECT_TRUE(n->isCurrent());
    // Models follow their node: the local (1, 2, 3) turned half a turn about Y.
    refreshWorldMatrices(n);
    // The half turn makes (1, 2, 3) into (-1, 2, -3); adding the pivot (150, -100, -15) gives
    // (149, -98, -18).
    EXPECT_EQ(model->getPivot(), glm::vec3(149, -98, -18));
    EXPECT_TRUE(scene->isAxisFlipped());
}

TEST_F(SceneTest, SnappingNeedsAPlacedIconAndACurrentNode)
{
    const glm::mat4 before = node()->localMatrix;
    scene->snapCurrentAxisNodeToAxisHelper(); // no icon
    EXPECT_EQ(node()->localMatrix, before);
    auto *helper = new AxisHelper(30.0f);
    scene->addUnsaved(helper);
    scene->snapCurrentAxisNodeToAxisHelper(); // never placed: no axes to take
    EXPECT_EQ(node()->localMatrix, before);
    helper->placeAt(glm::vec3(10, 10, 10));
    // With no current uuid node() returns null, so the unchanged matrix is looked up by nodeUuid
    // instead.
    scene->currentAxisNodeUuid.clear();
    scene->snapCurrentAxisNodeToAxisHelper();
    EXPECT_EQ(node(), nullptr);
    EXPECT_EQ(scene->findAxisNodeMesh(nodeUuid)->localMatrix, before);
}

namespace {

// A loader for PredefinedModels that ignores its argument and builds a parent with three children,
// so no model file is read.
Mesh *threeArrowModel(const std::string &)
{
    auto *model = new Mesh("axis");
    for (int i = 0; i < 3; ++i)
        model->add(new Mesh("arrow" + std::to_string(i)));
    return model;
}

} // namespace

TEST_F(SceneTest, WorkBoxChangeKeepsTheAxisIconOnItsCorner)
{
    auto *helper = new AxisHelper(30.0f);
    scene->addUnsaved(helper);
    PredefinedModels models(scene.get(), threeArrowModel);
    // Each coordinate goes to the box face on its own side, and one within a small margin of zero
    // becomes 0: -3 goes to -100, 0.005 to 0 and 7 to 10. In the second round -0.02 is beyond the
    // margin and goes to -50.
    helper->placeAt(glm::vec3(-3, 0.005f, 7));
    models.init(glm::vec3(100, 50, 10));
    EXPECT_EQ(helper->placedAt, glm::vec3(-100, 0, 10));
    helper->placeAt(glm::vec3(20, -0.02f, -1));
    models.init(glm::vec3(100, 50, 10));
    EXPECT_EQ(helper->placedAt, glm::vec3(100, -50, -10));
    EXPECT_EQ(visibleNames(*helper).size(), 6u);
}

TEST_F(SceneTest, OriginMovesTheAxisIconEvenWithoutAnAxisModel)
{
    auto *helper = new AxisHelper(30.0f);
    scene->addUnsaved(helper);
    // This loader yields no model, so marker stays null and moveAxisHelper has to reach the icon
    // without it.
    PredefinedModels models(scene.get(), [](const std::string &) { return nullptr; });
    models.moveAxisHelper(glm::vec3(10, 20, -3));
    EXPECT_EQ(helper->placedAt, glm::vec3(10, 20, -3));
    EXPECT_EQ(helper->zAxis(), glm::vec3(0, 0, -1));
    EXPECT_EQ(models.marker, nullptr);
    // A node made current moves the icon through the markers too.
    scene->predefinedModels = &models;
    const std::string corner = scene->addAxisNode(glm::vec3(-50, -50, 5), glm::vec3(0, 1, 0),
                                                  glm::vec3(0, 0, 1), std::string());
    EXPECT_TRUE(scene->setCurrentAxisNode(corner));
    EXPECT_EQ(helper->placedAt, glm::vec3(-50, -50, 5));
    // models is a local and dies with the test body, before the fixture's scene, so the scene must
    // let go of the pointer here.
    scene->predefinedModels = nullptr;
}
