/*
 * Collects a record of one recognition run and writes it to a folder on request. Each dump
 * function builds a JSON document inside runDiagnosticStage, so that an exception there ends only
 * that dump, and hands it to writeDiagnosticDocument, which queues the full text and logs a copy
 * without image data. Until then everything stays in memory in RecognitionDiagnostics::files.
 * exportRecognitionDiagnostics works apart from that object: it takes a run id and a list of named
 * byte blocks and creates the files on disk.
 */
#include "internal/RecognitionDiagnostics.h"

#include <platform/FileUtil.h>
#include <stockfinder/Scene.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QUuid>

#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

Q_DECLARE_LOGGING_CATEGORY(lcRecognition)

namespace {

// The part before the slash must stay equal to the parent name spelled out in
// exportRecognitionDiagnostics, which sets the permissions of both folders.
constexpr char kFolderPattern[] = "FenrikRecognition/%1";
// Largest distance at which a capture still counts as taken at calibration view 0. With that view
// at 100 mm, a capture at 100.008 is view 0 and one at 100.02 is view 1.
constexpr double kViewMatchMm = 0.01;
// On Unix a folder needs the execute bit before its owner can open anything inside it.
constexpr QFileDevice::Permissions kOwnerFolder
    = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// A missing or non-string member gives empty bytes, because toString then returns an empty string.
QByteArray base64Member(const QJsonObject &object, const char *key)
{
    return QByteArray::fromBase64(object.value(QLatin1String(key)).toString().toLatin1());
}

// Numbers outside 0 to 3 become "unknown"; regionJson stores the number itself beside the text, so
// the value is not lost.
QString shapeText(int shape)
{
    switch (shape) {
    case 0: return QStringLiteral("rectangle");
    case 1: return QStringLiteral("circle");
    case 2: return QStringLiteral("triangle");
    case 3: return QStringLiteral("freeform");
    default: return QStringLiteral("unknown");
    }
}

// An absent measure is written as null and keeps its key, which sets it apart from a measured NaN,
// written as a string by jsonNumber.
QJsonValue optionalNumber(const std::optional<double> &value)
{
    return value ? jsonNumber(*value) : QJsonValue(QJsonValue::Null);
}

// Each point pairs one machine position with an array of pixel positions, and that array may be
// empty.
QJsonObject regionJson(const fenrik::sf::SimpleRegion &region)
{
    QJsonArray points;
    for (const fenrik::sf::SimplePoint &p : region.points) {
        QJsonArray pixels;
        for (const cv::Point2d &px : p.pixel)
            pixels.append(QJsonObject{{QStringLiteral("x"), jsonNumber(px.x)}, {QStringLiteral("y"), jsonNumber(px.y)}});
        points.append(QJsonObject{{QStringLiteral("machine_mm"),
                                   QJsonObject{{QStringLiteral("x"), jsonNumber(p.machine_mm.x)},
                                               {QStringLiteral("y"), jsonNumber(p.machine_mm.y)},
                                               {QStringLiteral("z"), jsonNumber(p.machine_mm.z)}}},
                                  {QStringLiteral("pixel"), pixels}});
    }
    return QJsonObject{{QStringLiteral("workpiece_id"), region.workpiece_id},
                       {QStringLiteral("shape"), shapeText(int(region.shape))},
                       {QStringLiteral("shape_value"), int(region.shape)},
                       {QStringLiteral("height_mm"), jsonNumber(region.height_mm)},
                       {QStringLiteral("length_mm"), optionalNumber(region.length_mm)},
                       {QStringLiteral("width_mm"), optionalNumber(region.width_mm)},
                       {QStringLiteral("radius_mm"), optionalNumber(region.radius_mm)},
                       {QStringLiteral("points"), points}};
}

// Template images are embedded through matrixJson, so their base64 text reaches the saved document
// but is dropped from the log.
QJsonObject optionsJson(const fenrik::sf::Options &options)
{
    QJsonArray templates;
    for (const fenrik::sf::FixtureTemplate &t : options.fixture_templates)
        templates.append(QJsonObject{{QStringLiteral("type"), QString::fromStdString(t.type)},
                                     {QStringLiteral("gray"), matrixJson(t.gray)},
                                     {QStringLiteral("pixels_per_mm"), jsonNumber(t.pixels_per_mm)},
                                     {QStringLiteral("min_score"), jsonNumber(t.min_score)}});
    const cv::Rect2d &board = options.search_board_mm;
    // Any value other than 0 is labelled "inner", so corner_mode_value is what tells such values
    // apart.
    const int corner = int(options.corner_mode);
    return QJsonObject{
        {QStringLiteral("search_board_mm"),
         QJsonObject{{QStringLiteral("x"), jsonNumber(board.x)},
                     {QStringLiteral("y"), jsonNumber(board.y)},
                     {QStringLiteral("width"), jsonNumber(board.width)},
                     {QStringLiteral("height"), jsonNumber(board.height)}}},
        {QStringLiteral("min_height_mm"), jsonNumber(options.min_height_mm)},
        {QStringLiteral("max_height_mm"), jsonNumber(options.max_height_mm)},
        {QStringLiteral("roi_margin_mm"), jsonNumber(options.roi_margin_mm)},
        {QStringLiteral("detection_pixels_per_mm"), jsonNumber(options.detection_pixels_per_mm)},
        {QStringLiteral("min_object_area_mm2"), jsonNumber(options.min_object_area_mm2)},
        {QStringLiteral("max_area_fraction"), jsonNumber(options.max_area_fraction)},
        {QStringLiteral("max_candidates"), options.max_candidates},
        {QStringLiteral("corner_mode"), corner == 0 ? QStringLiteral("outer") : QStringLiteral("inner")},
        {QStringLiteral("corner_mode_value"), corner},
        {QStringLiteral("geometric_small_clamps"), options.geometric_small_clamps},
        {QStringLiteral("min_texture_correlation"), jsonNumber(options.min_texture_correlation)},
        {QStringLiteral("fixture_templates"), templates}};
}

// QString::fromStdString expects UTF-8. On Windows path.string() would give the local code page
// instead and garble names outside ASCII.
QString pathText(const std::filesystem::path &path)
{
    return QString::fromStdString(path.u8string());
}

} // namespace

