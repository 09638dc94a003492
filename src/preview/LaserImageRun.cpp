/*
 * Turns placed pictures into rasters ready to engrave. For each source the picture is turned,
 * resampled to the line interval, optionally dithered and inverted, then given its plane,
 * parameters and time estimate. The run checks for cancellation between pictures and stops at the
 * first one that yields nothing, keeping the plans already made. It touches no mesh or scene, so
 * it can run on a job thread.
 */
#include "LaserImageRun.h"

#include <platform/Job.h>
#include <render/scene/ImageAttributes.h>
#include <render/scene/LaserRaster.h>
#include <toolpath/laser/LaserPathGenerator.h>

#include <QPainter>
#include <QTransform>

#include <cmath>

namespace toolpath {

QImage rotateLaserImage(const QImage &picture, float angleDegrees, const QColor &background)
{
    if (picture.isNull())
        return {};
    // The picture's rows run down while the scene's y runs up: a turn the scene shows
    // counter-clockwise is a clockwise one in picture coordinates.
    QTransform turn;
    turn.rotate(-static_cast<qreal>(angleDegrees));
    // The turned picture grows to hold its corners: 200 x 100 turned by 90 degrees becomes 100 x
    // 200. Other angles leave uncovered triangles, which drawing over the filled picture gives the
    // background colour.
    const QImage turned = picture.transformed(turn, Qt::FastTransformation);
    QImage out(turned.size(), picture.format());
    if (out.isNull())
        return {};
    out.fill(background);
    QPainter painter(&out);
    painter.drawImage(0, 0, turned);
    painter.end();
    return out;
}

QImage laserEngravingPicture(const LaserImageSource &source, const ImageEngravingSettings &s)
{
    // The corners added by the turn go through invertImage with the rest when forward is false, so
    // their fill depends on it.
    const QColor background = s.forward ? QColor(255, 255, 255, 255) : QColor(0, 0, 0, 255);
    QImage picture = rotateLaserImage(source.picture, source.angleDegrees, background);
    if (picture.isNull())
        return {};
    // The turn comes first because width and height are the extents of the box around the already
    // turned mesh.
    if (!scaleImageToPitch(picture, s.lineInterval, source.width, source.height))
        return {};
    if (s.branches)
        ditherImage(picture);
    if (!s.forward)
        invertImage(picture);
    return picture.convertToFormat(QImage::Format_RGBA8888);
}

LaserImageResult runLaserImages(const std::vector<LaserImageSource> &sources,
                                const ImageEngravingSettings &settings, JobContext &context)
{
    LaserImageResult result;
    if (!std::isfinite(settings.lineInterval) || settings.lineInterval <= 0.0f) {
        // Zero would resample to an unbounded picture.
        result.code = kLaserImageInvalid;
        return result;
    }
    for (std::size_t i = 0; i < sources.size(); ++i) {
        context.throwIfCancelled();
        const LaserImageSource &source = sources[i];
        LaserImagePlan plan;
        plan.picture = laserEngravingPicture(source, settings);
        if (plan.picture.isNull()) {
            result.code = kLaserImageNoPicture;
            return result;
        }
        plan.plane = LaserPathGenerator::imagePlane(source.centre, plan.picture.width(),
                                                    plan.picture.height(), settings.lineInterval);
        plan.params = LaserPathGenerator::imageParams(settings);
        plan.width = source.width;
        plan.height = source.height;
        plan.origin = source.centre;
        RasterImageView view;
        // The view only borrows the pixels, so it is used up before the plan is moved into the
        // result. The 4 bytes per pixel below hold because laserEngravingPicture ends in RGBA8888.
        view.pixels = plan.picture.constBits();
        view.width = plan.picture.width();
        view.height = plan.picture.height();
        view.bytesPerLine = plan.picture.bytesPerLine();
        view.bytesPerPixel = 4;
        plan.seconds = LaserPathGenerator::estimateRasterTime(
            std::vector<glm::vec3>(plan.plane.begin(), plan.plane.end()), plan.params, view);
        result.plans.push_back(std::move(plan));
        // Counts finished pictures: after the first of four this reports 0.25.
        context.progress(double(i + 1) / double(sources.size()));
    }
    return result;
}

} // namespace toolpath
