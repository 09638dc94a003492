/*
 * Turns flat polylines into debug meshes at z = 0, one for each polyline that yields a mesh, all
 * with the same transform, colour and closed flag.
 */
#include "internal/DebugPathMeshes.h"

#include "ToolpathBuilder.h"

namespace preview {

std::vector<Mesh *> makeDebugPathMeshes(Scene &scene, const Polylines &polylines,
                                        const glm::mat4 &transform, const glm::vec3 &colour,
                                        bool closed)
{
    std::vector<Mesh *> made;
    std::vector<glm::vec3> points;
    for (const Polyline &polyline : polylines) {
        // The buffer is reused, so without this a path would also carry the earlier ones' points.
        points.clear();
        for (const glm::dvec2 &p : polyline)
            points.emplace_back(static_cast<float>(p.x), static_cast<float>(p.y), 0.0f);
        if (Mesh *mesh = makeDebugPathMesh(scene, points, transform, colour, closed))
            made.push_back(mesh);
    }
    return made;
}

} // namespace preview
