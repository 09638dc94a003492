#pragma once

// The laser image as a headless operation: the pictures of the chosen image objects in, one
// engraving plate per object out (its picture at one pixel per line interval on a plane, which
// the raster writer burns line by line). The pictures are copied out of the image objects on
// the GUI thread; the job turns, resamples, dithers and times them.

#include "OperationResult.h"

#include <toolpath/fitting/PathGenParams.h>
#include <toolpath/laser/LaserEngravingSettings.h>

#include <QColor>
#include <QImage>

#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class JobContext;

namespace cam {

// Result codes of an image run (the work area's generation codes).
enum LaserImageCode : std::int32_t
{
    kLaserImageDone = 0,
    // An image object gives no picture: none in its texture, or one that does not reach one
    // pixel at the line interval. The objects after it are not handled.
    kLaserImageNoPicture = -1,
    kLaserImageInvalid = -6, // a line interval that is not finite and above zero
};

// One image object: its picture (top row first), the X and Y extent of its world box (mm), the
// centre of its geometry in its parent's frame and its turn about Z (degrees, counter-clockwise
// seen from +Z).
struct LaserImageSource
{
    QImage picture;
    float width = 0.0f;
    float height = 0.0f;
    glm::vec3 centre{0.0f};
    float angleDegrees = 0.0f;
};

struct LaserImageInput
{
    toolpath::ImageEngravingSettings settings;
    std::vector<LaserImageSource> sources;
};

// What one image object engraves: the picture in RGBA8888, top row first, one pixel per line
// interval; the plane's corners, the second one the top-left where pixel column 0 of line 0
// lies; the record the raster writer takes it with; and the estimate in seconds.
struct LaserImagePlan
{
    QImage picture;
    std::array<glm::vec3, 4> plane{};
    toolpath::PathGenParams params;
    double seconds = 0.0;
};

struct LaserImageResult
{
    std::int32_t code = kLaserImageDone;
    // The plans of the objects handled, also those before a failing object.
    std::vector<LaserImagePlan> plans;
};

// The picture turned by angleDegrees counter-clockwise as the scene shows it (y up), on a picture
// of the turned extent whose uncovered corners take background; same format as the picture.
// Null for a null picture.
QImage rotateLaserImage(const QImage &picture, float angleDegrees, const QColor &background);

// The engraving picture of one object: turned (white background when forward, black otherwise),
// resampled to one pixel per line interval over width x height, dithered when branches is set,
// inverted when forward is clear. Null when there is no picture or it resamples to no pixel.
// With a job, Stop is read between the steps and down the dithering's lines (JobCancelled), and
// the steps report their progress.
QImage laserEngravingPicture(const LaserImageSource &source,
                             const toolpath::ImageEngravingSettings &settings,
                             JobContext *job = nullptr);

// Every source in order. Any thread: Stop is read before each object and inside its picture
// and its timing (JobCancelled); progress runs over the objects.
LaserImageResult runLaserImages(const std::vector<LaserImageSource> &sources,
                                const toolpath::ImageEngravingSettings &settings,
                                JobContext &context);

// The run as an operation: a plate per object in order (layer 0), the request of each in
// passParams, the last object's estimate as processingTime; the code a LaserImageCode, and on
// a failure no plate. Any thread; the input is the caller's.
OperationResult generateLaserImage(const LaserImageInput &input, JobContext &job);

// The picture as the raster writer reads a plate: RGBA rows, the bottom row first (as the
// preview's texture holds it; the writer reads it mirrored). Null for a null picture.
std::shared_ptr<const gcode::ExportImage> rasterImageOf(const QImage &picture);

} // namespace cam
