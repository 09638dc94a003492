// Drilling of one selected hole.

#include "ToolpathBuilder.h"

#include <render/primitives/DrillGeometry.h>
#include <render/primitives/Mesh.h>
#include <render/primitives/MeshBasicMaterial.h>
#include <render/scene/Scene.h>
#include <toolpath/path/PassRequest.h>
#include <toolpath/path/PathHelper.h>

#include <cmath>
#include <memory>

namespace toolpath {

namespace {

// Drill marker colour: cyan, apart from the blue cuts and red rapids of the path preview.
const glm::vec3 kDrillMarkerColour(0.0f, 1.0f, 1.0f);

} // namespace

void ToolpathBuilder::generateDrill(Mesh *mesh, const PathGenParams &params)
{
    if (!mesh || !scene)
        return;
    resetContours({mesh});
    if (lstContours.empty())
        return;
    DepthLevels levels;
    if (!clearedHelperLevels(params, levels))
        return;

    PassRequest request;
    request.mode = kDrillPointPass;
    request.fillAngle = params.parallelAngle;
    request.toolRadius = params.toolRadius;
    request.retractPlaneZ = params.startZ;
    // A drill point at z: a feed down to it (feed set) or a rapid up to it.
    auto point = [&](double z, bool feed) {
        request.passZ = z;
        request.fillStep = feed ? double(params.toolRadius) : 0.0;
        pathHelper->contoursForKind(lstContours, request);
    };
    // The drill stops short of the end depth by the finishing allowance; no point at the end
    // depth itself.
    for (std::int32_t i = 1; i <= levels.count; ++i) {
        const double z = levels.levelZ(i);
        switch (params.retractMode) {
        case 0:
            point(z, true);
            break;
        case 1:
            point(z, true);
            point(params.retractZ, false);
            break;
        case 2:
            point(z, true);
            point(z + double(params.retractDistance), false);
            break;
        default:
            break;
        }
    }

    mesh->updateBoundingBox();
    Box3 box;
    box.unionWith(mesh->worldBoundingBox());
    // Kind 128: the drill marker, which the axis node keeps with its toolpath meshes.
    auto marker =
        std::make_unique<Mesh>(new DrillGeometry(params.toolRadius),
                               new MeshBasicMaterial(kDrillMarkerColour), MeshKind::Hidden);
    Mesh *placed = scene->attachToAxisNode(marker.get());
    if (!placed && !scene->add(marker.get()))
        return;
    Mesh *drillMarker = marker.release();
    drillMarker->setPivot(box.isEmpty() ? glm::vec3(0.0f) : box.center());
    // The markers of every tool of the run sit with the first tool's previews.
    mapMeshNames[0].push_back(drillMarker->id);
    lstPassParams.push_back(params);
    storePassPreview(params);
}

} // namespace toolpath
