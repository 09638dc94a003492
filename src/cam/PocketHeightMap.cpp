#include "PocketHeightMap.h"

#include "PocketModels.h"

#include <toolpath/heightmap/FBVH.h>

#include <compute/bvh/Bvh.h>

#include <glm/vec4.hpp>

#include <cmath>

namespace cam {

namespace {

class FbvhPocketHeightMap final : public PocketHeightMap
{
public:
    FbvhPocketHeightMap() : generator(std::make_unique<fbvh::FBVH>()) {}

    void setSettings(const HeightMapSettings &s) override
    {
        fbvh::FBVH &g = *generator;
        g.safeHeight = static_cast<float>(s.safeHeight);
        g.stepDown = static_cast<float>(s.stepDown);
        if (s.stepOverPercent > 0.0f && s.toolDiameter > 0.0)
            g.stepOver = static_cast<float>(s.toolDiameter * s.stepOverPercent / 100.0);
        g.boundaryOffset = static_cast<float>(s.boundaryOffset);
        g.rampEnabled = s.useRamping;
        g.rampLength = static_cast<float>(s.rampDistance);
        g.rampAngle = static_cast<float>(s.rampAngle);
        g.stepRampAngle = static_cast<float>(s.rampEntryAngle);
        g.rampHeight = static_cast<float>(s.rampHeight);
        g.topZ = static_cast<float>(s.topHeight);
        g.bottomZ = static_cast<float>(s.floorHeight);
        g.zTolerance = static_cast<float>(s.heightTolerance);
        g.toolDiameter = static_cast<float>(s.toolDiameter);
    }

    void setPart(const PocketScene &scene, const std::vector<std::size_t> &models) override
    {
        // Let go of the old part first: its device objects are freed before the new ones exist.
        generator->releaseBvh();
        if (models.empty() || !scene.hasNode)
            return;
        std::vector<float> vertices;
        std::vector<std::uint32_t> indices;
        for (std::size_t i : models) {
            const PocketMesh *mesh = scene.at(i);
            // Triangle geometries only: line meshes (toolpaths, outlines) have no faces to hit.
            if (!mesh || !mesh->data || !mesh->triangles)
                continue;
            const MeshData &g = *mesh->data;
            const std::size_t count = g.indices.empty() ? g.positions.size() : g.indices.size();
            const glm::mat4 m = scene.toWork * mesh->worldMatrix;
            const std::size_t corners = count / 3 * 3;
            vertices.reserve(vertices.size() + corners * 3);
            for (std::size_t k = 0; k < corners; ++k) {
                // An index past the positions throws, as the scene's own walk does.
                const glm::vec3 &v = g.indices.empty() ? g.positions[k] : g.positions.at(g.indices[k]);
                // As a point: w = 1 and no perspective division.
                const glm::vec4 p = m * glm::vec4(v, 1.0f);
                vertices.insert(vertices.end(), {p.x, p.y, p.z});
                indices.push_back(static_cast<std::uint32_t>(indices.size()));
            }
        }
        generator->setPartBvh(fbvh::makeDropHierarchy(vertices, indices));
    }

    void buildToolHeightMap(const ToolShape &tool) override
    {
        const auto width = static_cast<float>(tool.diameter);
        float taperHeight = static_cast<float>(tool.length);
        if (tool.shapeCode == fbvh::TaperedBallEnd) {
            // The taper runs from the ball to the full radius at the tool's half angle.
            const double half = tool.angle * 3.14159265358979 / 180.0;
            const double run = tool.diameter / 2.0 - tool.baseRadius;
            taperHeight = half > 0.0 && run > 0.0 ? float(run / std::tan(half)) : 0.0f;
        }
        generator->buildKnifeMap(width, width, static_cast<float>(tool.angle),
                                 static_cast<float>(tool.axialAllowance), tool.shapeCode,
                                 static_cast<float>(tool.baseRadius), taperHeight);
    }

    void emitLayerPaths(const std::vector<toolpath::PathMove> &passes, bool finishing,
                        bool flatRegion) override
    {
        // A finishing pass follows the surface once; roughing steps down from the top.
        generator->emitLayerPaths(passes, finishing, flatRegion);
    }

    std::vector<toolpath::PassPoint> passList() const override { return generator->passList(); }

    void setStopCheck(std::function<void()> check) override
    {
        generator->checkStop = std::move(check);
    }

private:
    std::unique_ptr<fbvh::FBVH> generator;
};

} // namespace

std::unique_ptr<PocketHeightMap> makePocketHeightMap()
{
    return std::make_unique<FbvhPocketHeightMap>();
}

} // namespace cam
