#pragma once

#include "../ViewServices.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Full-screen programs that show an externally rendered depth image (and its
// colour image) over the 3D view: grey depth shading, an eye-dome-lighting
// composite and a sharpening resample, with the quad they are drawn on.
// The application builds it once with its context current; its GL objects
// are deleted with it. GUI thread.
class DepthCompositePass : public VoxelLayer
{
public:
    DepthCompositePass();
    ~DepthCompositePass() override;
    DepthCompositePass(const DepthCompositePass &) = delete;
    DepthCompositePass &operator=(const DepthCompositePass &) = delete;

    // Compiles the three programs and builds the two vertex arrays over the
    // same four buffers. False when a program does not build.
    bool buildPrograms();
    // A GL_R32F depth texture of the viewport's size, replacing the old one;
    // false (no texture) for sizes below 1 or beyond the GL texture limit.
    bool createDepthTexture(int w, int h);

    void initVoxelPreview() override { buildPrograms(); }
    void resizeVoxelPreview(int w, int h) override { createDepthTexture(w, h); }

    struct Attribute
    {
        std::string name;
        unsigned int buffer = 0;
        int components = 0;
    };

    std::vector<glm::vec3> positions;
    std::vector<glm::vec2> uvs;
    std::vector<glm::vec3> normals;
    std::vector<std::uint32_t> indices;
    unsigned int depthTexture = 0;
    unsigned int colorTexture = 0;
    int width = 0;
    int height = 0;
    unsigned int depthShadingArray = 0;
    unsigned int depthShadingProgram = 0;
    unsigned int compositeProgram = 0;
    unsigned int sharpenProgram = 0;
    unsigned int compositeArray = 0;
    std::vector<Attribute> attributes;
    glm::vec3 tint{77.0f / 255.0f, 170.0f / 255.0f, 201.0f / 255.0f};
    bool sharpenEnabled = true;
    float sharpness = 0.2f;
    float overlayAlpha = 1.0f;

private:
    void release();
    unsigned int vertexArrayFor(unsigned int program);

    std::uint64_t context = 0;
};
