/*
 * Draws or replaces an image mesh's outline as an undoable step. The first redo binds the command
 * to the first selected mesh, and later calls keep that mesh whatever is selected. Redo saves the
 * outline's state before building, and undo either removes the new outline or puts the saved
 * geometry back.
 */
#include "internal/ImageTraceCommand.h"

#include "ImageOutline.h"

#include "../primitives/Geometry.h"
#include "../primitives/Mesh.h"
#include "../scene/Scene.h"

namespace {

constexpr const char *kCommandName = "traceimage";

} // namespace

ImageTraceCommand::ImageTraceCommand(Scene *s, ImageEditState *st, int low, int high,
                                     const QColor &c)
    : scene(s), state(st), cutOff(low), threshold(high), colour(c)
{
    name = kCommandName;
}

ImageTraceCommand::~ImageTraceCommand() = default;

void ImageTraceCommand::redo()
{
    if (!image) {
        if (!scene || scene->selection.empty() || !scene->selection.front())
            return;
        image = MeshRef(scene->selection.front());
    }
    Mesh *outline = imageOutlineMesh(image.get());
    hadOutline = outline != nullptr;
    // A clone is needed because the build replaces this geometry. Undo gives the clone away, so
    // each redo takes a new one.
    previousGeometry.reset(outline && outline->geometry ? outline->geometry->clone() : nullptr);
    image->updateBoundingBox();
    buildImageOutlineMesh(state, scene, image.get(), cutOff, threshold, colour);
}

void ImageTraceCommand::undo()
{
    if (!image)
        return;
    Mesh *outline = imageOutlineMesh(image.get());
    if (!hadOutline)
        removeImageOutline(image.get());
    else if (outline && previousGeometry)
        outline->setGeometry(previousGeometry.release());
}
