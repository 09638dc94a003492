#include "SyntheticScene.h"

#include <recognition/WorkpieceRecognition.h>
#include <stockfinder/Error.h>
#include <stockfinder/SourceProfile.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <clocale>
#include <functional>

namespace {

using nlohmann::json;
using fenrik::sf::test::SceneSetup;

QImage toQImage(const cv::Mat &bgr)
{
    QImage image(bgr.cols, bgr.rows, QImage::Format_RGB888);
    for (int r = 0; r < bgr.rows; ++r) {
        uchar *line = image.scanLine(r);
        for (int c = 0; c < bgr.cols; ++c) {
            const cv::Vec3b p = bgr.at<cv::Vec3b>(r, c);
            line[3 * c] = p[2];
            line[3 * c + 1] = p[1];
            line[3 * c + 2] = p[0];
        }
    }
    return image;
}

SceneSetup tinySetup()
{
    SceneSetup tiny;
    tiny.image_size = {64, 48};
    tiny.focal_px = 950.0 * 64 / 1280;
    tiny.supersample = 1;
    return tiny;
}

struct GateCase {
    const char *name;
    std::function<void(json &camera, json &result)> mutate;
};

std::ostream &operator<<(std::ostream &out, const GateCase &c)
{
    return out << c.name;
}

class CalibrationGateParity : public ::testing::TestWithParam<GateCase> {};

// What the panel's gate lets through is what the library reads, and the other way round.
TEST_P(CalibrationGateParity, GateAndLibraryAgree)
{
    static const auto scene = fenrik::sf::test::renderScene(tinySetup());
    json camera = json::parse(scene.camera_json), result = json::parse(scene.calibration_json);
    GetParam().mutate(camera, result);
    MachineRecognitionInput input;
    input.camera_json = QByteArray::fromStdString(camera.dump());
    input.calibration_json = QByteArray::fromStdString(result.dump());
    RecognitionCalibration calibration;
    QString error;
    const bool gate = input.readCalibration(&calibration, &error);
    bool library = true;
    std::string why;
    try {
        fenrik::sf::detail::readSourceTexts(camera.dump(), result.dump(), fenrik::sf::sceneRequestOptions());
    } catch (const fenrik::sf::Error &e) {
        library = false;
        why = e.what();
    }
    EXPECT_EQ(gate, library) << "gate: " << error.toStdString() << " library: " << why;
}

INSTANTIATE_TEST_SUITE_P(
    Documents, CalibrationGateParity,
    ::testing::Values(
        GateCase{"Valid", [](json &, json &) {}},
        GateCase{"ValidAsOne", [](json &, json &r) { r["valid"] = 1; }},
        GateCase{"DemoAsZero", [](json &c, json &) { c["demo_only"] = 0; }},
        GateCase{"DemoAsText", [](json &c, json &) { c["demo_only"] = "false"; }},
        GateCase{"DemoMissing", [](json &, json &r) { r.erase("demo_only"); }},
        GateCase{"SchemaAsFloat", [](json &c, json &) { c["schema_version"] = 1.0; }},
        GateCase{"SchemaAsText", [](json &c, json &) { c["schema_version"] = "1"; }},
        GateCase{"MirrorTwo", [](json &c, json &) { c["hmirror"] = 2; }},
        GateCase{"NegativeGeneration", [](json &, json &r) { r["generation"] = -1; }},
        GateCase{"SixDistortion", [](json &c, json &) { c["D"].push_back(0.0); }},
        GateCase{"DuplicateIds", [](json &, json &r) { r["captures"][1]["capture_id"] = 0; }},
        GateCase{"SwappedCaptures", [](json &, json &r) { std::swap(r["captures"][0], r["captures"][1]); }},
        GateCase{"ThirdCapture", [](json &, json &r) { r["captures"].push_back(r["captures"][0]); }},
        GateCase{"Y1049", [](json &, json &r) {
                     r["captures"][0]["actual_table_y_mm"] = 100.0;
                     r["captures"][1]["actual_table_y_mm"] = 104.9;
                 }},
        GateCase{"OversizedImage", [](json &c, json &) {
                     c["image_width_px"] = 5000;
                     c["image_height_px"] = 4001;
                 }}),
    [](const ::testing::TestParamInfo<GateCase> &p) { return std::string(p.param.name); });

// A calibration in a folder named outside ASCII, under a comma-decimal locale, as the
// panel's file mode hands it over.
class RecognitionRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        setup.objects.push_back({});
        setup.objects[0].center_mm = {100, 60};
        setup.objects[0].angle_deg = 6;
        scene = fenrik::sf::test::renderScene(setup);
        const QString folder = dir.filePath(QStringLiteral("标定 é"));
        QDir().mkpath(folder);
        input.camera_file = folder + QStringLiteral("/VCalInput.json");
        input.calibration_file = folder + QStringLiteral("/VCalResult.json");
        write(input.camera_file, scene.camera_json);
        write(input.calibration_file, scene.calibration_json);
        input.probe_type = BossCorner;
        for (int i = 0; i < 2; ++i) {
            input.frames[i] = toQImage(scene.images[size_t(i)]);
            input.capture_y_mm[i] = setup.capture_y_mm[size_t(i)];
        }
        const char *previous = std::setlocale(LC_ALL, nullptr);
        saved = previous ? previous : "C";
        std::setlocale(LC_ALL, "de_DE.UTF-8");
    }
    void TearDown() override { std::setlocale(LC_ALL, saved.c_str()); }

    static void write(const QString &path, const std::string &text)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.data(), qint64(text.size()));
    }

    QTemporaryDir dir;
    SceneSetup setup;
    fenrik::sf::test::RenderedScene scene;
    MachineRecognitionInput input;
    std::string saved;
};

