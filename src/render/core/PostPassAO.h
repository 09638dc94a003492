#pragma once

#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class Camera;
class FrameBuffer;
class ShaderProgram;

// Screen-space ambient occlusion: occlusion from the G-buffer at half
// resolution, a depth- and normal-aware separable blur, and the composite of
// the colour target with the upsampled occlusion into the framebuffer bound
// at draw(). Inputs are named in inputTextures: "rt_map" (colour), "gDepth"
// and "gNormal" (G-buffer attachments). GUI thread, context current.
class PostPassAO
{
public:
    PostPassAO();
    virtual ~PostPassAO();
    PostPassAO(const PostPassAO &) = delete;
    PostPassAO &operator=(const PostPassAO &) = delete;

    // width, height: pixel size of the framebuffer drawn into. inputs: a digest of what the
    // G-buffer holds (0: unknown). With the same inputs, view, size and settings as the last
    // draw, the occlusion that draw left is composited again instead of computed anew.
    virtual void draw(Camera *camera, int width, int height, std::uint64_t inputs = 0);

    std::vector<glm::vec3> samples;
    int enabled = 1;
    std::string name;
    std::unique_ptr<ShaderProgram> ssaoProgram;
    std::unique_ptr<ShaderProgram> blurProgram;
    std::unique_ptr<ShaderProgram> compositeProgram;
    // name -> (GL texture name, GL target)
    std::map<std::string, std::pair<unsigned int, unsigned int>> inputTextures;
    std::unique_ptr<FrameBuffer> aoTarget;
    std::unique_ptr<FrameBuffer> blurTarget;
    float aoPower = 1.0f;
    float radiusPixels = 24.0f;
    float biasRatio = 0.01f;
    float aoStrength = 0.65f;
    // 0 composite, 1 occlusion only, 2 coverage, 3 depth, 4 normal.
    int debugView = 0;
    // Draws that composited the occlusion of the draw before (for checks).
    int reusedOcclusion = 0;

private:
    void drawTriangle();
    // The occlusion at half resolution and its two blurs, into aoTarget.
    void occlusion(const glm::mat4 &projection, unsigned int depthMap, unsigned int normalMap,
                   int hw, int hh, const glm::vec2 &full, const glm::vec2 &texel);

    unsigned int triangleArray = 0;
    unsigned int triangleBuffer = 0;
    std::uint64_t ownerContext = 0;
    // The digest the occlusion in aoTarget was computed for (0: none that can be reused).
    std::uint64_t occlusionKey = 0;
};
