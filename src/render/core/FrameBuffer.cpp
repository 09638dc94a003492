/*
 * Builds offscreen render targets from colour textures and an optional depth-stencil renderbuffer,
 * and packs unit normals into two channels. The constructor and resize both go through create,
 * with resize feeding the current formats back in. The GL names belong to the context recorded in
 * ownerContext, and releaseGlObject lets them be given up while another context is current. bind
 * remembers the framebuffer it replaces and unbind puts it back.
 */
#include "internal/FrameBuffer.h"

#include "internal/Digest.h"
#include "internal/Gl.h"
#include "internal/Log.h"

#include <glm/geometric.hpp>

#include <cmath>
#include <stdexcept>

using fenrik::render::internal::GlObject;
using fenrik::render::internal::releaseGlObject;

namespace {

struct TextureFormat
{
    GLint internalFormat;
    GLenum pixelFormat;
    GLenum pixelType;
    GLint filter;
};

// The codes are GL enums used as keys: GL_UNSIGNED_BYTE and GL_FLOAT select four channels, the
// rest one or two. An unlisted code throws.
TextureFormat textureFormat(int code)
{
    switch (code) {
    case GL_UNSIGNED_BYTE:
        return {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, GL_LINEAR};
    case GL_FLOAT:
        return {GL_RGBA32F, GL_RGBA, GL_FLOAT, GL_NEAREST};
    case GL_RED:
        return {GL_R8, GL_RED, GL_UNSIGNED_BYTE, GL_LINEAR};
    case GL_R16F:
        return {GL_R16F, GL_RED, GL_FLOAT, GL_LINEAR};
    case GL_R32F:
        return {GL_R32F, GL_RED, GL_FLOAT, GL_NEAREST};
    case GL_RG16F:
        return {GL_RG16F, GL_RG, GL_FLOAT, GL_NEAREST};
    default:
        throw std::invalid_argument("unknown fbo texture format");
    }
}

// Zero counts as positive: with a sign of 0, the normal (0, 0, -1) would fold onto the centre,
// where (0, 0, 1) is stored.
float signNotZero(float v)
{
    return v >= 0.0f ? 1.0f : -1.0f;
}

} // namespace

FrameBuffer::FrameBuffer(unsigned int w, unsigned int h, bool withDepthStencil,
                         const std::vector<int> &formats)
{
    create(w, h, withDepthStencil, formats);
}

FrameBuffer::~FrameBuffer()
{
    deleteAttachments();
    releaseGlObject(ownerContext, GlObject::Framebuffer, framebuffer);
}

void FrameBuffer::deleteAttachments()
{
    for (const auto &attachment : attachments)
        releaseGlObject(ownerContext, GlObject::Texture, attachment.first);
    attachments.clear();
    releaseGlObject(ownerContext, GlObject::Renderbuffer, depthStencil);
    depthStencil = 0;
}

void FrameBuffer::create(unsigned int w, unsigned int h, bool withDepthStencil,
                         const std::vector<int> &formats)
{
    // Without a current context nothing changes, not even width and height, so resize can be
    // repeated later with the same size.
    if (creating || !fenrik::render::internal::glReady())
        return;
    // Validate first, so an unknown code leaves the target as it was.
    for (int format : formats)
        textureFormat(format);
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    creating = true;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    if (framebuffer != 0 && ownerContext != fenrik::render::internal::currentGlContext()) {
        // A framebuffer is not shared between contexts: start over in this one.
        deleteAttachments();
        releaseGlObject(ownerContext, GlObject::Framebuffer, framebuffer);
        framebuffer = 0;
    }
    // Must run before ownerContext is reassigned, since the old names are released against the
    // context that made them.
    deleteAttachments();
    creation = fenrik::render::internal::nextContentSerial();
    ownerContext = fenrik::render::internal::currentGlContext();
    if (framebuffer == 0)
        glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    std::vector<GLenum> drawBuffers;
    for (std::size_t i = 0; i < formats.size(); ++i) {
        const TextureFormat f = textureFormat(formats[i]);
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f.filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f.filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, f.internalFormat, width, height, 0, f.pixelFormat,
                     f.pixelType, nullptr);
        const GLenum point = GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i);
        glFramebufferTexture2D(GL_FRAMEBUFFER, point, GL_TEXTURE_2D, texture, 0);
        glBindTexture(GL_TEXTURE_2D, 0);
        attachments.emplace_back(texture, formats[i]);
        drawBuffers.push_back(point);
    }
    if (withDepthStencil) {
        glGenRenderbuffers(1, &depthStencil);
        glBindRenderbuffer(GL_RENDERBUFFER, depthStencil);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  depthStencil);
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        qCWarning(lcRender, "FBO Create Fail");
    // Draw buffers are state of the bound framebuffer, so this comes before the old binding
    // returns. An empty list turns colour output off.
    glDrawBuffers(static_cast<GLsizei>(drawBuffers.size()),
                  drawBuffers.empty() ? nullptr : drawBuffers.data());
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
    creating = false;
}

void FrameBuffer::resize(unsigned int w, unsigned int h)
{
    if (static_cast<int>(w) == width && static_cast<int>(h) == height)
        return;
    // The formats are copied first because create clears attachments.
    std::vector<int> formats;
    for (const auto &attachment : attachments)
        formats.push_back(attachment.second);
    create(w, h, depthStencil != 0, formats);
}

// One name is saved per object, so a second bind of the same object before unbind overwrites the
// one to return to. The viewport is left alone.
void FrameBuffer::bind(bool clear)
{
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    previousFramebuffer = static_cast<unsigned int>(bound);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    if (!clear)
        return;
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void FrameBuffer::unbind()
{
    glBindFramebuffer(GL_FRAMEBUFFER, previousFramebuffer);
}

// Scales the normal so its absolute components sum to 1, then folds the lower half over the
// corners of the square. (0.6, 0, -0.8) scales to about (0.429, 0, -0.571), folds to (1, 0.571)
// and is stored as (1, 0.786). The sum is a divisor, so a zero vector must not be passed.
glm::vec2 encodeOctahedral(const glm::vec3 &unitNormal)
{
    glm::vec3 n = unitNormal / (std::fabs(unitNormal.x) + std::fabs(unitNormal.y) +
                                std::fabs(unitNormal.z));
    glm::vec2 e(n.x, n.y);
    if (n.z < 0.0f)
        e = glm::vec2((1.0f - std::fabs(n.y)) * signNotZero(n.x),
                      (1.0f - std::fabs(n.x)) * signNotZero(n.y));
    return e * 0.5f + 0.5f;
}

// Gets z back from the sum of 1; a negative z marks the folded half, and repeating the fold undoes
// it. (1, 0.786) gives z of about -0.571, then x = 0.429 and y = 0, which normalizes to (0.6, 0,
// -0.8).
glm::vec3 decodeOctahedral(const glm::vec2 &stored)
{
    const glm::vec2 e = stored * 2.0f - 1.0f;
    glm::vec3 n(e.x, e.y, 1.0f - std::fabs(e.x) - std::fabs(e.y));
    if (n.z < 0.0f) {
        // Both old values are needed, since n.x is overwritten before n.y is computed.
        const float x = n.x, y = n.y;
        n.x = (1.0f - std::fabs(y)) * signNotZero(x);
        n.y = (1.0f - std::fabs(x)) * signNotZero(y);
    }
    return glm::normalize(n);
}
