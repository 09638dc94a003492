#pragma once

// The height-map generator of the 3D pocket job: the area slicer's generator interface over
// the toolpath library's height-map generator, the part hierarchy built from the scene's
// model meshes in the work frame. GUI thread (the scene is read).

#include <slicer/HeightMapPathGenerator.h>

#include <memory>

namespace fbvh {
class FBVH;
}

namespace workarea {

class Pocket3DHeightMap final : public slicer::HeightMapPathGenerator
{
public:
    Pocket3DHeightMap();
    ~Pocket3DHeightMap() override;

    void setSettings(const slicer::HeightMapSettings &settings) override;
    void setPartMesh(Scene *scene, const std::vector<Mesh *> &modelMeshes) override;
    void buildToolHeightMap(const slicer::ToolShape &tool) override;
    void emitLayerPaths(const std::vector<toolpath::PathMove> &passes, bool finishing,
                        bool flatRegion, std::int32_t mode) override;
    std::vector<toolpath::PassPoint> passList() const override;

private:
    std::unique_ptr<fbvh::FBVH> generator;
};

} // namespace workarea
