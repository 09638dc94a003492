// Toolpath previews left behind once the project holds no operation.
#include "ControllerFixture.h"

#include <project/DesignItem.h>
#include <project/ProjectData.h>
#include <project/operation/Contour2DPath.h>
#include <render/primitives/Geometry.h>

namespace controllertest {
namespace {

// Checks when the controller clears toolpath previews from the scene. Each round sets the scheme
// flag, fills design item 0 with or without an operation, and adds three previews, one of them
// nested under an outline. After the removal the previews are looked up by uuid, and the outline
// has to be there still.
class ControllerOrphanPaths : public ControllerTest
{
protected:
    // A preview named as the builders name every preview.
    Mesh *preview(Mesh *under = nullptr)
    {
        auto *geometry = new Geometry;
        geometry->position.setData(std::vector<glm::vec3>{{0, 0, 0}, {5, 0, 0}});
        geometry->drawMode = kDrawLines;
        auto *mesh = new Mesh(geometry, nullptr, MeshKind::Toolpath);
        mesh->name = "gcode_polyline";
        if (under) {
            under->add(mesh);
            return mesh;
        }
        return scene->attachToAxisNode(mesh);
    }
};

TEST_F(ControllerOrphanPaths, PreviewsGoOnlyWithoutOperationsWhileTheSchemeShows)
{
    struct Case
    {
        bool schemeShown;
        bool withOperation;
        bool removed;
    };
    // Both conditions are needed: the scheme shown and no operation. The second and third cases
    // each break one of them and must keep all previews.
    for (const Case c :
         {Case{true, false, true}, Case{false, false, false}, Case{true, true, false}}) {
        SCOPED_TRACE(testing::Message() << c.schemeShown << c.withOperation);
        ProjectData &project = manager->projectData();
        project.bCurSchemeWidget = c.schemeShown;
        auto item = std::make_unique<DesignItem>();
        if (c.withOperation)
            item->setPathList({new Contour2DPath});
        // Replaces the item of the round before, so its path list does not carry over.
        project.designItems[0] = std::move(item);

        Mesh *outline = addOutline({{0, 0}, {10, 0}, {10, 10}});
        // Uuids are kept instead of pointers, since the removal may destroy the meshes.
        const std::string first = preview()->id;
        const std::string second = preview()->id;
        const std::string nested = preview(outline)->id;
        controller->removeOrphanPathMeshes();
        for (const std::string &uuid : {first, second, nested})
            EXPECT_EQ(scene->findMeshRecursive(uuid) == nullptr, c.removed);
        EXPECT_NE(scene->findMeshRecursive(outline->id), nullptr);
        // Clears what the round left. The nested preview needs no mention, as it hangs under the
        // outline; in the first case the two others are already gone.
        controller->removeMeshesByUuid({first, second, outline->id});
    }
    manager->projectData().bCurSchemeWidget = true;
}

} // namespace
} // namespace controllertest
