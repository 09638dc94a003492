#pragma once

// The picture trace's scene side: line meshes of a traced grey band over an image mesh, as a
// preview while the trace dialog is open and as final outlines on OK. The tracing itself runs
// in traceBandLines (any thread); these functions read the picture and make the meshes on the
// GUI thread.

#include <import/trace/BandTrace.h>

#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>

class ImageEditState;
class Job;
class Mesh;
class Scene;

// Display name of the trace meshes, followed by the image mesh's id.
inline constexpr const char *kTraceMeshNamePrefix = "image contour_";

// The picture an image mesh shows, top row first; null for a null mesh or one without a
// textured basic material. GUI thread (the texture is read back).
QImage tracePictureOf(Mesh *image);

// One line mesh of all outlines, in the colour, floating 0.1 mm above the picture, left out of
// picking, under the scene's current coordinate node (top level without one) and placed where
// the image mesh is. Its id becomes the state's only trace mesh name; no outlines make no mesh
// and leave the state's list empty. Answers the state's list.
QStringList addTracePreviewMeshes(ImageEditState &state, Scene &scene, Mesh &image,
                                  const BandTraceLines &lines, const QColor &colour);
// One pickable line mesh per outline in the scene's contour colour, under the scene's contour
// group (the current coordinate node, or top level, without one), placed where the image mesh
// is; the ids become the state's trace mesh names. Progress goes to the signal hub: the range
// is the outline count, the value starts at 1 and grows by one per outline. Answers the
// state's list.
QStringList addTraceMeshes(ImageEditState &state, Scene &scene, Mesh &image,
                           const BandTraceLines &lines);

// The grey band [cutOff, threshold] of the image mesh traced in one call into preview meshes
// (the flag is not used) or final meshes (the colour is not used). An empty list, the state
// left alone, for a null mesh or scene, a mesh without a readable picture or settings out of
// range. GUI thread; the caller removes the meshes of an earlier trace first.
QStringList traceImageMeshPreview(ImageEditState &state, Scene *scene, Mesh *image, double cutOff,
                                  double threshold, const QColor &colour, bool flag,
                                  double smoothness, double optimize);
QStringList traceImageMeshes(ImageEditState &state, Scene *scene, Mesh *image, double cutOff,
                             double threshold, const QColor &colour, double smoothness,
                             double optimize);

// The same trace as a job: the picture is read now, traced on the job's thread with its
// progress and cancel, and the meshes made when it ends, if the image mesh (found again by
// id) is still in the scene. done gets the state's list, or an empty list and an English
// reason (empty when cancelled or the picture is gone). False, nothing started, for a null
// mesh, a mesh without a readable picture or while the job runs other work. The state and
// the scene must outlive the job. GUI thread.
bool startImageTrace(Job &job, ImageEditState &state, Scene &scene, Mesh *image,
                     const BandTraceSettings &settings, bool preview, const QColor &colour,
                     std::function<void(const QStringList &, const QString &)> done);
