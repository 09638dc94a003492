/*
 * Turns each source picture into an engraving plan and the plans into plates. generateLaserImage
 * calls runLaserImages, which takes one source at a time: laserEngravingPicture prepares the
 * pixels, then the plane and the time estimate are made from that finished picture. Every source
 * owns an equal slice of the job's progress, split between picture and timing. A source without a
 * picture ends the run with a code; the run result still holds the earlier plans, but the
 * operation hands out no plates.
 */
#include "LaserImageGenerator.h"

#include "LaserRaster.h"

#include <gcode/export/ExportSnapshot.h>
#include <platform/Job.h>
#include <platform/StoppableWork.h>
#include <toolpath/laser/LaserPathGenerator.h>

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>

namespace cam {

using toolpath::ImageEngravingSettings;
using toolpath::LaserPathGenerator;

namespace {

// Shares of one object's progress: the turn and resampling are single calls, the dithering
// runs line by line, and so does the timing.
constexpr double kPictureShare = 0.6;

// A step of one object that reports into [from, to] of the object's share; without a job it
// only runs.
class Step
{
public:
    // context() points into the part stored here, so a step has to outlive the call its context is
    // passed to.
    Step(JobContext *job, double from, double to)
    {
        if (job)
            m_part.emplace(*job, from, to);
    }
    JobContext *context() { return m_part ? &*m_part : nullptr; }
    void done()
    {
        if (m_part)
            m_part->progress(1.0);
    }

private:
    std::optional<JobPart> m_part;
};

} // namespace

QImage rotateLaserImage(const QImage &picture, float angleDegrees, const QColor &background)
{
    if (picture.isNull())
        return {};
    // The picture's rows run down while the scene's y runs up: a turn the scene shows
    // counter-clockwise is a clockwise one in picture coordinates.
    QTransform turn;
    turn.rotate(-static_cast<qreal>(angleDegrees));
    // Fast transformation picks existing pixels instead of blending them. The result has the size
    // of the turned bounding box, so 100 x 50 turned by 90 degrees becomes 50 x 100.
    const QImage turned = picture.transformed(turn, Qt::FastTransformation);
    QImage out(turned.size(), picture.format());
    if (out.isNull())
        return {};
    // The turned picture is drawn over this fill, so background shows through the corners the turn
    // uncovers and through pixels that were transparent in the picture itself.
    out.fill(background);
    QPainter painter(&out);
    painter.drawImage(0, 0, turned);
    painter.end();
    return out;
}

QImage laserEngravingPicture(const LaserImageSource &source, const ImageEngravingSettings &s,
                             JobContext *job)
{
    // For a reversed burn the black corners become white in the inversion at the end, so uncovered
    // corners come out white either way.
    const QColor background = s.forward ? QColor(255, 255, 255, 255) : QColor(0, 0, 0, 255);
    // The turn and the resampling of a large picture take long single calls: they run aside
    // so Stop still ends the job at once.
    auto turn = [picture = source.picture, angle = source.angleDegrees, background, s,
                 width = source.width, height = source.height]() {
        // Works only on captured copies, since a stopped call may still be running after this
        // function has left. The turn comes before the resampling because width and height are the
        // extent of the turned object.
        QImage turned = rotateLaserImage(picture, angle, background);
        if (turned.isNull() || !scaleImageToPitch(turned, s.lineInterval, width, height))
            return QImage();
        return turned;
    };
    QImage picture = runStoppable(job, "laser picture turn", std::move(turn));
    if (picture.isNull())
        return {};
    if (job)
        job->progress(0.3);
    if (s.branches) {
        std::optional<JobPart> lines;
        if (job)
            lines.emplace(*job, 0.3, 0.95);
        ditherImage(picture, lines ? &*lines : nullptr);
    }
    // Inverting after the dithering keeps a dithered picture purely black and white: 0 and 255
    // just change places.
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
    const double count = double(sources.size());
    for (std::size_t i = 0; i < sources.size(); ++i) {
        context.throwIfCancelled();
        const LaserImageSource &source = sources[i];
        // With two sources the second one starts at 0.5, its picture runs to 0.8 and its timing to
        // 1.0.
        const double first = double(i) / count;
        LaserImagePlan plan;
        Step picture(&context, first, first + kPictureShare / count);
        plan.picture = laserEngravingPicture(source, settings, picture.context());
        if (plan.picture.isNull()) {
            result.code = kLaserImageNoPicture;
            return result;
        }
        picture.done();
        // The plane is made from the pixel counts, not from the source's extent: 10.04 mm at 0.1
        // mm is rounded to 100 columns, and the plane has to match those.
        plan.plane = LaserPathGenerator::imagePlane(source.centre, plan.picture.width(),
                                                    plan.picture.height(), settings.lineInterval);
        plan.params = LaserPathGenerator::imageParams(settings);
        toolpath::RasterImageView view;
        // The view borrows the plan's pixels, so the picture must stay in place until the estimate
        // returns. Four bytes per pixel hold because the engraving picture is RGBA8888.
        view.pixels = plan.picture.constBits();
        view.width = plan.picture.width();
        view.height = plan.picture.height();
        view.bytesPerLine = plan.picture.bytesPerLine();
        view.bytesPerPixel = 4;
        Step timing(&context, first + kPictureShare / count, double(i + 1) / count);
        plan.seconds = LaserPathGenerator::estimateRasterTime(
            std::vector<glm::vec3>(plan.plane.begin(), plan.plane.end()), plan.params, view,
            timing.context());
        timing.done();
        result.plans.push_back(std::move(plan));
    }
    return result;
}

std::shared_ptr<const gcode::ExportImage> rasterImageOf(const QImage &picture)
{
    if (picture.isNull())
        return nullptr;
    const QImage source = picture.convertToFormat(QImage::Format_RGBA8888);
    auto image = std::make_shared<gcode::ExportImage>();
    image->width = source.width();
    image->height = source.height();
    image->bytesPerPixel = 4;
    image->bytesPerLine = std::ptrdiff_t(image->width) * 4;
    const auto rowBytes = static_cast<std::size_t>(image->bytesPerLine);
    image->pixels.resize(rowBytes * static_cast<std::size_t>(image->height));
    for (int y = 0; y < image->height; ++y)
        std::copy_n(source.constScanLine(image->height - 1 - y), rowBytes,
                    image->pixels.data() + static_cast<std::size_t>(y) * rowBytes);
    return image;
}

OperationResult generateLaserImage(const LaserImageInput &input, JobContext &job)
{
    OperationResult made;
    LaserImageResult run = runLaserImages(input.sources, input.settings, job);
    made.code = run.code;
    if (run.code != kLaserImageDone)
        return made;
    for (LaserImagePlan &plan : run.plans) {
        job.throwIfCancelled();
        LaserPlate plate;
        plate.plane = plan.plane;
        // The raster copies the pixels before the picture is moved into the plate; the other way
        // round it would read a moved-from image.
        plate.raster = rasterImageOf(plan.picture);
        plate.picture = std::move(plan.picture);
        made.plates.push_back(std::move(plate));
        made.passParams.push_back(plan.params);
        made.processingTime = plan.seconds;
    }
    return made;
}

} // namespace cam