// The id is local time to the millisecond plus the first eight hex digits of a random UUID, which
// tell apart runs started in the same millisecond. Its form, 8, 6 and 3 digits and then 8 hex
// digits joined by underscores, must keep matching plainId in exportRecognitionDiagnostics, or no
// run could be exported.
RecognitionDiagnostics::RecognitionDiagnostics()
    // In the C locale: a system locale's own digits would make an id no folder may carry.
    : runId(QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("yyyyMMdd_HHmmss_zzz")) + QLatin1Char('_')
            + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8))
{
}

// JSON has no NaN or infinity, and Qt would write them as null. They become strings here, so
// whoever reads these documents must accept either a number or a string.
QJsonValue jsonNumber(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("+Infinity") : QStringLiteral("-Infinity");
    return value;
}

// Describes a matrix and embeds its content, as png_base64 when PNG encoding works and as
// raw_base64 otherwise. Callers tell the two cases apart by which key is present; an empty matrix
// has neither.
QJsonObject matrixJson(const cv::Mat &matrix)
{
    QJsonObject object{{QStringLiteral("width_px"), matrix.cols},
                       {QStringLiteral("height_px"), matrix.rows},
                       {QStringLiteral("type"), matrix.type()},
                       {QStringLiteral("depth"), matrix.depth()},
                       {QStringLiteral("channels"), matrix.channels()},
                       {QStringLiteral("empty"), matrix.empty()},
                       {QStringLiteral("row_stride_bytes"), double(matrix.empty() ? 0 : matrix.step[0])}};
    if (matrix.empty())
        return object;
    std::vector<uchar> png;
    bool encoded = false;
    // PNG is tried just for 8-bit images with one or three channels. Other types, such as float,
    // could lose values in the conversion to PNG, so their bytes are kept as they are.
    if (matrix.type() == CV_8UC3 || matrix.type() == CV_8UC1) {
        try {
            encoded = cv::imencode(".png", matrix, png);
        } catch (const cv::Exception &) {
            // A throwing encoder is treated like one that returns false, so the raw form below
            // still records the matrix.
            encoded = false;
        }
    }
    if (encoded) {
        object.insert(QStringLiteral("mime_type"), QStringLiteral("image/png"));
        object.insert(QStringLiteral("png_base64"),
                      QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(png.data()), int(png.size())).toBase64()));
        return object;
    }
    qCWarning(lcRecognition) << "[Recognition] cannot encode diagnostic matrix as PNG; recorded raw pixels instead";
    // Rows are copied one at a time because a matrix can have unused bytes between them. A 100
    // pixel wide BGR view into a 640 pixel wide image has a stride of 1920 bytes, but only 300 of
    // them belong to each row.
    const size_t rowBytes = matrix.elemSize() * size_t(matrix.cols);
    QByteArray raw;
    raw.reserve(int(rowBytes * size_t(matrix.rows)));
    for (int r = 0; r < matrix.rows; ++r)
        raw.append(reinterpret_cast<const char *>(matrix.ptr(r)), int(rowBytes));
    // Length of a row in the packed copy, needed to cut raw_base64 back into rows;
    // row_stride_bytes describes the matrix in memory instead.
    object.insert(QStringLiteral("raw_row_bytes"), double(rowBytes));
    object.insert(QStringLiteral("raw_base64"), QString::fromLatin1(raw.toBase64()));
    return object;
}

