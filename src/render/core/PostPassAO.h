#pragma once

#include <cstdint>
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

    // width, height: pixel size of the framebuffer drawn into.
    virtual void draw(Camera *camera, int width, int height);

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

private:
    void drawTriangle();

    unsigned int triangleArray = 0;
    unsigned int triangleBuffer = 0;
    std::uint64_t ownerContext = 0;
};
