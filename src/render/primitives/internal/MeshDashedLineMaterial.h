#pragma once

#include "../Material.h"

#include <memory>

namespace fenrik::render::internal {
class DashDistances;
}

// GL lines dashed by the screen distance along the vertex list. The one
// material a mesh does not own: several meshes may share an instance.
class MeshDashedLineMaterial : public Material
{
public:
    MeshDashedLineMaterial();
    MeshDashedLineMaterial(const MeshDashedLineMaterial &other);
    ~MeshDashedLineMaterial() override;

    void setupVertexAttributes(Geometry *geometry) override;
    void buildProgram() override;
    void bind(Camera *camera) override;
    Material *clone() const override;

    Camera *lastCamera = nullptr;
    float lineWidth = 2.0f;
    glm::vec3 auxLineColor1{1.0f, 0.0f, 0.0f};
    glm::vec3 auxLineColor2{1.0f, 1.0f, 0.0f};
    bool auxLineFlag = false;
    bool dotted = true;
    float dashSize = 5.0f;
    float gapSize = 5.0f;

private:
    std::unique_ptr<fenrik::render::internal::DashDistances> dashes;
    bool dashSizesSent = false;
};