// Text already in memory wins over the file. A file that cannot be opened gives a warning and
// empty bytes, so the rest of the dump goes on.
QByteArray readDiagnosticSource(const QString &path, const QByteArray &json)
{
    if (!json.isEmpty())
        return json;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcRecognition) << "[Recognition] cannot read diagnostic parameter source:" << path
                                 << file.errorString();
        return {};
    }
    return file.readAll();
}

// Copies a JSON value without the members that hold encoded data, at any depth of objects and
// arrays. The key is compared in lower case: "png_base64" and "base64" go, "png_file" stays. The
// value passed in is not changed.
QJsonValue withoutBase64(const QJsonValue &value)
{
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        QJsonObject copy;
        for (auto it = object.begin(); it != object.end(); ++it) {
            const QString key = it.key().toLower();
            if (key == QLatin1String("base64") || key.endsWith(QLatin1String("_base64")))
                continue;
            copy.insert(it.key(), withoutBase64(it.value()));
        }
        return copy;
    }
    if (value.isArray()) {
        QJsonArray copy;
        for (const QJsonValue &element : value.toArray())
            copy.append(withoutBase64(element));
        return copy;
    }
    return value;
}

// Cuts text into adjoining ranges, each with its start included and its end excluded. Ten
// characters with partLength 4 give 0-4, 4-8 and 8-10. Empty text gives no range, and partLength
// must be positive or the loop would not advance.
QList<QPair<int, int>> diagnosticLogParts(const QString &text, int partLength)
{
    QList<QPair<int, int>> parts;
    const int n = text.size();
    int a = 0;
    while (a < n) {
        int end = std::min(a + partLength, n);
        // A character stored as a surrogate pair should not be split over two log lines. With a
        // high surrogate at index 3, the first range of the example becomes 0-3 and the next
        // starts at 3. The last test keeps at least one unit in the range, so a partLength of 1
        // splits the pair and still ends.
        if (end < n && text.at(end - 1).isHighSurrogate() && end - 1 > a)
            --end;
        parts.append({a, end});
        a = end;
    }
    return parts;
}

// Runs one dump and turns any exception into a warning, so a failed record does not break off the
// caller's work. Files queued before the exception stay in the list.
void runDiagnosticStage(RecognitionDiagnostics &diagnostics, const char *stage, const std::function<void()> &writer)
{
    try {
        writer();
    } catch (const std::exception &e) {
        qCWarning(lcRecognition).nospace() << "[Recognition] " << diagnostics.runId << " " << stage
                                           << " diagnostics failed: " << e.what();
    } catch (...) {
        qCWarning(lcRecognition).nospace() << "[Recognition] " << diagnostics.runId << " " << stage
                                           << " diagnostics failed with an unknown exception";
    }
}

// Only queues the bytes in memory. Names are not compared, so a repeated name stays in the list
// twice and is written in order.
void saveDiagnosticFile(RecognitionDiagnostics &diagnostics, const QString &name, const QByteArray &bytes)
{
    diagnostics.files.append({name, bytes});
}

// The queued file gets the whole document, indented, while the log gets a compact copy without
// base64 members.
void writeDiagnosticDocument(RecognitionDiagnostics &diagnostics, const QString &name, const QJsonObject &document)
{
    saveDiagnosticFile(diagnostics, name + QStringLiteral(".json"), QJsonDocument(document).toJson(QJsonDocument::Indented));
    const QString compact = QString::fromUtf8(
        QJsonDocument(withoutBase64(document).toObject()).toJson(QJsonDocument::Compact));
    // The BEGIN line gives the total length and the END line the number of parts, so a reader of
    // the log can notice missing lines.
    qCDebug(lcRecognition).noquote() << "[Recognition]" << diagnostics.runId << name
                                     << "BEGIN, characters =" << compact.size();
    const QList<QPair<int, int>> parts = diagnosticLogParts(compact);
    // Part numbers start at 1, but offsets start at 0 and count UTF-16 units like the total above.
    // Joining the parts by offset restores the compact text.
    for (int k = 0; k < parts.size(); ++k) {
        qCDebug(lcRecognition).noquote() << "[Recognition]" << diagnostics.runId << name
                                         << QStringLiteral("part=%1 offset=%2").arg(k + 1).arg(parts[k].first)
                                         << compact.mid(parts[k].first, parts[k].second - parts[k].first);
    }
    qCDebug(lcRecognition).noquote() << "[Recognition]" << diagnostics.runId << name << "END, parts =" << parts.size();
}

