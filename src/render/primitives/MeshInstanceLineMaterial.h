#pragma once

#include "MeshBasicLineMaterial.h"

#include <glm/mat4x4.hpp>

#include <cstdint>
#include <memory>
#include <vector>

// One segment of a wide-line draw (32 bytes): model-space ends and the
// cumulative screen distance in pixels at each end. The vertex buffer holds
// each four times, one per corner of the segment's quad.
struct InstanceSegment
{
    glm::vec3 start;
    glm::vec3 end;
    float startDistance;
    float endDistance;
};

// Line lists drawn as anti-aliased strokes of constant pixel width with round
// caps and screen-space dashes: one quad per segment, all of a list in one draw. The mesh draw
// calls drawInstanced for line geometries with this material. The GL objects
// are made at the first draw and deleted with the material.
class MeshInstanceLineMaterial : public MeshBasicLineMaterial
{
public:
    explicit MeshInstanceLineMaterial(const glm::vec3 &c = glm::vec3(1.0f),
                                      const std::string &texturePath = std::string());
    MeshInstanceLineMaterial(const MeshInstanceLineMaterial &other);
    ~MeshInstanceLineMaterial() override;

    void buildProgram() override;
    Material *clone() const override;

    // False, touching no GL state, without a program, geometry or camera or
    // for a geometry that is not a line list. Restores the GL state it changes.
    bool drawInstanced(Geometry *geometry, Camera *camera, const glm::mat4 &model);
    // Rebuilds the segment records of a geometry for the camera (CPU only;
    // segments with bad indices or unprojectable ends are skipped). The distances along the
    // line, in pixels, are kept for a dashed line only; a solid line's are zero.
    void rebuildInstances(const Geometry &geometry, const Camera &camera,
                          const glm::mat4 &model);
    // A digest of all a drawInstanced now would put into the target: the records, the matrices,
    // the stroke and the GL state it inherits. 0 when that cannot be told (a texture's pixels).
    std::uint64_t strokeDigest(const Geometry &geometry, const Camera &camera,
                               const glm::mat4 &model);

    std::vector<InstanceSegment> instances;
    unsigned int vertexArray = 0;
    unsigned int indexBuffer = 0;
    unsigned int instanceBuffer = 0;
    std::uint64_t uploadedBytes = 0;

private:
    void releaseGl();

    // Shared by every solid untextured line; shaderProgram draws the others.
    std::unique_ptr<ShaderProgram> m_solidProgram;
    std::uint64_t ownerContext = 0;
    // What the instance buffer holds, by count and digest: records that did not change (a
    // view that does not move, a solid line however it moves) are drawn again as they are.
    std::size_t m_uploadedCount = 0;
    std::uint64_t m_uploadedDigest = 0;
    // How many segments the index buffer covers (its pattern does not depend on the segments).
    std::size_t m_indexedSegments = 0;
};
