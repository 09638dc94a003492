#pragma once

#include "Material.h"

#include <QImage>

#include <memory>
#include <string>
#include <vector>

class Texture;
namespace fenrik::render::internal {
class DashDistances;
}

// Flat colour with an optional texture, optional screen-space dashes, an
// alpha of its own and stock clipping. Translucent (alpha below 0.999 or a
// texture with transparency) draws blended without depth writes.
class MeshBasicMaterial : public Material
{
public:
    explicit MeshBasicMaterial(const glm::vec3 &c = glm::vec3(1.0f),
                               const std::string &texturePath = std::string());
    MeshBasicMaterial(const MeshBasicMaterial &other);
    ~MeshBasicMaterial() override;

    void setupVertexAttributes(Geometry *geometry) override;
    void buildProgram() override;
    void applyState(int state) override;
    void bind(Camera *camera) override;
    Material *clone() const override;

    // The texture, loaded at the first bind when a path was given.
    Texture *texture() const { return ownTexture.get(); }
    // Shows the picture (top row first) in place of the texture file: at
    // once when a texture of its size exists, else from the next bind on.
    void setPicture(const QImage &picture);
    // The picture last given to setPicture (null when none).
    const QImage &picture() const { return shownPicture; }

    Camera *lastCamera = nullptr;
    float lineWidth = 2.0f;
    bool dotted = false;
    float dashSize = 5.0f;
    float gapSize = 5.0f;
    float alpha = 1.0f;
    int role = 0;
    std::string texturePath;

private:
    std::unique_ptr<fenrik::render::internal::DashDistances> dashes;
    std::unique_ptr<Texture> ownTexture;
    bool textureTried = false;
    QImage shownPicture;
};

// The display-state table of the dash-capable materials: line width, dots
// and dash size per state (gap 5).
struct DashState
{
    float lineWidth;
    bool dotted;
    float dashSize;
};
DashState dashStateFor(int state);
