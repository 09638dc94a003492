#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <utility>
#include <vector>

// An offscreen render target: one GL framebuffer with 2D colour textures made
// from format codes (GL enum values: GL_UNSIGNED_BYTE RGBA8, GL_FLOAT RGBA32F,
// GL_RED R8, GL_R16F, GL_R32F, GL_RG16F) and an optional depth-stencil buffer.
// Deletes its GL objects when destroyed. GUI thread, context current.
//
// G-buffer convention: attachment 0 (GL_R32F) holds view-space z, 0 where no
// geometry is; attachment 1 (GL_RG16F) the octahedrally encoded view-space
// normal turned towards the camera.
class FrameBuffer
{
public:
    FrameBuffer(unsigned int w, unsigned int h, bool withDepthStencil,
                const std::vector<int> &formats);
    ~FrameBuffer();
    FrameBuffer(const FrameBuffer &) = delete;
    FrameBuffer &operator=(const FrameBuffer &) = delete;

    // (Re)builds the attachments; keeps the framebuffer name. Throws
    // std::invalid_argument "unknown fbo texture format" for an unknown code.
    void create(unsigned int w, unsigned int h, bool withDepthStencil,
                const std::vector<int> &formats);
    // Re-creates the attachments only when the size changes.
    void resize(unsigned int w, unsigned int h);
    // Binds this target (remembering the previous binding) and clears colour
    // to (0, 0, 0, 0) and depth, unless clear is false: what it holds is drawn on.
    void bind(bool clear = true);
    void unbind();

    unsigned int framebuffer = 0;
    unsigned int previousFramebuffer = 0;
    int width = 0;
    int height = 0;
    // (texture name, format code), attachment i at GL_COLOR_ATTACHMENT0 + i.
    std::vector<std::pair<unsigned int, int>> attachments;
    unsigned int depthStencil = 0;
    bool creating = false;
    // Which create() made the attachments: a number no other target's had (their contents
    // start undefined with each).
    std::uint64_t creation = 0;

private:
    void deleteAttachments();

    std::uint64_t ownerContext = 0;
};

// The G-buffer's normal encoding and its inverse.
glm::vec2 encodeOctahedral(const glm::vec3 &unitNormal);
glm::vec3 decodeOctahedral(const glm::vec2 &stored);
