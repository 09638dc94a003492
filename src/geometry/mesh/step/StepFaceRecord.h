#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

// The triangles of one B-rep face (or of a skirt) in world millimetres, as
// the outer shell of a STEP solid works on them. A value; any thread.
struct StepFaceRecord
{
    std::vector<glm::vec3> positions;
    // One unit normal per point.
    std::vector<glm::vec3> normals;
    // Texture coordinates, one per point; zeros here.
    std::vector<glm::vec2> pairs;
    // Three point indices per triangle.
    std::vector<std::uint32_t> indices;
    // The face number of each point.
    std::vector<float> faceIds;
    // The normals are final: the record is no shell face and is not recomputed.
    bool normalsFixed = false;
    glm::vec3 centroid{0.0f};
    std::int32_t faceId = -1;
    // Places in the same list of the records sharing a point with this one,
    // each once, in order of discovery.
    std::vector<std::int32_t> neighbours;

    // Back to the empty record: no vectors, zero scalars, faceId -1.
    void reset() { *this = StepFaceRecord(); }

    std::size_t triangleCount() const { return indices.size() / 3; }
    // True when triangle t's three indices name points of the record.
    bool triangleValid(std::size_t t) const;

    // Unless normalsFixed: every point's normal is the normalised sum of the
    // unit normals of the triangles using it ((0, 0, 1) where none has an
    // area), pairs get a zero per point and faceIds faceId per point.
    void computeVertexNormals();

    // Highest and lowest z of the points; -FLT_MAX and FLT_MAX without any.
    float maxZ() const;
    float minZ() const;

    // In plan view: true when at least two of the points a quarter, half and
    // three quarters along a-b lie within r of the record (a point near the
    // segment or the sample, else a triangle centroid within 2r).
    bool liesAlongSegment(const glm::vec3 &a, const glm::vec3 &b, float r) const;

    // Appends the triangle a, b, c with its facing as the three normals;
    // pairs and faceIds are not touched.
    void appendTriangle(const glm::vec3 &a, const glm::vec3 &b, const glm::vec3 &c);
};
