/*
 * Tracks GL contexts by serial number so that objects are deleted in the context that owns them.
 * currentGlContext registers a context on first sight; releaseGlObject deletes at once if the
 * owner is current and otherwise queues the name in the owner's entry. flushGlDeletions empties
 * the queue of the current context, so it has to run with the owner current. The surface format
 * requested here is OpenGL 3.3 core.
 */
#include "internal/GlContext.h"

#include "internal/Gl.h"

#include <QOpenGLContext>

#include <map>
#include <vector>

namespace fenrik::render::internal {

namespace {

struct PendingDeletion
{
    GlObject kind;
    GLuint name;
};

struct ContextEntry
{
    std::uint64_t serial = 0;
    std::vector<PendingDeletion> pending;
};

// Contexts seen by the wrappers, by address while they live. GUI thread
// only, like every GL call of the view.
std::map<const QOpenGLContext *, ContextEntry> &liveContexts()
{
    static std::map<const QOpenGLContext *, ContextEntry> contexts;
    return contexts;
}

// Null means that no live context has this serial. Map nodes don't move, so the pointer stays
// valid until the context is destroyed.
ContextEntry *entryBySerial(std::uint64_t serial)
{
    for (auto &[context, entry] : liveContexts()) {
        if (entry.serial == serial)
            return &entry;
    }
    return nullptr;
}

GLADapiproc loadGlFunction(const char *name)
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<GLADapiproc>(context->getProcAddress(name)) : nullptr;
}

void deleteNow(GlObject kind, GLuint name)
{
    switch (kind) {
    case GlObject::Buffer:
        glDeleteBuffers(1, &name);
        break;
    case GlObject::VertexArray:
        glDeleteVertexArrays(1, &name);
        break;
    case GlObject::Texture:
        glDeleteTextures(1, &name);
        break;
    case GlObject::Framebuffer:
        glDeleteFramebuffers(1, &name);
        break;
    case GlObject::Renderbuffer:
        glDeleteRenderbuffers(1, &name);
        break;
    case GlObject::Program:
        glDeleteProgram(name);
        break;
    }
}

} // namespace

bool glReady()
{
    if (!QOpenGLContext::currentContext())
        return false;
    // The entry points are the same for every context of the driver; load once.
    static bool loaded = false;
    // A failed load leaves the flag false, so the next call tries again.
    if (!loaded)
        loaded = gladLoadGL(loadGlFunction) != 0;
    return loaded;
}

std::uint64_t currentGlContext()
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    if (!context)
        return 0;
    auto &contexts = liveContexts();
    auto found = contexts.find(context);
    if (found != contexts.end())
        return found->second.serial;
    // Serials start at 1, as 0 stands for no context. A new context at a reused address gets a
    // fresh serial, so names recorded for the old one don't match it.
    static std::uint64_t nextSerial = 1;
    ContextEntry entry;
    entry.serial = nextSerial++;
    // Objects of a context die with it; forget them and the address.
    QObject::connect(context, &QOpenGLContext::aboutToBeDestroyed, context,
                     [context] { liveContexts().erase(context); });
    return contexts.emplace(context, std::move(entry)).first->second.serial;
}

void releaseGlObject(std::uint64_t context, GlObject kind, GLuint name)
{
    if (name == 0 || context == 0)
        return;
    if (context == currentGlContext() && glReady()) {
        deleteNow(kind, name);
        return;
    }
    // When the owner has been destroyed there is no entry left, and the name is dropped.
    if (ContextEntry *entry = entryBySerial(context))
        entry->pending.push_back({kind, name});
}

} // namespace fenrik::render::internal

QSurfaceFormat renderSurfaceFormat()
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    // Without this option Qt asks for a forward-compatible context, where deprecated features are
    // removed.
    format.setOption(QSurfaceFormat::DeprecatedFunctions);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    return format;
}

bool loadGlFunctions()
{
    return fenrik::render::internal::glReady();
}

void flushGlDeletions()
{
    using namespace fenrik::render::internal;
    const std::uint64_t serial = currentGlContext();
    if (serial == 0 || !glReady())
        return;
    ContextEntry *entry = entryBySerial(serial);
    if (!entry)
        return;
    std::vector<PendingDeletion> pending;
    // The list is taken out before deleting, so a second flush doesn't delete the same names
    // again.
    pending.swap(entry->pending);
    for (const PendingDeletion &deletion : pending)
        deleteNow(deletion.kind, deletion.name);
}
