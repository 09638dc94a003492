#pragma once

#include "Material.h"

#include <memory>
#include <string>

class Texture;
namespace fenrik::render::internal {
class DashDistances;
}

// Lines widened into quads by a geometry stage (width in clip units scaled
// by 0.002), with an optional texture and screen-space dashes. noDepthTest
// makes the mesh draw it over everything.
class MeshBasicLineMaterial : public Material
{
public:
    // deferBuild: a subclass builds its own program.
    explicit MeshBasicLineMaterial(const glm::vec3 &c = glm::vec3(1.0f),
                                   const std::string &texturePath = std::string(),
                                   bool deferBuild = false);
    MeshBasicLineMaterial(const MeshBasicLineMaterial &other);
    ~MeshBasicLineMaterial() override;

    void setupVertexAttributes(Geometry *geometry) override;
    void buildProgram() override;
    void applyState(int state) override;
    void bind(Camera *camera) override;
    Material *clone() const override;

    Texture *texture() const { return ownTexture.get(); }

    Camera *lastCamera = nullptr;
    float lineWidth = 1.2f;
    bool dotted = false;
    bool noDepthTest = false;
    float dashSize = 5.0f;
    float gapSize = 5.0f;
    std::string texturePath;

protected:
    // Loads the texture the first time a context is at hand.
    void ensureTexture();
    std::unique_ptr<Texture> ownTexture;

private:
    std::unique_ptr<fenrik::render::internal::DashDistances> dashes;
    bool textureTried = false;
};