TEST_F(RecognitionRun, FindsTheWorkpieceCornersInMachineMillimetres)
{
    const MachineRecognitionResult result = runWorkpieceRecognition(input);
    ASSERT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    EXPECT_EQ(result.status, MachineRecognitionRegions::Recognised);
    EXPECT_FALSE(result.image.isNull());
    ASSERT_FALSE(result.points.isEmpty());
    const auto truth = fenrik::sf::test::machineCorners(setup, setup.objects[0]);
    int corners = 0;
    for (const MachineRecognitionPoint &p : result.points) {
        ASSERT_TRUE(p.machineValid);
        double best = 1e9;
        for (const auto &t : truth)
            best = std::min(best, std::hypot(t.x - p.machineX, t.y - p.machineY));
        corners += best < 0.5;
    }
    EXPECT_EQ(corners, 4);
}

TEST_F(RecognitionRun, SwappedFramesAreAccepted)
{
    std::swap(input.frames[0], input.frames[1]);
    std::swap(input.capture_y_mm[0], input.capture_y_mm[1]);
    const MachineRecognitionResult result = runWorkpieceRecognition(input);
    EXPECT_TRUE(result.error.isEmpty()) << result.error.toStdString();
}

TEST_F(RecognitionRun, FramesOffTheCalibrationAreRefused)
{
    const QString frames = QStringLiteral(
        "Recognition frames must match the calibration resolution and capture Y positions (within 0.01 mm).");
    MachineRecognitionInput off = input;
    off.capture_y_mm[1] += 0.011;
    EXPECT_EQ(runWorkpieceRecognition(off).error, frames);
    MachineRecognitionInput same = input;
    same.capture_y_mm[1] = same.capture_y_mm[0];
    EXPECT_EQ(runWorkpieceRecognition(same).error, frames);
    MachineRecognitionInput small = input;
    small.frames[0] = small.frames[0].copy(0, 0, small.frames[0].width() - 1, small.frames[0].height());
    EXPECT_EQ(runWorkpieceRecognition(small).error, frames);
}

TEST_F(RecognitionRun, TheLibraryRefusalIsTheErrorText)
{
    json result = json::parse(scene.calibration_json);
    result["measured_baseline_mm"] = result["measured_baseline_mm"].get<double>() + 0.5;
    write(input.calibration_file, result.dump());
    const MachineRecognitionResult r = runWorkpieceRecognition(input);
    EXPECT_EQ(r.error, QStringLiteral("K/H and reported baseline are inconsistent"));
    EXPECT_EQ(r.status, MachineRecognitionRegions::Failed);
}