// Queues the two captures first, then the two parameter sources, and the document last. If a later
// step throws, algorithm_input.json is missing but the files queued so far remain.
void dumpAlgorithmInput(RecognitionDiagnostics &diagnostics, const fenrik::sf::SceneRequest &request, int probeType,
                        const RecognitionCalibration &calibration)
{
    runDiagnosticStage(diagnostics, "input", [&] {
        QJsonArray captures;
        for (int i = 0; i < 2; ++i) {
            const fenrik::sf::CaptureImage &capture = request.captures[size_t(i)];
            QJsonObject object = matrixJson(capture.image);
            object.insert(QStringLiteral("capture_index"), i);
            object.insert(QStringLiteral("machine_y_mm"), jsonNumber(capture.machine_y_mm));
            object.insert(QStringLiteral("color_order"), QStringLiteral("BGR"));
            // Whatever does not lie near view 0 is labelled 1 without being compared with the
            // second view. A NaN position also gives 1, since the comparison is then false.
            object.insert(QStringLiteral("calibration_view"),
                          std::abs(capture.machine_y_mm - calibration.view_y_mm[0]) <= kViewMatchMm ? 0 : 1);
            // The file is decoded from the member matrixJson just made, so it holds the same bytes
            // as the document. File names count from 1 while capture_index counts from 0; an empty
            // capture gives an empty .raw file.
            if (object.contains(QStringLiteral("png_base64"))) {
                const QString file = QStringLiteral("input_capture_%1.png").arg(i + 1);
                object.insert(QStringLiteral("png_file"), file);
                saveDiagnosticFile(diagnostics, file, base64Member(object, "png_base64"));
            } else {
                const QString file = QStringLiteral("input_capture_%1.raw").arg(i + 1);
                object.insert(QStringLiteral("raw_file"), file);
                saveDiagnosticFile(diagnostics, file, base64Member(object, "raw_base64"));
            }
            captures.append(object);
        }
        const QJsonObject options = optionsJson(request.options);
        // When the request carries only a path, camera_json in the document is empty and
        // camera_source_utf8 shows what was read from the file.
        const QByteArray cameraSource = readDiagnosticSource(pathText(request.camera_file),
                                                             QByteArray::fromStdString(request.camera_json));
        const QByteArray calibrationSource = readDiagnosticSource(
            pathText(request.calibration_file), QByteArray::fromStdString(request.calibration_json));
        // Both sources are queued as raw bytes, because the UTF-8 conversion for the document
        // would replace invalid sequences.
        saveDiagnosticFile(diagnostics, QStringLiteral("camera_parameters.json"), cameraSource);
        saveDiagnosticFile(diagnostics, QStringLiteral("calibration_result.json"), calibrationSource);
        const QJsonObject document{
            {QStringLiteral("captures"), captures},
            {QStringLiteral("camera_file"), pathText(request.camera_file)},
            {QStringLiteral("calibration_file"), pathText(request.calibration_file)},
            {QStringLiteral("camera_json"), QString::fromStdString(request.camera_json)},
            {QStringLiteral("calibration_json"), QString::fromStdString(request.calibration_json)},
            {QStringLiteral("camera_source_utf8"), QString::fromUtf8(cameraSource)},
            {QStringLiteral("calibration_source_utf8"), QString::fromUtf8(calibrationSource)},
            {QStringLiteral("options"), options},
            {QStringLiteral("min_feature_height_difference_mm"), jsonNumber(request.min_feature_height_difference_mm)},
            {QStringLiteral("host_probe_type"), probeType}};
        writeDiagnosticDocument(diagnostics, QStringLiteral("algorithm_input"), document);
    });
}

