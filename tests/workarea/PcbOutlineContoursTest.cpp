// The outline contours a fallback names, found in the scene: its line meshes once each by
// mesh id or through the graphics id, and a picked line mesh as one world contour.

#include "ControllerFixture.h"

#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <project/PcbProjectState.h>
#include <render/primitives/Geometry.h>
#include <workarea/board/internal/PCBOutlineContours.h>

#include <QCoreApplication>

#include <cmath>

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

// A w x h outline centred at the origin with corners rounded to radius r.
std::vector<glm::vec2> roundedOutline(float w, float h, float r)
{
    std::vector<glm::vec2> p;
    const float cx = w / 2 - r, cy = h / 2 - r;
    const float centres[4][2] = {{cx, cy}, {-cx, cy}, {-cx, -cy}, {cx, -cy}};
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i <= 24; ++i) {
            const float a = float(M_PI / 2 * (k + i / 24.0));
            p.push_back({centres[k][0] + r * std::cos(a), centres[k][1] + r * std::sin(a)});
        }
    return p;
}

TEST_F(PcbOutlineContours, DetectsTheDoubleLineOfAnOutlineLayer)
{
    Mesh *outer = addOutline(roundedOutline(100, 80, 6));
    Mesh *inner = addOutline(roundedOutline(96, 76, 4));
    Mesh *hole = addOutline({{0, 0}, {3, 0}, {3, 3}, {0, 3}});
    ProjectData &project = manager->projectData();
    project.designItems[0] = std::make_unique<DesignItem>();
    auto *graphics = new Graphics;
    graphics->setId(11);
    graphics->setType(2);
    graphics->setListMeshesUuids({inner->id, hole->id, outer->id});
    project.designItems[0]->setGraphicsList({graphics});
    PcbSource source;
    source.sourceId = QStringLiteral("edge");
    source.sourceSide = PcbSourceSide::Top;
    source.executionSide = PcbSide::Top;
    source.layerType = PcbLayerType::Outline;
    source.parserState.status = PcbParserStatus::Ready;
    source.objectReference.graphicsId = 11;
    project.pcbProject.sources << source;

    PcbOutlineDetection found = detectOutlineContours(project, 1, QStringLiteral("edge"), scene);
    EXPECT_TRUE(found.found);
    EXPECT_EQ(found.contourMode, PcbContourMode::DoubleLine);
    EXPECT_EQ(found.meshUuids,
              (QStringList{QString::fromStdString(outer->id), QString::fromStdString(inner->id)}));

    // Under review the layer is not searched.
    project.pcbProject.sources[0].mappingState = QStringLiteral("NeedsReview");
    EXPECT_FALSE(detectOutlineContours(project, 1, QStringLiteral("edge"), scene).found);
    project.pcbProject.sources[0].mappingState.clear();
    EXPECT_FALSE(detectOutlineContours(project, 1, QStringLiteral("nothing"), scene).found);

    // Both lines in one mesh are no pair to pick: only the hole is left, a single line.
    Mesh *both = addOutline(roundedOutline(100, 80, 6));
    both->geometry->position.values.insert(both->geometry->position.values.end(),
                                           inner->geometry->position.values.begin(),
                                           inner->geometry->position.values.end());
    graphics->setListMeshesUuids({both->id, hole->id});
    found = detectOutlineContours(project, 1, QStringLiteral("edge"), scene);
    EXPECT_EQ(found.contourMode, PcbContourMode::SingleLine);
    EXPECT_EQ(found.meshUuids, QStringList{QString::fromStdString(hole->id)});
}

} // namespace
} // namespace controllertest