// Every run that passes its checks keeps its record with the result; nothing is written to the
// disk by the run itself.
TEST_F(RecognitionRun, TheRunKeepsItsRecordAndWritesNothing)
{
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());
    const MachineRecognitionResult result = runWorkpieceRecognition(input);
    qputenv("HOME", oldHome);
    ASSERT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    QStringList names;
    for (const auto &file : result.diagnosticFiles)
        names << file.first;
    EXPECT_EQ(names, (QStringList{QStringLiteral("input_capture_1.png"), QStringLiteral("input_capture_2.png"),
                                  QStringLiteral("camera_parameters.json"), QStringLiteral("calibration_result.json"),
                                  QStringLiteral("algorithm_input.json"), QStringLiteral("result_view_0.png"),
                                  QStringLiteral("result_view_1.png"), QStringLiteral("algorithm_result.json")}));
    EXPECT_TRUE(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    const auto bytes = [&](const QString &name) {
        for (const auto &file : result.diagnosticFiles)
            if (file.first == name)
                return file.second;
        return QByteArray();
    };
    EXPECT_EQ(bytes(QStringLiteral("calibration_result.json")), QByteArray::fromStdString(scene.calibration_json));
    const QJsonObject in = QJsonDocument::fromJson(bytes(QStringLiteral("algorithm_input.json"))).object();
    const QJsonArray captures = in.value(QStringLiteral("captures")).toArray();
    ASSERT_EQ(captures.size(), 2);
    // Each capture names the calibrated view it was taken at.
    RecognitionCalibration calibration;
    ASSERT_TRUE(input.readCalibration(&calibration));
    for (int i = 0; i < 2; ++i) {
        const int view = std::abs(input.capture_y_mm[i] - calibration.view_y_mm[0]) <= 0.01 ? 0 : 1;
        EXPECT_EQ(captures.at(i).toObject().value(QStringLiteral("calibration_view")).toInt(), view);
    }
    EXPECT_EQ(in.value(QStringLiteral("camera_json")).toString(), QString());
    EXPECT_EQ(in.value(QStringLiteral("host_probe_type")).toInt(), BossCorner);
    const QJsonObject out = QJsonDocument::fromJson(bytes(QStringLiteral("algorithm_result.json"))).object();
    EXPECT_EQ(out.value(QStringLiteral("status")).toString(), QStringLiteral("ok"));
    EXPECT_EQ(out.value(QStringLiteral("categories")).toObject().size(), 5);
    EXPECT_FALSE(QImage::fromData(bytes(QStringLiteral("result_view_0.png")), "PNG").isNull());

    // A run refused by its frame check leaves no record.
    MachineRecognitionInput off = input;
    off.capture_y_mm[1] += 0.5;
    EXPECT_TRUE(runWorkpieceRecognition(off).diagnosticFiles.isEmpty());
}

} // namespace

namespace {

// A bore in the workpiece reaches the wizard as a pocket centre where it was drawn.
TEST(RecognitionRunFeatures, ABoreIsOfferedAsAPocketCentre)
{
    SceneSetup setup;
    fenrik::sf::test::SceneObject plate;
    plate.center_mm = {100, 60};
    plate.length_mm = 80;
    plate.width_mm = 60;
    plate.angle_deg = 4;
    plate.height_mm = 14;
    fenrik::sf::test::InnerFeature bore;
    bore.kind = fenrik::sf::test::InnerFeature::Kind::Bore;
    bore.round = true;
    bore.offset_mm = {15, -5};
    bore.radius_mm = 8;
    bore.depth_mm = 6;
    plate.features = {bore};
    setup.objects = {plate};
    const auto scene = fenrik::sf::test::renderScene(setup);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    MachineRecognitionInput input;
    input.camera_file = dir.filePath(QStringLiteral("VCalInput.json"));
    input.calibration_file = dir.filePath(QStringLiteral("VCalResult.json"));
    for (const auto &[path, text] : {std::pair{input.camera_file, scene.camera_json},
                                     std::pair{input.calibration_file, scene.calibration_json}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.data(), qint64(text.size()));
    }
    input.probe_type = PocketCentre;
    for (int i = 0; i < 2; ++i) {
        input.frames[i] = toQImage(scene.images[size_t(i)]);
        input.capture_y_mm[i] = setup.capture_y_mm[size_t(i)];
    }
    const MachineRecognitionResult result = runWorkpieceRecognition(input);
    ASSERT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    const cv::Point2d truth = fenrik::sf::test::machineCentre(setup, plate, bore);
    bool found = false;
    for (const MachineRecognitionPoint &p : result.points)
        found = found || (p.machineValid && std::hypot(p.machineX - truth.x, p.machineY - truth.y) < 0.5);
    EXPECT_TRUE(found) << result.points.size() << " points";

    // The preview is plain: the bore's outline is a circle around its centre at the preview's
    // scale (3 pixels per mm) for the result view to draw.
    ASSERT_FALSE(result.points.isEmpty());
    const QPointF centre = result.points.front().pixel;
    int circles = 0;
    for (const MachineRecognitionOutline &outline : result.outlines) {
        if (outline.points.size() < 8)
            continue;
        ++circles;
        for (const QPointF &p : outline.points)
            EXPECT_NEAR(std::hypot(p.x() - centre.x(), p.y() - centre.y()), bore.radius_mm * 3.0, 1.5);
    }
    EXPECT_EQ(circles, 1);
}

} // namespace
