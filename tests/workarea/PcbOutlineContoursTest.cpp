// The outline contours a fallback names, found in the scene: its line meshes once each by
// mesh id or through the graphics id, and a picked line mesh as one world contour.

#include "ControllerFixture.h"

#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <project/PcbProjectState.h>
#include <render/primitives/Geometry.h>
#include <workarea/PCBOutlineContours.h>

#include <QCoreApplication>

namespace controllertest {
namespace {

class PcbOutlineContours : public ControllerTest
{
protected:
    // A group moved by (10, 0, 0) holding a 20 x 10 rectangle at height 1.6.
    Mesh *addMovedGroup(Mesh *&outline)
    {
        Mesh *group = scene->attachToAxisNode(new Mesh("outline-group", nullptr, 1));
        group->setPosition({10.0f, 0.0f, 0.0f});
        outline = addOutline({{0, 0}, {20, 0}, {20, 10}, {0, 10}}, 1.6f);
        group->add(outline);
        return group;
    }
    static PcbGraphicsReference byMeshes(const std::vector<Mesh *> &meshes)
    {
        PcbGraphicsReference reference;
        for (const Mesh *mesh : meshes)
            reference.meshUuids << QString::fromStdString(mesh->id);
        return reference;
    }
};

TEST_F(PcbOutlineContours, ContourStandsWhereItsParentsPutIt)
{
    Mesh *outline = nullptr;
    addMovedGroup(outline);
    PcbSelectedContour contour;
    QString message;
    // The parent moved after the child's matrix was last computed: the chain is refreshed.
    ASSERT_TRUE(extractSelectedContour(outline, contour, &message)) << message.toStdString();
    ASSERT_EQ(contour.points.size(), 4u);
    EXPECT_NEAR(contour.points[0].x, 10.0, 1e-5);
    EXPECT_NEAR(contour.points[1].x, 30.0, 1e-5);
    EXPECT_NEAR(contour.z, 1.6, 1e-5);
    EXPECT_NEAR(contour.signedArea, 200.0, 1e-4);
}

TEST_F(PcbOutlineContours, TrianglesAreNotLineGeometry)
{
    Mesh *box = addBox({0, 0, 0}, {4, 2, 1});
    PcbSelectedContour contour;
    QString message;
    EXPECT_FALSE(extractSelectedContour(box, contour, &message));
    EXPECT_EQ(message, QCoreApplication::translate("PcbOutlineContour",
                                                   "The selected object is not line geometry."));
    EXPECT_FALSE(extractSelectedContour(nullptr, contour, &message));
    EXPECT_TRUE(contour.points.empty());
}

TEST_F(PcbOutlineContours, FallbackReferencesGiveEachLineLeafOnce)
{
    Mesh *first = nullptr;
    Mesh *group = addMovedGroup(first);
    Mesh *second = addOutline({{40, 0}, {50, 0}, {50, 5}});
    Mesh *box = addBox({0, 0, 0}, {1, 1, 1});
    // A graphics object of the Top item naming the second outline and the box.
    ProjectData &project = manager->projectData();
    project.designItems[0] = std::make_unique<DesignItem>();
    auto *graphics = new Graphics;
    graphics->setId(7);
    graphics->setType(2);
    graphics->setListMeshesUuids({box->id, second->id});
    project.designItems[0]->setGraphicsList({graphics});

    PcbOutlineFallback fallback;
    fallback.objectReferences << byMeshes({group}) << byMeshes({first, box});
    PcbGraphicsReference byGraphics;
    byGraphics.graphicsId = 7;
    fallback.objectReferences << byGraphics;
    // Mesh ids that give a leaf win over the graphics id.
    PcbGraphicsReference both = byMeshes({first});
    both.graphicsId = 99;
    fallback.objectReferences << both;
    PcbGraphicsReference missing;
    missing.meshUuids << QStringLiteral("no-such-mesh");
    fallback.objectReferences << missing;

    const std::vector<Mesh *> found = resolveFallbackOutlineMeshes(project, fallback, scene);
    EXPECT_EQ(found, (std::vector<Mesh *>{first, second}));
    EXPECT_TRUE(resolveFallbackOutlineMeshes(project, fallback, nullptr).empty());
}

} // namespace
} // namespace controllertest
