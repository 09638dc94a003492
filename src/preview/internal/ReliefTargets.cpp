#include "ReliefTargets.h"

#include "../ToolpathBuilder.h"

#include <geometry/FlaggedContour.h>
#include <render/primitives/Mesh.h>
#include <toolpath/heightmap/FBVH.h>

namespace preview {

void splitVectorBoundedTargets(const std::vector<Mesh *> &targets, std::vector<Mesh *> &vectors,
                               std::vector<Mesh *> &models, bool withFaceMeshes)
{
    vectors.clear();
    models.clear();
    for (Mesh *m : targets) {
        if (m->kind == MeshKind::Shape)
            vectors.push_back(m);
        else if (m->kind == MeshKind::Ordinary ||
                 (withFaceMeshes && m->kind == MeshKind::FaceSelectable))
            models.push_back(m);
    }
}

bool setBoundaryFromContour(fbvh::FBVH &generator, ToolpathBuilder &paths, FlaggedContour contour)
{
    if (contour.points.empty())
        return false;
    double half = 0.5 * double(generator.toolDiameter);
    switch (generator.toolSide) {
    case 0:
        contour = paths.offsetContour(contour, half, false);
        break;
    case 1:
        contour = paths.offsetContour(contour, half, true);
        break;
    case 2:
        break;
    default:
        return false;
    }
    if (contour.points.empty())
        return false;
    generator.boundaryContour = contour;
    return true;
}

} // namespace preview
