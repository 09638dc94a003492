#pragma once

#include <QSurfaceFormat>

#include <functional>

// The surface format of the G-code preview: OpenGL 4.1 core with a 24-bit depth and 8-bit
// stencil buffer and 4 samples, kept only where the machine can make such a context.
namespace gcodepreview {

inline constexpr int kMajorVersion = 4;
inline constexpr int kMinorVersion = 1;
inline constexpr int kDepthBits = 24;
inline constexpr int kStencilBits = 8;
inline constexpr int kSamples = 4;

// The format the preview asks for.
QSurfaceFormat wantedFormat();

// True when a context of the format can be made here, sharing with the program's contexts
// (the window composes the preview's picture in one of those), of at least the version and
// profile asked for.
bool canCreateContext(const QSurfaceFormat &format);

// wanted when canCreate accepts it, else fallback: a preview without its format still draws.
QSurfaceFormat chooseFormat(const QSurfaceFormat &wanted, const QSurfaceFormat &fallback,
                            const std::function<bool(const QSurfaceFormat &)> &canCreate);

// wantedFormat() if this machine makes it, else the program's default format; the machine is
// asked once per process.
QSurfaceFormat previewFormat();

} // namespace gcodepreview
