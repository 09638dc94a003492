#include "LineMeshes.h"

#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>

namespace toolpath::test {

std::unique_ptr<Mesh> makeLineMesh(const std::vector<glm::vec2> &outline, float z, int kind)
{
    std::vector<glm::vec3> positions;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        positions.emplace_back(outline[i], z);
        positions.emplace_back(outline[(i + 1) % outline.size()], z);
    }
    auto *geometry = new Geometry;
    geometry->position.setData(positions);
    geometry->drawMode = kDrawLines;
    return std::make_unique<Mesh>(geometry, nullptr, kind);
}

LineMeshSet makeLineMeshes(const std::vector<std::vector<glm::vec2>> &outlines)
{
    LineMeshSet set;
    for (const auto &outline : outlines) {
        set.owned.push_back(makeLineMesh(outline));
        set.meshes.push_back(set.owned.back().get());
    }
    return set;
}

Mesh *addLineMesh(Scene &scene, const std::vector<glm::vec2> &outline)
{
    Mesh *mesh = makeLineMesh(outline).release();
    scene.add(mesh);
    mesh->updateMatrixWorld();
    return mesh;
}

std::vector<glm::vec2> rectOutline(float x0, float y0, float x1, float y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

} // namespace toolpath::test
