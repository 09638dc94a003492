/*
 * Picks the preview's OpenGL surface format once and then hands out the same answer. A
 * core-profile format is tried by building a throwaway context that shares with the global one,
 * and the program's default format is taken when the trial fails. The trial reaches chooseFormat
 * as a callback, so the choice itself needs no OpenGL. The answer sits in a static, so a default
 * format set after the first call no longer changes it.
 */
#include "internal/GCodeGLFormat.h"

#include "internal/Log.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>

#include <memory>

namespace gcodepreview {

QSurfaceFormat wantedFormat()
{
    // Start from the program's format so its options (deprecated entry points) stay the same.
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(kMajorVersion, kMinorVersion);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setDepthBufferSize(kDepthBits);
    format.setStencilBufferSize(kStencilBits);
    format.setSamples(kSamples);
    return format;
}

bool canCreateContext(const QSurfaceFormat &format)
{
    // A context of the program's format stands for the window's, when no global one exists.
    std::unique_ptr<QOpenGLContext> ownShare;
    QOpenGLContext *share = QOpenGLContext::globalShareContext();
    if (!share) {
        ownShare = std::make_unique<QOpenGLContext>();
        ownShare->setFormat(QSurfaceFormat::defaultFormat());
        if (!ownShare->create())
            return false;
        share = ownShare.get();
    }
    // Declared after ownShare, so it is destroyed before the context it shares with.
    QOpenGLContext context;
    context.setFormat(format);
    context.setShareContext(share);
    context.setScreen(share->screen());
    // Qt can create a context and silently drop the sharing, so the share pointer is compared too.
    if (!context.create() || !context.isValid() || context.shareContext() != share)
        return false;
    const QSurfaceFormat made = context.format();
    // A driver may return a lower version than asked for and still report success; a higher one
    // passes.
    if (made.version() < format.version())
        return false;
    if (format.profile() == QSurfaceFormat::CoreProfile &&
        made.profile() != QSurfaceFormat::CoreProfile)
        return false;
    // Some drivers hand out a context they then cannot make current.
    QOffscreenSurface surface(context.screen());
    // makeCurrent needs a surface that matches the context, so it gets the format really made, not
    // the one requested.
    surface.setFormat(made);
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return false;
    context.doneCurrent();
    return true;
}

QSurfaceFormat chooseFormat(const QSurfaceFormat &wanted, const QSurfaceFormat &fallback,
                            const std::function<bool(const QSurfaceFormat &)> &canCreate)
{
    // An empty function counts as a refusal; calling it would throw.
    if (canCreate && canCreate(wanted))
        return wanted;
    return fallback;
}

QSurfaceFormat previewFormat()
{
    static const QSurfaceFormat chosen = [] {
        const QSurfaceFormat wanted = wantedFormat();
        const QSurfaceFormat format =
            chooseFormat(wanted, QSurfaceFormat::defaultFormat(), canCreateContext);
        if (format == wanted)
            qCInfo(lcControl) << "G-code preview surface:" << format;
        else
            qCWarning(lcControl) << "G-code preview cannot make" << wanted
                                 << "- using the program's format" << format;
        return format;
    }();
    return chosen;
}

} // namespace gcodepreview
