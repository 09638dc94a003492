/*
 * Turns two camera frames and a pair of calibration documents into recognised workpiece regions
 * with the help of the stockfinder library. readCalibration is the gate: it checks both documents
 * and yields the image size and the two table Y positions, against which the run matches each
 * frame. The run then builds a scene request, calls the detector under one process-wide mutex, and
 * converts the answer into regions that buildRecognitionResult packs for the panel. Input refused
 * at the gate returns with an error text before a diagnostics record exists; from then on results
 * carry the record, and exceptions become error texts.
 */
#include "WorkpieceRecognition.h"

#include "internal/RecognitionDiagnostics.h"

#include <stockfinder/Scene.h>

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <filesystem>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcRecognition, "fenrik.recognition")

namespace {

// Inclusive on both sides of a calibrated Y. Because the two views lie at least
// kMinCaptureDistanceMm apart, a frame's Y can never match both of them.
constexpr double kCaptureMatchMm = 0.01;
constexpr double kMinCaptureDistanceMm = 5.0;
// An image of exactly this size still passes, for instance 5000 x 4000; one more row is refused.
constexpr qint64 kMaxImagePixels = 20000000;
// Calibration documents come from the machine: bounded before they are read.
constexpr qint64 kMaxDocumentBytes = 1024 * 1024;

// QT_TRANSLATE_NOOP only marks these strings for extraction and leaves them in the source
// language. text() looks them up later, so its context string has to stay the same as the one used
// here.
const char *const kMixed = QT_TRANSLATE_NOOP(
    "Probe3DTaskManager", "Supply two calibration JSON files or two complete JSON documents, without mixing them.");
const char *const kCannotRead = QT_TRANSLATE_NOOP("Probe3DTaskManager", "Cannot read calibration JSON: %1");
const char *const kInvalidJson = QT_TRANSLATE_NOOP("Probe3DTaskManager", "Invalid calibration JSON: %1");
const char *const kTooLarge = QT_TRANSLATE_NOOP("Probe3DTaskManager", "the document is larger than 1 MiB");
const char *const kUnsupported
    = QT_TRANSLATE_NOOP("Probe3DTaskManager", "Unsupported, invalid or demonstration calibration JSON.");
const char *const kMatrices
    = QT_TRANSLATE_NOOP("Probe3DTaskManager", "Invalid calibration matrices, capture orientation or baseline.");
const char *const kImageSize = QT_TRANSLATE_NOOP("Probe3DTaskManager", "Invalid calibration image size.");
const char *const kCaptureElement = QT_TRANSLATE_NOOP("Probe3DTaskManager", "Invalid calibrated capture positions.");
const char *const kCapturePair
    = QT_TRANSLATE_NOOP("Probe3DTaskManager", "Calibration must contain two distinct capture positions.");
const char *const kFrames = QT_TRANSLATE_NOOP(
    "Probe3DTaskManager",
    "Recognition frames must match the calibration resolution and capture Y positions (within 0.01 mm).");
const char *const kFailed = QT_TRANSLATE_NOOP("Probe3DTaskManager", "Workpiece recognition failed.");
const char *const kFailedWith = QT_TRANSLATE_NOOP("Probe3DTaskManager", "Workpiece recognition failed: %1");
// Not marked for translation: it travels as the exception's what() and appears as the %1 of
// kFailedWith.
const char kInvalidGeometry[] = "The algorithm returned invalid region geometry or coordinates";

// Translates at the moment of use, so a message follows the translator installed by then and not
// the one present when the constants were set up.
QString text(const char *source)
{
    return QCoreApplication::translate("Probe3DTaskManager", source);
}

// A function-local static is built on first use, and the language makes that first use
// thread-safe. All runs share this one lock, whichever detector they are given.
QMutex &detectorMutex()
{
    static QMutex mutex;
    return mutex;
}

// A non-empty text wins and the path is then not opened. With texts the path is empty, so the
// messages name the reason instead of a file. *object is written only on success.
bool readCalibrationJson(const QString &path, const QByteArray &json, QJsonObject *object, QString *error)
{
    QByteArray bytes = json;
    if (bytes.isEmpty()) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxDocumentBytes) {
            *error = text(kCannotRead).arg(path);
            return false;
        }
        // Asks for one byte more than allowed, so a file that delivers more than size() announced
        // still trips the next check instead of being cut off silently at the limit.
        bytes = file.read(kMaxDocumentBytes + 1);
    }
    // Texts handed in directly reach their size limit here, before any parsing is done.
    if (bytes.size() > kMaxDocumentBytes) {
        *error = text(kInvalidJson).arg(path.isEmpty() ? text(kTooLarge) : path);
        return false;
    }
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parse);
    // A document that parses but has an array at the top level is refused too, since the callers
    // look up members by name.
    if (parse.error != QJsonParseError::NoError || !doc.isObject()) {
        *error = text(kInvalidJson).arg(path.isEmpty() ? parse.errorString() : path);
        return false;
    }
    *object = doc.object();
    return true;
}