// Records the status and error text together with the images and regions, so a failed result is
// described in the same form as a good one.
void dumpAlgorithmResult(RecognitionDiagnostics &diagnostics, const fenrik::sf::SceneResult &result)
{
    runDiagnosticStage(diagnostics, "result", [&] {
        QJsonArray images;
        for (int i = 0; i < 2; ++i) {
            const fenrik::sf::SimpleImage &image = result.images[size_t(i)];
            images.append(QJsonObject{{QStringLiteral("view_index"), i},
                                      {QStringLiteral("width_px"), image.width_px},
                                      {QStringLiteral("height_px"), image.height_px},
                                      {QStringLiteral("base64"), QString::fromStdString(image.base64)}});
            // A view without image data gets no file but keeps its entry in the document. These
            // file names count from 0, unlike those of the input captures.
            if (!image.base64.empty())
                saveDiagnosticFile(diagnostics, QStringLiteral("result_view_%1.png").arg(i),
                                   QByteArray::fromBase64(QByteArray::fromStdString(image.base64)));
        }
        QJsonObject categories;
        // A category without regions is kept as an empty array, which shows that the result did
        // contain its key.
        for (const auto &[key, regions] : result.categories) {
            QJsonArray list;
            for (const fenrik::sf::SimpleRegion &region : regions)
                list.append(regionJson(region));
            categories.insert(QString::fromStdString(key), list);
        }
        writeDiagnosticDocument(diagnostics, QStringLiteral("algorithm_result"),
                                QJsonObject{{QStringLiteral("status"), QString::fromStdString(result.status)},
                                            {QStringLiteral("error"), QString::fromStdString(result.error)},
                                            {QStringLiteral("images"), images},
                                            {QStringLiteral("categories"), categories}});
    });
}

// Goes through the same stage and document path as the other dumps, so the error text reaches both
// the queued files and the log.
void dumpAdapterError(RecognitionDiagnostics &diagnostics, const QString &error)
{
    runDiagnosticStage(diagnostics, "exception", [&] {
        writeDiagnosticDocument(diagnostics, QStringLiteral("adapter_error"),
                                QJsonObject{{QStringLiteral("error"), error}});
    });
}

// Returns true only when every file was written. Both output pointers may be null; error receives
// the folder path if the folder could not be set up, or the message of the first file that failed.
bool exportRecognitionDiagnostics(const QString &runId, const QList<QPair<QString, QByteArray>> &files,
                                  const QString &chosenFolder, QString *savedFolder, QString *error)
{
    QString local;
    // Points at a local string when the caller wants no message, so the assignments below need no
    // null check.
    QString *message = error ? error : &local;
    // The run id names a folder: only what the runner makes may be used.
    static const QRegularExpression plainId(QStringLiteral("^[0-9]{8}_[0-9]{6}_[0-9]{3}_[0-9a-f]{8}$"));
    if (chosenFolder.isEmpty() || !plainId.match(runId).hasMatch()) {
        *message = QStringLiteral("invalid folder");
        return false;
    }
    const QString parent = QDir(chosenFolder).filePath(QStringLiteral("FenrikRecognition"));
    const QString folder = QDir(chosenFolder).filePath(QString::fromLatin1(kFolderPattern).arg(runId));
    // mkpath creates the missing levels and also succeeds when the folder already exists. The
    // permissions are set on the shared parent and on the run's folder, and the first step that
    // fails skips the rest.
    if (!QDir().mkpath(folder) || !QFile::setPermissions(parent, kOwnerFolder)
        || !QFile::setPermissions(folder, kOwnerFolder)) {
        qCWarning(lcRecognition) << "[Recognition]" << runId << "cannot create diagnostics directory:" << folder;
        *message = folder;
        return false;
    }
    qCDebug(lcRecognition).noquote() << "[Recognition]" << runId << "diagnostics directory:" << folder;
    // One file that cannot be written does not stop the others, so a partial record is still
    // saved.
    bool ok = true;
    for (const auto &[name, bytes] : files) {
        const QString path = QDir(folder).filePath(name);
        QString fileError;
        if (writeFileWhole(path, bytes, &fileError, kOwnerOnly)) {
            qCDebug(lcRecognition).noquote() << "[Recognition]" << runId << "saved:" << path << "bytes =" << bytes.size();
        } else {
            qCWarning(lcRecognition) << "[Recognition]" << runId << "cannot save diagnostics:" << path << fileError;
            // Later failures are logged but do not replace the first message.
            if (ok)
                *message = fileError;
            ok = false;
        }
    }
    // Set even when some files failed, so the caller can still show where the others are. The
    // early returns above leave it untouched.
    if (savedFolder)
        *savedFolder = folder;
    return ok;
}
