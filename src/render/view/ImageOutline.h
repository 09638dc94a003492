#pragma once

// The Bézier-fitted outline of a picture's grey band: each region's contour simplified and
// fitted with cubic pieces, drawn dashed as a line mesh on the picture.

#include <glm/vec3.hpp>

#include <QColor>
#include <QImage>

#include <vector>

class ImageEditState;
class Mesh;
class Scene;

// Display name of an image mesh's outline mesh, its child.
inline constexpr const char *kImageOutlineName = "image outline";

// The dashed outline of the band [lower, upper] (grey levels, inclusive) of a picture, top row
// first, as segment pairs in model millimetres at height z (0.1 mm per pixel about the
// picture's centre, y up, through pixel centres). Every region and hole is outlined; its
// contour is simplified within 1.2 pixels and fitted within one pixel, and every second
// sample-to-sample step is left out. Empty for a null picture, bounds out of 0..255 or a
// picture above kMaxTracePixels. Any thread.
std::vector<glm::vec3> imageOutlineSegments(const QImage &picture, double lower, double upper,
                                            float z);

// The image mesh's outline mesh: its child of that name, or null.
Mesh *imageOutlineMesh(Mesh *image);
// Deletes the image mesh's outline mesh when it has one.
void removeImageOutline(Mesh *image);

// Builds the outline of the image mesh's band, or replaces the geometry of its outline mesh
// (colour kept). A new outline is an unpickable line mesh in the colour, a child of the image
// mesh 0.1 mm above the picture. An outline with no segments leaves an existing one as it was.
// Nothing for a null mesh or one without a readable picture. The state and the scene are not
// used. GUI thread.
void buildImageOutlineMesh(ImageEditState *state, Scene *scene, Mesh *image, double lower,
                           double upper, const QColor &colour);

// The Canny edges of the picture the image mesh shows (cannyEdgeContours) as a new line mesh
// of one segment per pair of neighbouring contour points, in the colour (0.9, 0.2, 0.6), in
// the picture's plane through pixel centres at 0.1 mm per pixel, placed where the image mesh
// is. Null for a null mesh, a mesh without a readable picture or a picture without edges. The
// caller owns the mesh; it is in no scene. GUI thread.
Mesh *buildEdgeContourMesh(Mesh *image, double lowThreshold, double highThreshold);