// The library's reading rules: integers are whole numbers, flags are booleans or 0/1.
bool integer(const QJsonValue &v, int *out)
{
    if (!v.isDouble())
        return false;
    const double d = v.toDouble();
    // 4.0 passes and 4.5 does not. The range has to be tested before the cast, because converting
    // a double that does not fit into int is undefined behaviour.
    if (!std::isfinite(d) || d != std::floor(d) || d < -2147483648.0 || d > 2147483647.0)
        return false;
    *out = int(d);
    return true;
}

bool flag(const QJsonValue &v, bool *out)
{
    if (v.isBool()) {
        *out = v.toBool();
        return true;
    }
    // Numbers other than 0 and 1, strings and missing members fall through to false and leave *out
    // as it was, so a caller has to test the return value before it reads the flag.
    if (v.isDouble() && (v.toDouble() == 0.0 || v.toDouble() == 1.0)) {
        *out = v.toDouble() == 1.0;
        return true;
    }
    return false;
}

// The length must match exactly and the list must be flat: a 3 x 3 matrix written as three rows
// has size 3, not 9, and is refused.
bool isFiniteNumberArray(const QJsonValue &value, int n)
{
    if (!value.isArray() || value.toArray().size() != n)
        return false;
    for (const QJsonValue &e : value.toArray())
        if (!e.isDouble() || !std::isfinite(e.toDouble()))
            return false;
    return true;
}

bool isInvertibleMatrix3(const QJsonValue &value)
{
    if (!isFiniteNumberArray(value, 9))
        return false;
    const QJsonArray a = value.toArray();
    double m[9];
    for (int i = 0; i < 9; ++i)
        m[i] = a[i].toDouble();
    // Expansion along the first row of a row-major matrix. The threshold below is absolute and not
    // relative to the entries: the identity gives 1 and passes, while 0.00001 along the whole
    // diagonal gives 1e-15 and counts as singular.
    const double det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6])
        + m[2] * (m[3] * m[7] - m[4] * m[6]);
    return std::isfinite(det) && std::abs(det) > 1e-12;
}

cv::Mat toBgr(const QImage &frame)
{
    const QImage rgb = frame.convertToFormat(QImage::Format_RGB888);
    // Borrows the pixels of rgb without a copy. The row step must be bytesPerLine, as QImage pads
    // its rows to four bytes: 5 pixels take 15 bytes but occupy 16. The const_cast only satisfies
    // the constructor; the view is just read.
    const cv::Mat view(rgb.height(), rgb.width(), CV_8UC3, const_cast<uchar *>(rgb.constBits()),
                       size_t(rgb.bytesPerLine()));
    cv::Mat bgr;
    // Writes into newly allocated memory, so the returned matrix stays valid once rgb is gone.
    cv::cvtColor(view, bgr, cv::COLOR_RGB2BGR);
    return bgr;
}

std::filesystem::path utf8Path(const QString &path)
{
    // From UTF-8 bytes: a wide string outside ASCII throws in libstdc++'s conversion.
    return std::filesystem::u8path(path.toUtf8().toStdString());
}

QImage previewImage(const fenrik::sf::SimpleImage &image)
{
    const QImage decoded = QImage::fromData(QByteArray::fromBase64(QByteArray::fromStdString(image.base64)), "PNG");
    // A picture that does not decode, or whose size differs from the announced one, becomes a null
    // image. The run goes on without that preview, since region pixels would not fit a picture of
    // another size.
    if (decoded.isNull() || decoded.width() != image.width_px || decoded.height() != image.height_px)
        return {};
    return decoded;
}

bool finite(double v)
{
    return std::isfinite(v);
}

