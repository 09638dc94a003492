/*
 * Checks the record kept of a recognition run: its input, its result and its images as JSON
 * documents and PNG files. The writers collect named byte arrays in the files list of
 * RecognitionDiagnostics and log a compact copy without image data. Nothing in these tests reaches
 * the disk until exportRecognitionDiagnostics is called with that list. The tests begin with the
 * number, matrix and log helpers, go on to storing and exporting, and end with the full result and
 * input documents.
 */
#include <recognition/internal/RecognitionDiagnostics.h>
#include <stockfinder/Scene.h>

#include <support/LogCapture.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <opencv2/core.hpp>

#include <cmath>
#include <limits>

namespace {

using fenrik::test::LogCapture;

TEST(RecognitionDiagnostics, NumbersThatJsonCannotHoldBecomeNamedStrings)
{
    const double inf = std::numeric_limits<double>::infinity();
    // JSON has no notation for NaN or the infinities, so finite values stay numbers and the rest
    // become strings that still tell the two signs apart.
    EXPECT_EQ(jsonNumber(1.25), QJsonValue(1.25));
    EXPECT_EQ(jsonNumber(std::nan("")), QJsonValue(QStringLiteral("NaN")));
    EXPECT_EQ(jsonNumber(inf), QJsonValue(QStringLiteral("+Infinity")));
    EXPECT_EQ(jsonNumber(-inf), QJsonValue(QStringLiteral("-Infinity")));
}

TEST(RecognitionDiagnostics, TheLogCopyDropsEveryBase64MemberInAnyCase)
{
    // A member is dropped when its name ends in base64, whatever the case. base64_note only begins
    // with it and stays. The nested object shows that arrays are searched as well, and that the
    // other members around a dropped one survive.
    const QJsonObject document{
        {QStringLiteral("PNG_BASE64"), QStringLiteral("x")},
        {QStringLiteral("Base64"), QStringLiteral("x")},
        {QStringLiteral("base64_note"), QStringLiteral("kept")},
        {QStringLiteral("images"),
         QJsonArray{QJsonObject{{QStringLiteral("raw_base64"), QStringLiteral("x")}, {QStringLiteral("view_index"), 1}}}}};
    const QJsonObject expected{{QStringLiteral("base64_note"), QStringLiteral("kept")},
                               {QStringLiteral("images"), QJsonArray{QJsonObject{{QStringLiteral("view_index"), 1}}}}};
    EXPECT_EQ(withoutBase64(document).toObject(), expected);
}

TEST(RecognitionDiagnostics, LogPartsAreAtMost4096CharactersAndKeepSurrogatePairsWhole)
{
    using Parts = QList<QPair<int, int>>;
    // Each pair is a start and an end offset, with the end excluded, so the last part here holds
    // 10000 - 8192 = 1808 characters.
    EXPECT_EQ(diagnosticLogParts(QString(10000, QLatin1Char('a'))), (Parts{{0, 4096}, {4096, 8192}, {8192, 10000}}));
    // An exact multiple of the limit must not produce an empty part at the end.
    EXPECT_EQ(diagnosticLogParts(QString(4096, QLatin1Char('a'))), (Parts{{0, 4096}}));
    EXPECT_TRUE(diagnosticLogParts(QString()).isEmpty());
    // A pair across the boundary moves whole into the next part.
    const QString pair = QString::fromUtf8("\xF0\x9F\x98\x80");
    // The pair takes two QChars, at offsets 4095 and 4096, so a cut at 4096 would separate them.
    // The first part ends one short instead, and the second runs to the full length of 4095 + 2 +
    // 1 = 4098.
    const QString text = QString(4095, QLatin1Char('a')) + pair + QStringLiteral("b");
    EXPECT_EQ(diagnosticLogParts(text), (Parts{{0, 4095}, {4095, 4098}}));
}

TEST(RecognitionDiagnostics, MatricesArePngWhenTheyCanBeAndRawOtherwise)
{
    // Four columns of three bytes give the stride of 12. OpenCV encodes the type as depth plus
    // (channels - 1) * 8, which is 0 + 2 * 8 = 16 for CV_8UC3.
    cv::Mat colour(3, 4, CV_8UC3, cv::Scalar(10, 20, 30));
    const QJsonObject png = matrixJson(colour);
    EXPECT_EQ(png.value(QStringLiteral("mime_type")).toString(), QStringLiteral("image/png"));
    EXPECT_EQ(png.value(QStringLiteral("type")).toInt(), 16);
    EXPECT_EQ(png.value(QStringLiteral("row_stride_bytes")).toInt(), 12);
    EXPECT_FALSE(png.contains(QStringLiteral("raw_base64")));

    LogCapture log;
    // PNG cannot hold 32-bit floats, so the pixels are kept raw: 3 columns * 4 bytes = 12 per row,
    // and 2 rows make 24 bytes after decoding.
    cv::Mat depth(2, 3, CV_32FC1, cv::Scalar(1.5));
    const QJsonObject raw = matrixJson(depth);
    EXPECT_FALSE(raw.contains(QStringLiteral("png_base64")));
    EXPECT_EQ(raw.value(QStringLiteral("raw_row_bytes")).toInt(), 12);
    EXPECT_EQ(QByteArray::fromBase64(raw.value(QStringLiteral("raw_base64")).toString().toLatin1()).size(), 24);
    EXPECT_TRUE(log.contains(QStringLiteral("cannot encode diagnostic matrix as PNG; recorded raw pixels instead")));

    // An empty matrix has no pixels to encode but still yields a descriptive object.
    EXPECT_EQ(matrixJson(cv::Mat()).size(), 7);
}

TEST(RecognitionDiagnostics, WritingADocumentKeepsItAndLogsItsCompactCopy)
{
    LogCapture log({QStringLiteral("fenrik.recognition")});
    RecognitionDiagnostics diagnostics;
    // Export accepts only ids of this shape as a folder name, so the two must change together. An
    // id with upper-case hex digits or with "/x" appended is refused.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{8}_\\d{6}_\\d{3}_[0-9a-f]{8}$")).match(diagnostics.runId).hasMatch())
        << diagnostics.runId.toStdString();
    writeDiagnosticDocument(diagnostics, QStringLiteral("algorithm_result"),
                            QJsonObject{{QStringLiteral("status"), QStringLiteral("ok")},
                                        {QStringLiteral("base64"), QStringLiteral("AAAA")}});
    ASSERT_EQ(diagnostics.files.size(), 1);
    EXPECT_EQ(diagnostics.files.at(0).first, QStringLiteral("algorithm_result.json"));
    // The stored document keeps the base64 member; only the logged copy loses it.
    EXPECT_TRUE(QJsonDocument::fromJson(diagnostics.files.at(0).second).object().contains(QStringLiteral("base64")));
    // Parts are numbered from 1 but offsets count from 0. The closing END line gives the number of
    // parts, so a reader of the log can tell whether a document is complete.
    EXPECT_TRUE(log.contains(diagnostics.runId + QStringLiteral(" algorithm_result part=1 offset=0 {\"status\":\"ok\"}")));
    EXPECT_TRUE(log.contains(QStringLiteral("algorithm_result END, parts = 1")));
}

TEST(RecognitionDiagnostics, AWriterThatThrowsIsLoggedAndTheRunGoesOn)
{
    LogCapture log;
    RecognitionDiagnostics diagnostics;
    // The exception must stop inside the stage: if it came out, this test would fail, and in a
    // real run a diagnostics problem would end the recognition. The log line joins the stage name
    // with the exception's text.
    runDiagnosticStage(diagnostics, "result", [] { throw std::runtime_error("disk gone"); });
    EXPECT_TRUE(log.contains(QStringLiteral("result diagnostics failed: disk gone")));
}

// The record reaches the disk only where the user exports it: folders and files for the user
// alone.
TEST(RecognitionDiagnostics, ExportWritesTheRunsFilesForTheUserAlone)
{
    QTemporaryDir chosen;
    RecognitionDiagnostics diagnostics;
    // This only adds an entry to the list in memory; the files appear on disk with the export
    // below.
    saveDiagnosticFile(diagnostics, QStringLiteral("adapter_error.json"), "{}");
    saveDiagnosticFile(diagnostics, QStringLiteral("input_capture_1.png"), "png");
    QString folder, error;
    ASSERT_TRUE(exportRecognitionDiagnostics(diagnostics.runId, diagnostics.files, chosen.path(), &folder, &error))
        << error.toStdString();
    EXPECT_EQ(folder, QDir(chosen.path()).filePath(QStringLiteral("FenrikRecognition/") + diagnostics.runId));
    QFile file(QDir(folder).filePath(QStringLiteral("input_capture_1.png")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("png"));
    // Covers every group and other bit. The owner bits are checked separately, because a folder
    // needs the execute bit to be entered.
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                      | QFile::WriteOther | QFile::ExeOther;
    // Masking is needed because QFileInfo also reports the rights of the current user as separate
    // flags, which would break a plain comparison.
    EXPECT_EQ(QFileInfo(file).permissions() & (others | QFile::ReadOwner | QFile::WriteOwner),
              QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(QFileInfo(folder).permissions() & others, QFile::Permissions());
    // The shared parent folder FenrikRecognition is held to the same rule as the run's own folder.
    EXPECT_EQ(QFileInfo(QFileInfo(folder).path()).permissions() & others, QFile::Permissions());
    // Hidden files are listed too, so a leftover temporary file would raise the count above the
    // two that were saved.
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size() == 2);

    // Only a run id the runner makes names a folder.
    for (const char *bad : {"../../etc", "", "20261219_101010_123_ABCDEF12", "20261219_101010_123_abcdef12/x"})
        EXPECT_FALSE(exportRecognitionDiagnostics(QLatin1String(bad), diagnostics.files, chosen.path(), &folder, &error))
            << bad;
}

// Finds a stored file by its exact name and parses it. A missing file is recorded as a test
// failure and gives an empty object, so the caller carries on and its own checks fail as well.
// Content that is not valid JSON gives an empty object without that message.
QJsonObject documentOf(const RecognitionDiagnostics &diagnostics, const QString &file)
{
    for (const auto &entry : diagnostics.files)
        if (entry.first == file)
            return QJsonDocument::fromJson(entry.second).object();
    ADD_FAILURE() << "no " << file.toStdString();
    return {};
}

// Unset sizes are null, unknown shapes say so, numbers JSON cannot hold are named, and only
// views with a picture get a picture file.
TEST(RecognitionDiagnostics, TheResultDocumentWritesEveryRegionMember)
{
    fenrik::sf::SceneResult result;
    result.status = "ok";
    // Only the second view gets a picture; the first stays empty. The document still lists both
    // views, but only result_view_1.png is written.
    result.images[1] = {QByteArray("png bytes").toBase64().toStdString(), 640, 480};
    fenrik::sf::SimpleRegion odd;
    odd.workpiece_id = 4;
    // 7 is cast on purpose to a value without a known name: the document then says "unknown" and
    // keeps the number in shape_value.
    odd.shape = fenrik::sf::Shape(7);
    odd.height_mm = std::numeric_limits<double>::quiet_NaN();
    odd.length_mm = 12.5;
    odd.width_mm = std::numeric_limits<double>::infinity();
    odd.points.push_back({cv::Point3d(1, 2, -std::numeric_limits<double>::infinity()),
                          {cv::Point2d(3, 4), cv::Point2d(5, 6)}});
    result.categories[fenrik::sf::category::kProtrusionRectangle] = {odd};
    RecognitionDiagnostics diagnostics;
    dumpAlgorithmResult(diagnostics, result);
    QStringList names;
    for (const auto &entry : diagnostics.files)
        names << entry.first;
    // The order matters here: pictures are stored before the document.
    EXPECT_EQ(names, (QStringList{QStringLiteral("result_view_1.png"), QStringLiteral("algorithm_result.json")}));
    EXPECT_EQ(diagnostics.files.first().second, QByteArray("png bytes"));
    const QJsonObject document = documentOf(diagnostics, QStringLiteral("algorithm_result.json"));
    EXPECT_EQ(document.value(QStringLiteral("status")).toString(), QStringLiteral("ok"));
    const QJsonArray images = document.value(QStringLiteral("images")).toArray();
    ASSERT_EQ(images.size(), 2);
    EXPECT_EQ(images.at(1).toObject().value(QStringLiteral("view_index")).toInt(), 1);
    EXPECT_EQ(images.at(1).toObject().value(QStringLiteral("width_px")).toInt(), 640);
    const QJsonObject categories = document.value(QStringLiteral("categories")).toObject();
    // QJsonObject returns its keys sorted. All five categories are present although only one was
    // filled, so a reader need not handle a missing one.
    EXPECT_EQ(categories.keys(), (QStringList{QStringLiteral("groove_circle"), QStringLiteral("groove_rectangle"),
                                              QStringLiteral("normal"), QStringLiteral("protrusion_circle"),
                                              QStringLiteral("protrusion_rectangle")}));
    const QJsonObject region = categories.value(QStringLiteral("protrusion_rectangle")).toArray().at(0).toObject();
    // radius_mm was never set and becomes null, while height_mm was set to NaN and becomes a
    // string, which keeps "not measured" apart from "measured badly". Comparing whole objects also
    // catches an extra or missing member.
    const QJsonObject expected{
        {QStringLiteral("workpiece_id"), 4},
        {QStringLiteral("shape"), QStringLiteral("unknown")},
        {QStringLiteral("shape_value"), 7},
        {QStringLiteral("height_mm"), QStringLiteral("NaN")},
        {QStringLiteral("length_mm"), 12.5},
        {QStringLiteral("width_mm"), QStringLiteral("+Infinity")},
        {QStringLiteral("radius_mm"), QJsonValue(QJsonValue::Null)},
        {QStringLiteral("points"),
         QJsonArray{QJsonObject{
             {QStringLiteral("machine_mm"),
              QJsonObject{{QStringLiteral("x"), 1}, {QStringLiteral("y"), 2}, {QStringLiteral("z"), QStringLiteral("-Infinity")}}},
             {QStringLiteral("pixel"), QJsonArray{QJsonObject{{QStringLiteral("x"), 3}, {QStringLiteral("y"), 4}},
                                                  QJsonObject{{QStringLiteral("x"), 5}, {QStringLiteral("y"), 6}}}}}}}};
    EXPECT_EQ(region, expected);
}

// In text mode the sources are the texts and the paths are empty; a source file that cannot be
// read is an empty copy and a warning, and the run's record goes on.
TEST(RecognitionDiagnostics, TheInputDocumentNamesItsSources)
{
    fenrik::sf::SceneRequest request;
    for (auto &capture : request.captures)
        capture.image = cv::Mat(2, 3, CV_8UC3, cv::Scalar(1, 2, 3));
    // The captures come in the opposite order to the calibration views, and the first is off by
    // 0.004 mm. Each must be matched by its Y position within a tolerance: 150.004 goes to view 1
    // at 150.0, and 100.0 to view 0.
    request.captures[0].machine_y_mm = 150.004;
    request.captures[1].machine_y_mm = 100.0;
    request.camera_json = "{\"camera\": \"é\"}";
    request.calibration_json = "{}";
    RecognitionCalibration calibration;
    calibration.view_y_mm[0] = 100.0;
    calibration.view_y_mm[1] = 150.0;
    RecognitionDiagnostics diagnostics;
    dumpAlgorithmInput(diagnostics, request, PocketCorner, calibration);
    QJsonObject document = documentOf(diagnostics, QStringLiteral("algorithm_input.json"));
    EXPECT_EQ(document.value(QStringLiteral("camera_file")).toString(), QString());
    // The accented letter proves that the text passes through as UTF-8 without being damaged.
    EXPECT_EQ(document.value(QStringLiteral("camera_source_utf8")).toString(), QStringLiteral("{\"camera\": \"é\"}"));
    EXPECT_EQ(document.value(QStringLiteral("host_probe_type")).toInt(), PocketCorner);
    const QJsonArray captures = document.value(QStringLiteral("captures")).toArray();
    ASSERT_EQ(captures.size(), 2);
    EXPECT_EQ(captures.at(0).toObject().value(QStringLiteral("calibration_view")).toInt(), 1);
    EXPECT_EQ(captures.at(1).toObject().value(QStringLiteral("calibration_view")).toInt(), 0);
    // Picture names count from 1, while the captures array counts from 0.
    EXPECT_EQ(captures.at(1).toObject().value(QStringLiteral("png_file")).toString(),
              QStringLiteral("input_capture_2.png"));

    LogCapture log;
    // A fresh record is needed because documentOf returns the first match and would find the
    // earlier input document again.
    RecognitionDiagnostics unread;
    request.camera_json.clear();
    // u8path reads the bytes as UTF-8 whatever the platform's own encoding, so the accented folder
    // name reaches the document and the log intact.
    request.camera_file = std::filesystem::u8path("/nonexistent/é/VCalInput.json");
    dumpAlgorithmInput(unread, request, PocketCorner, calibration);
    document = documentOf(unread, QStringLiteral("algorithm_input.json"));
    // The path is recorded even though reading it failed, so the record still shows which source
    // was asked for.
    EXPECT_EQ(document.value(QStringLiteral("camera_file")).toString(), QStringLiteral("/nonexistent/é/VCalInput.json"));
    EXPECT_EQ(document.value(QStringLiteral("camera_source_utf8")).toString(), QString());
    EXPECT_TRUE(log.contains(QStringLiteral("cannot read diagnostic parameter source: \"/nonexistent/é/VCalInput.json\"")))
        << log.text().toStdString();
}

} // namespace