// The previews come without drawn outlines; a circle's is drawn around its centre at the
// previews' scale on the calibration plane (a top well above it shows a little larger).
constexpr int kCircleOutlinePoints = 72;

QVector<QPointF> circleOutline(const cv::Point2d &centre, double radiusPx)
{
    QVector<QPointF> out;
    for (int k = 0; k < kCircleOutlinePoints; ++k) {
        // Steps of 5 degrees, starting to the right of the centre. For centre (100, 50) and radius
        // 10, k = 0 gives (110, 50) and k = 18 gives (100, 60). The last point is at 355 degrees;
        // the first is not repeated to close the ring.
        const double a = 2.0 * CV_PI * k / kCircleOutlinePoints;
        out.append(QPointF(centre.x + radiusPx * std::cos(a), centre.y + radiusPx * std::sin(a)));
    }
    return out;
}

// Converts one category of the library's answer. The first region that breaks a rule throws, which
// drops the whole answer and not just that region; the catch in runWorkpieceRecognition makes it
// an error text. The features counter belongs to the caller and is shared between the calls for
// one scene.
QVector<MachineRecognitionRegion> convertRegions(const std::vector<fenrik::sf::SimpleRegion> &regions,
                                                 const QString &category, bool groove, bool workpiece,
                                                 double pixelsPerMm, QHash<int, int> &features)
{
    QVector<MachineRecognitionRegion> out;
    for (const fenrik::sf::SimpleRegion &r : regions) {
        const bool rectangle = r.shape == fenrik::sf::Shape::Rectangle;
        const bool circle = r.shape == fenrik::sf::Shape::Circle;
        // The point count is settled here, before points are named and outlines built: four
        // corners for a rectangle, one centre for a circle.
        if ((!rectangle && !circle) || !finite(r.height_mm) || r.points.size() != (rectangle ? 4u : 1u))
            throw std::runtime_error(kInvalidGeometry);
        MachineRecognitionRegion region;
        region.workpiece = r.workpiece_id;
        // A missing key starts at 0, so the first feature of a workpiece gets 1, and 0 is left to
        // the workpiece itself. As the counter outlives the call, two rectangular grooves and one
        // round protrusion on the same workpiece become 1, 2 and 3.
        region.feature = workpiece ? 0 : ++features[r.workpiece_id];
        region.category = category;
        region.shape = rectangle ? MachineRecognitionRegion::Rectangle : MachineRecognitionRegion::Circle;
        region.height = r.height_mm;
        region.referenceSurface = groove ? QStringLiteral("parent_top_rim")
                                         : (workpiece ? QStringLiteral("workpiece_top") : QStringLiteral("feature_top"));
        if (rectangle) {
            // The sizes may be absent, so presence is tested before they are dereferenced. The
            // outline code below relies on this when it reads the radius without a test of its
            // own.
            if (!r.length_mm || !r.width_mm || !finite(*r.length_mm) || !finite(*r.width_mm) || !(*r.length_mm > 0.0)
                || !(*r.width_mm > 0.0))
                throw std::runtime_error(kInvalidGeometry);
        } else if (!r.radius_mm || !finite(*r.radius_mm) || !(*r.radius_mm > 0.0)) {
            throw std::runtime_error(kInvalidGeometry);
        }
        for (size_t k = 0; k < r.points.size(); ++k) {
            const fenrik::sf::SimplePoint &p = r.points[k];
            if (!finite(p.machine_mm.x) || !finite(p.machine_mm.y) || !finite(p.machine_mm.z))
                throw std::runtime_error(kInvalidGeometry);
            MachineRecognitionRegionPoint point;
            point.name = rectangle ? QStringLiteral("P%1").arg(k + 1) : QStringLiteral("center");
            // Logged before the pixels are checked, so a point refused for its pixel position
            // still leaves its machine coordinates in the log.
            qCDebug(lcRecognition).noquote()
                << QStringLiteral("[Recognition] algorithm point: category=%1 workpiece=%2 feature=%3 shape=%4 "
                                  "point=%5 machine_mm=(X=%6, Y=%7, Z=%8)")
                       .arg(category)
                       .arg(region.workpiece)
                       .arg(region.feature)
                       .arg(rectangle ? QStringLiteral("rectangle") : QStringLiteral("circle"), point.name)
                       .arg(p.machine_mm.x, 0, 'f', 4)
                       .arg(p.machine_mm.y, 0, 'f', 4)
                       .arg(p.machine_mm.z, 0, 'f', 4);
            // Each point has one pixel position per view. A rectangle collects its outline corner
            // by corner over the outer loop; a circle has a single point, so its outline is set
            // once. A radius of 12 mm at 4 pixels per mm is drawn with 48 pixels.
            for (int v = 0; v < 2; ++v) {
                const cv::Point2d &px = p.pixel[size_t(v)];
                if (!finite(px.x) || !finite(px.y))
                    throw std::runtime_error(kInvalidGeometry);
                point.pixel[v] = MachineRecognitionPixel{px.x, px.y, true};
                if (rectangle)
                    region.outline[v].append(QPointF(px.x, px.y));
                else
                    region.outline[v] = circleOutline(px, *r.radius_mm * pixelsPerMm);
            }
            point.machineX = p.machine_mm.x;
            point.machineY = p.machine_mm.y;
            point.machineValid = true;
            point.measuredZ = p.machine_mm.z;
            region.points.append(point);
        }
        out.append(region);
    }
    return out;
}

} // namespace

// Checks from the cheap to the detailed and stops at the first failure with one message.
// *calibration is written only after the last check, so a refused input leaves it untouched.
bool MachineRecognitionInput::readCalibration(RecognitionCalibration *calibration, QString *error) const
{
    QString local;
    // The error pointer may be null; the local string then takes the messages, so the code below
    // can write without asking.
    QString *message = error ? error : &local;
    message->clear();
    // One non-empty text is enough to select text mode, which then needs both texts and no path at
    // all. One text together with one file is therefore refused, as is a single document.
    const bool textMode = !camera_json.isEmpty() || !calibration_json.isEmpty();
    const bool modeOk = textMode ? !camera_json.isEmpty() && !calibration_json.isEmpty() && camera_file.isEmpty()
                                       && calibration_file.isEmpty()
                                 : !camera_file.isEmpty() && !calibration_file.isEmpty();
    if (!modeOk || !calibration) {
        *message = text(kMixed);
        return false;
    }
    QJsonObject camera, result;
    if (!readCalibrationJson(camera_file, camera_json, &camera, message)
        || !readCalibrationJson(calibration_file, calibration_json, &result, message))
        return false;

    int cameraSchema = 0, schema = 0, param = 0;
    bool valid = false, cameraDemo = true, resultDemo = true;
    // A missing member is neither a number nor a boolean, so it fails as well: both documents have
    // to state demo_only explicitly, and leaving it out does not count as false.
    if (!integer(camera.value(QLatin1String("schema_version")), &cameraSchema) || cameraSchema != 1
        || !integer(result.value(QLatin1String("schema_version")), &schema) || schema != 1
        || !integer(result.value(QLatin1String("param_version")), &param) || param != 4
        || !flag(result.value(QLatin1String("valid")), &valid) || !valid
        || !flag(camera.value(QLatin1String("demo_only")), &cameraDemo) || cameraDemo
        || !flag(result.value(QLatin1String("demo_only")), &resultDemo) || resultDemo) {
        *message = text(kUnsupported);
        return false;
    }
    int hmirror = -1, vflip = -1, generation = -1;
    const QJsonValue baseline = result.value(QLatin1String("measured_baseline_mm"));
    // The mirror settings must be the numbers 0 or 1; a JSON true is refused because integer()
    // takes numbers only. The matrices and the baseline are merely checked here and not handed on:
    // the detector gets the documents themselves through the request.
    if (!integer(camera.value(QLatin1String("hmirror")), &hmirror) || !integer(camera.value(QLatin1String("vflip")), &vflip)
        || !integer(result.value(QLatin1String("generation")), &generation) || generation < 0 || hmirror < 0
        || hmirror > 1 || vflip < 0 || vflip > 1 || !isInvertibleMatrix3(camera.value(QLatin1String("K")))
        || !isFiniteNumberArray(camera.value(QLatin1String("D")), 5)
        || !isInvertibleMatrix3(result.value(QLatin1String("homography_view0")))
        || !isInvertibleMatrix3(result.value(QLatin1String("homography_view1")))
        || !isInvertibleMatrix3(result.value(QLatin1String("machine_xy_matrix"))) || !baseline.isDouble()
        || !std::isfinite(baseline.toDouble()) || !(baseline.toDouble() > 0.0)) {
        *message = text(kMatrices);
        return false;
    }
    int width = 0, height = 0;
    // The sides are widened before they are multiplied: 100000 x 100000 would overflow an int and
    // could slip under the pixel limit.
    if (!integer(camera.value(QLatin1String("image_width_px")), &width)
        || !integer(camera.value(QLatin1String("image_height_px")), &height) || width <= 0 || height <= 0
        || qint64(width) * qint64(height) > kMaxImagePixels) {
        *message = text(kImageSize);
        return false;
    }
    const QJsonValue captures = result.value(QLatin1String("captures"));
    bool used[2] = {false, false};
    double y[2] = {0.0, 0.0};
    int count = 0;
    // If captures is missing or not an array, the loop does not run and the count check after it
    // refuses the document. An element that is not an object reads as empty and fails on its
    // capture_id.
    for (const QJsonValue &element : captures.toArray()) {
        ++count;
        const QJsonObject capture = element.toObject();
        int id = -1;
        const QJsonValue ty = capture.value(QLatin1String("actual_table_y_mm"));
        // The id must be known to be 0 or 1 before it indexes used. Each id may occur once and has
        // to agree with the position text: id 0 goes with "view0". A third element can thus never
        // pass.
        if (!integer(capture.value(QLatin1String("capture_id")), &id) || id < 0 || id > 1 || used[id] || !ty.isDouble()
            || !std::isfinite(ty.toDouble())
            || capture.value(QLatin1String("position")).toString() != QStringLiteral("view%1").arg(id)) {
            *message = text(kCaptureElement);
            return false;
        }
        used[id] = true;
        y[id] = ty.toDouble();
    }
    // The order of the two positions does not matter, only their distance: 120.0 and 125.0 pass,
    // 120.0 and 124.9 do not.
    if (count != 2 || !used[0] || !used[1] || !(std::abs(y[1] - y[0]) >= kMinCaptureDistanceMm)) {
        *message = text(kCapturePair);
        return false;
    }
    calibration->image_width_px = width;
    calibration->image_height_px = height;
    calibration->view_y_mm[0] = y[0];
    calibration->view_y_mm[1] = y[1];
    return true;
}

MachineRecognitionResult runWorkpieceRecognition(const MachineRecognitionInput &input)
{
    // The library's entry is wrapped so that this overload and the one with a caller's detector
    // share the same checks, lock and error handling.
    return runWorkpieceRecognition(input, [](const fenrik::sf::SceneRequest &request) {
        return fenrik::sf::detectWorkpiece(request);
    });
}

MachineRecognitionResult runWorkpieceRecognition(const MachineRecognitionInput &input, const SceneDetector &detect)
{
    MachineRecognitionResult result;
    RecognitionCalibration calibration;
    if (!input.readCalibration(&calibration, &result.error))
        return result;
    // Each view may be claimed once, so two frames taken at the same position are refused. The
    // frames may come in either order: with views at 100 and 150, frames at 150.005 and 100 are
    // matched to views 1 and 0.
    bool matched[2] = {false, false};
    for (int i = 0; i < 2; ++i) {
        const double y = input.capture_y_mm[i];
        int view = -1;
        if (std::isfinite(y)) {
            if (std::abs(y - calibration.view_y_mm[0]) <= kCaptureMatchMm)
                view = 0;
            if (std::abs(y - calibration.view_y_mm[1]) <= kCaptureMatchMm)
                view = 1;
        }
        const QImage &frame = input.frames[i];
        // The view < 0 test has to come before matched[view], which it protects from a negative
        // index.
        if (frame.isNull() || frame.width() != calibration.image_width_px || frame.height() != calibration.image_height_px
            || view < 0 || matched[view]) {
            result.error = text(kFrames);
            return result;
        }
        matched[view] = true;
    }
    RecognitionDiagnostics diagnostics;
    // Captures the record by reference and copies it when called, so a result carries everything
    // recorded up to its return, including an error noted in a catch block.
    const auto withDiagnostics = [&diagnostics](MachineRecognitionResult r) {
        r.diagnosticsRunId = diagnostics.runId;
        r.diagnosticFiles = diagnostics.files;
        return r;
    };
    try {
        fenrik::sf::SceneRequest request;
        for (int i = 0; i < 2; ++i) {
            request.captures[size_t(i)].image = toBgr(input.frames[i]);
            // The request takes the Y reported with the frame and not the calibrated one, which
            // may differ from it by up to kCaptureMatchMm.
            request.captures[size_t(i)].machine_y_mm = input.capture_y_mm[i];
        }
        if (!input.camera_file.isEmpty())
            request.camera_file = utf8Path(input.camera_file);
        if (!input.calibration_file.isEmpty())
            request.calibration_file = utf8Path(input.calibration_file);
        request.camera_json = input.camera_json.toStdString();
        request.calibration_json = input.calibration_json.toStdString();

        // Recorded before the detector runs, so the input is on record even when the call throws.
        dumpAlgorithmInput(diagnostics, request, input.probe_type, calibration);
        fenrik::sf::SceneResult scene;
        {
            // The inner block holds the lock for the detector call alone; recording and converting
            // the answer do not keep other runs waiting. The locker also releases it when detect
            // throws.
            QMutexLocker lock(&detectorMutex());
            scene = detect(request);
        }
        dumpAlgorithmResult(diagnostics, scene);
        // Status and error text must both be clear: "ok" together with an error text still counts
        // as a failure. The answer is recorded above, so a failed one is kept as well.
        if (scene.status != "ok" || !scene.error.empty()) {
            result.error = scene.error.empty() ? text(kFailed) : QString::fromStdString(scene.error);
            return withDiagnostics(result);
        }
        MachineRecognitionRegions outcome;
        for (int v = 0; v < 2; ++v) {
            outcome.captureTableY[v] = calibration.view_y_mm[v];
            outcome.image[v] = previewImage(scene.images[size_t(v)]);
        }
        QHash<int, int> features;
        namespace category = fenrik::sf::category;
        // Taken from the request that was sent, so circle outlines are drawn at the scale the
        // detector was asked to use.
        const double scale = request.options.detection_pixels_per_mm;
        outcome.normal = convertRegions(scene.categories.at(category::kNormal), QString::fromLatin1(category::kNormal),
                                        false, true, scale, features);
        // The order of these calls fixes the feature numbers: rectangular grooves first, then
        // round ones, then protrusions in the same order. Changing it would renumber the features.
        for (const char *key : {category::kGrooveRectangle, category::kGrooveCircle})
            outcome.groove
                += convertRegions(scene.categories.at(key), QString::fromLatin1(key), true, false, scale, features);
        for (const char *key : {category::kProtrusionRectangle, category::kProtrusionCircle})
            outcome.protrusion
                += convertRegions(scene.categories.at(key), QString::fromLatin1(key), false, false, scale, features);
        // A scene without regions is a successful run with its own status, not an error.
        outcome.status = outcome.normal.isEmpty() && outcome.groove.isEmpty() && outcome.protrusion.isEmpty()
            ? MachineRecognitionRegions::NoWorkpiece
            : MachineRecognitionRegions::Recognised;
        result = buildRecognitionResult(outcome, input.probe_type);
    } catch (const std::exception &e) {
        // Starts from an empty result, so nothing but the error text and the diagnostics leaves a
        // failed run.
        result = MachineRecognitionResult();
        result.error = text(kFailedWith).arg(QString::fromUtf8(e.what()));
        dumpAdapterError(diagnostics, result.error);
    } catch (...) {
        // Catches what does not derive from std::exception, which has no text to show; without it
        // the promise never to throw would not hold.
        result = MachineRecognitionResult();
        result.error = text(kFailed);
        dumpAdapterError(diagnostics, result.error);
    }
    return withDiagnostics(result);
}

MachineRecognitionEngine workpieceRecognitionEngine()
{
    MachineRecognitionEngine engine;
    // The same readCalibration also opens each run, so input is judged by the same rules at the
    // panel's gate and in the run.
    engine.validateCalibration = [](const MachineRecognitionInput &input, RecognitionCalibration *calibration,
                                    QString *error) { return input.readCalibration(calibration, error); };
    // The lambda selects the overload with the library's detector; the bare function name would be
    // ambiguous.
    engine.run = [](const MachineRecognitionInput &input) { return runWorkpieceRecognition(input); };
    engine.exportDiagnostics = exportRecognitionDiagnostics;
    return engine;
}
