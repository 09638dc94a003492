/*
 * Checks the way from calibration documents and two camera frames to the wizard's result, with
 * rendered scenes standing in for a machine. Two parameterised suites mutate valid calibration
 * JSON and watch what readCalibration accepts, one against the library's own reader, the other
 * against exact error texts. The RecognitionRun fixture and the bore test send rendered frames
 * through the real library, with the calibration in files. RecognitionAnswers hands
 * runWorkpieceRecognition a callback instead: a test edits the input and a ready-made answer,
 * calls run(), then inspects the recorded request and the converted result.
 */
#include "SyntheticScene.h"

#include <recognition/WorkpieceRecognition.h>
#include <stockfinder/Error.h>
#include <stockfinder/SourceProfile.h>
#include <support/LogCapture.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <clocale>
#include <functional>
#include <limits>
#include <set>
#include <tuple>

namespace {

using nlohmann::json;
using fenrik::sf::test::SceneSetup;

// Copies pixel by pixel into an image that owns its memory, so the result may outlive the cv::Mat.
// The matrix must be 8-bit with three channels, because at<cv::Vec3b> reinterprets the data and
// converts nothing.
QImage toQImage(const cv::Mat &bgr)
{
    QImage image(bgr.cols, bgr.rows, QImage::Format_RGB888);
    for (int r = 0; r < bgr.rows; ++r) {
        // The row pointer is fetched anew for each row because QImage pads rows to 4 bytes: 63
        // pixels take 189 bytes but occupy 192, so one running pointer would drift by 3 bytes a
        // row.
        uchar *line = image.scanLine(r);
        for (int c = 0; c < bgr.cols; ++c) {
            const cv::Vec3b p = bgr.at<cv::Vec3b>(r, c);
            // OpenCV keeps blue first and RGB888 keeps red first, so the outer channels change
            // places: BGR (20, 10, 200) is stored as 200, 10, 20.
            line[3 * c] = p[2];
            line[3 * c + 1] = p[1];
            line[3 * c + 2] = p[0];
        }
    }
    return image;
}

// A small scene that renders quickly, for tests that need calibration texts that agree with each
// other but no recognisable picture. The answer tests repeat its 64 x 48 as literals, in preview
// sizes, in the last pixel they read and in a crop to 63 columns, so a change of size has to be
// carried there too.
SceneSetup tinySetup()
{
    SceneSetup tiny;
    tiny.image_size = {64, 48};
    // The focal length shrinks with the image width, 950 * 64 / 1280 = 47.5 px, which keeps the
    // horizontal field of view of a 1280 px wide image at 950 px.
    tiny.focal_px = 950.0 * 64 / 1280;
    tiny.supersample = 1;
    return tiny;
}

// One edit to a pair of valid documents. No verdict is stored with it, because the test only asks
// whether two readers agree.
struct GateCase {
    const char *name;
    std::function<void(json &camera, json &result)> mutate;
};

// GoogleTest finds this through the argument's namespace when it prints a parameter; without it a
// failure would show the struct as raw bytes.
std::ostream &operator<<(std::ostream &out, const GateCase &c)
{
    return out << c.name;
}

class CalibrationGateParity : public ::testing::TestWithParam<GateCase> {};

// What the panel's gate lets through is what the library reads, and the other way round.
TEST_P(CalibrationGateParity, GateAndLibraryAgree)
{
    // Rendered once and shared by the cases. Each case parses its own copies below, so an edit
    // never reaches the next one.
    static const auto scene = fenrik::sf::test::renderScene(tinySetup());
    json camera = json::parse(scene.camera_json), result = json::parse(scene.calibration_json);
    GetParam().mutate(camera, result);
    MachineRecognitionInput input;
    // Both readers get the same serialised text, so a disagreement cannot come from formatting.
    // The dump writes the float 1.0 as "1.0" and not "1", so SchemaAsFloat still reaches them as a
    // float.
    input.camera_json = QByteArray::fromStdString(camera.dump());
    input.calibration_json = QByteArray::fromStdString(result.dump());
    RecognitionCalibration calibration;
    QString error;
    const bool gate = input.readCalibration(&calibration, &error);
    // The library says no by throwing, so a plain return counts as acceptance. Only its own Error
    // type is a refusal; any other exception escapes and fails the case.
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

// The case names become part of the test names, so they must be unique and keep to letters, digits
// and underscores.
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
                     // The two views are 104.9 - 100.0 = 4.9 mm apart, just under the 5 mm that
                     // the text suite below shows to be accepted.
                     r["captures"][0]["actual_table_y_mm"] = 100.0;
                     r["captures"][1]["actual_table_y_mm"] = 104.9;
                 }},
        GateCase{"OversizedImage", [](json &c, json &) {
                     // 5000 x 4001 is 20,005,000 pixels, one row more than the 5000 x 4000 that
                     // LargestImage below has accepted.
                     c["image_width_px"] = 5000;
                     c["image_height_px"] = 4001;
                 }}),
    [](const ::testing::TestParamInfo<GateCase> &p) { return std::string(p.param.name); });

// A calibration in a folder named outside ASCII, under a comma-decimal locale, as the
// panel's file mode hands it over.
class RecognitionRun : public ::testing::Test {
protected:
    // The order counts: the object is placed before the scene is rendered from it, the files are
    // written from that scene, and the locale changes last, so rendering and its JSON texts are
    // done under the earlier one.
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
            // Frame and Y position share an index and must stay paired, because the run uses the Y
            // to tell which calibrated view a frame belongs to.
            input.frames[i] = toQImage(scene.images[size_t(i)]);
            input.capture_y_mm[i] = setup.capture_y_mm[size_t(i)];
        }
        // The returned pointer refers to storage that a later setlocale call may overwrite, so the
        // name is copied into a string before the change. Building that string from a null pointer
        // would be undefined, hence the fallback.
        const char *previous = std::setlocale(LC_ALL, nullptr);
        saved = previous ? previous : "C";
        // With this locale the C functions read and write 0.5 as "0,5", so a number parser that
        // follows it would stop at the point in the JSON. Where the system lacks the locale, the
        // call changes nothing.
        std::setlocale(LC_ALL, "de_DE.UTF-8");
    }
    // The C locale belongs to the whole process, so without this the tests that follow in the same
    // process would format numbers the German way.
    void TearDown() override { std::setlocale(LC_ALL, saved.c_str()); }

    // WriteOnly truncates, so a test may call this again on a file from SetUp and find only the
    // new text in it. The file is closed when the function returns, before a run opens it by path.
    // A failed ASSERT ends only this function and not its caller.
    static void write(const QString &path, const std::string &text)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.data(), qint64(text.size()));
    }

    // Deletes the folder and the calibration files with the fixture; the paths in the input point
    // into it, so it has to live as long as the runs.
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
        // Distance from this point to the nearest true corner. The start value lies far beyond
        // anything on a table, so the first corner always replaces it.
        double best = 1e9;
        for (const auto &t : truth)
            best = std::min(best, std::hypot(t.x - p.machineX, t.y - p.machineY));
        // The comparison adds 1 for a hit and 0 otherwise. A point farther off than 0.5 mm is not
        // a failure by itself, but the hits must come to exactly four: three found corners fail,
        // and so does a corner offered twice.
        corners += best < 0.5;
    }
    EXPECT_EQ(corners, 4);
}

TEST_F(RecognitionRun, SwappedFramesAreAccepted)
{
    // Frame and Y are swapped together, so each picture keeps its true position and only the index
    // order changes. Swapping one array alone would pair each picture with the other view's
    // position.
    std::swap(input.frames[0], input.frames[1]);
    std::swap(input.capture_y_mm[0], input.capture_y_mm[1]);
    const MachineRecognitionResult result = runWorkpieceRecognition(input);
    EXPECT_TRUE(result.error.isEmpty()) << result.error.toStdString();
}

TEST_F(RecognitionRun, FramesOffTheCalibrationAreRefused)
{
    const QString frames = QStringLiteral(
        "Recognition frames must match the calibration resolution and capture Y positions (within 0.01 mm).");
    // Each variant starts from a fresh copy of the valid input, so exactly one thing is wrong with
    // it, and all three must give the same text.
    MachineRecognitionInput off = input;
    // Just beyond the 0.01 mm tolerance; a shift of 0.009 mm is accepted in
    // ARefusedRunLeavesNoRecord.
    off.capture_y_mm[1] += 0.011;
    EXPECT_EQ(runWorkpieceRecognition(off).error, frames);
    MachineRecognitionInput same = input;
    // Each position matches a calibrated view on its own. The refusal comes from both frames
    // claiming the same view, which would leave the other without a picture.
    same.capture_y_mm[1] = same.capture_y_mm[0];
    EXPECT_EQ(runWorkpieceRecognition(same).error, frames);
    MachineRecognitionInput small = input;
    // One column less at full height: the size must match exactly, with no tolerance as for the
    // position.
    small.frames[0] = small.frames[0].copy(0, 0, small.frames[0].width() - 1, small.frames[0].height());
    EXPECT_EQ(runWorkpieceRecognition(small).error, frames);
}

TEST_F(RecognitionRun, TheLibraryRefusalIsTheErrorText)
{
    json result = json::parse(scene.calibration_json);
    // Only the reported baseline moves, by half a millimetre, while the matrices stay. The
    // document is still well formed and contradicts itself only when the numbers are compared.
    // Writing it replaces the file from SetUp.
    result["measured_baseline_mm"] = result["measured_baseline_mm"].get<double>() + 0.5;
    write(input.calibration_file, result.dump());
    const MachineRecognitionResult r = runWorkpieceRecognition(input);
    // The library's sentence arrives word for word, without the "Workpiece recognition failed: "
    // that precedes errors found while converting an answer.
    EXPECT_EQ(r.error, QStringLiteral("K/H and reported baseline are inconsistent"));
    EXPECT_EQ(r.status, MachineRecognitionRegions::Failed);
}

// Every run that passes its checks keeps its record with the result; nothing is written to the
// disk by the run itself.
TEST_F(RecognitionRun, TheRunKeepsItsRecordAndWritesNothing)
{
    // For the length of the run the home directory is an empty folder of the test's own, so files
    // that the run put there would show up in the listing further down.
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());
    const MachineRecognitionResult result = runWorkpieceRecognition(input);
    // Restored before the first assertion, because a failing ASSERT returns at once and would
    // leave later tests with a home directory that has been deleted.
    qputenv("HOME", oldHome);
    ASSERT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    QStringList names;
    for (const auto &file : result.diagnosticFiles)
        names << file.first;
    // The names are compared as a list, so their order is part of the expectation as well: the
    // inputs first, then the views and the result.
    EXPECT_EQ(names, (QStringList{QStringLiteral("input_capture_1.png"), QStringLiteral("input_capture_2.png"),
                                  QStringLiteral("camera_parameters.json"), QStringLiteral("calibration_result.json"),
                                  QStringLiteral("algorithm_input.json"), QStringLiteral("result_view_0.png"),
                                  QStringLiteral("result_view_1.png"), QStringLiteral("algorithm_result.json")}));
    EXPECT_TRUE(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    // Gives the first file of that name, or an empty array if there is none. A missing file then
    // becomes an empty JSON object or a null image and fails the expectations below instead of
    // crashing the test.
    const auto bytes = [&](const QString &name) {
        for (const auto &file : result.diagnosticFiles)
            if (file.first == name)
                return file.second;
        return QByteArray();
    };
    // Compared byte for byte with the text that SetUp wrote, so the record must hold the document
    // as supplied; parsing and serialising it again could change spacing or digits.
    EXPECT_EQ(bytes(QStringLiteral("calibration_result.json")), QByteArray::fromStdString(scene.calibration_json));
    const QJsonObject in = QJsonDocument::fromJson(bytes(QStringLiteral("algorithm_input.json"))).object();
    const QJsonArray captures = in.value(QStringLiteral("captures")).toArray();
    ASSERT_EQ(captures.size(), 2);
    // Each capture names the calibrated view it was taken at.
    RecognitionCalibration calibration;
    ASSERT_TRUE(input.readCalibration(&calibration));
    for (int i = 0; i < 2; ++i) {
        // The run has already accepted both positions, so each lies within 0.01 mm of one view and
        // the two views differ. A frame that is not at view 0 must therefore be at view 1.
        const int view = std::abs(input.capture_y_mm[i] - calibration.view_y_mm[0]) <= 0.01 ? 0 : 1;
        EXPECT_EQ(captures.at(i).toObject().value(QStringLiteral("calibration_view")).toInt(), view);
    }
    EXPECT_EQ(in.value(QStringLiteral("camera_json")).toString(), QString());
    EXPECT_EQ(in.value(QStringLiteral("host_probe_type")).toInt(), BossCorner);
    const QJsonObject out = QJsonDocument::fromJson(bytes(QStringLiteral("algorithm_result.json"))).object();
    EXPECT_EQ(out.value(QStringLiteral("status")).toString(), QStringLiteral("ok"));
    // The five are normal, and rectangle and circle for both grooves and protrusions.
    // AMissingCategoryFailsTheRun shows that an answer without one of them is refused.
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
    // The plate is 14 mm high and the bore 6 mm deep, so its floor lies 8 mm above the plate's
    // underside. The depth is well over the 2 mm minimum feature height difference that the
    // request carries, so the test does not hang on that threshold.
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
    // The pairs hold copies of path and text. Each file is closed at the end of its turn through
    // the loop, so both documents are complete on disk before the run reads them.
    for (const auto &[path, text] : {std::pair{input.camera_file, scene.camera_json},
                                     std::pair{input.calibration_file, scene.calibration_json}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.data(), qint64(text.size()));
    }
    // The probe type decides which points are offered: pocket centres here, where BossCorner would
    // give the outer corners of the same plate.
    input.probe_type = PocketCentre;
    for (int i = 0; i < 2; ++i) {
        input.frames[i] = toQImage(scene.images[size_t(i)]);
        input.capture_y_mm[i] = setup.capture_y_mm[size_t(i)];
    }
    const MachineRecognitionResult result = runWorkpieceRecognition(input);
    ASSERT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    const cv::Point2d truth = fenrik::sf::test::machineCentre(setup, plate, bore);
    // One valid point within 0.5 mm of the drawn centre is enough, and the loop does not object to
    // others. The point count is printed on failure, to tell an empty answer from a misplaced one.
    bool found = false;
    for (const MachineRecognitionPoint &p : result.points)
        found = found || (p.machineValid && std::hypot(p.machineX - truth.x, p.machineY - truth.y) < 0.5);
    EXPECT_TRUE(found) << result.points.size() << " points";

    // The preview is plain: the bore's outline is a circle around its centre at the preview's
    // scale (3 pixels per mm) for the result view to draw.
    ASSERT_FALSE(result.points.isEmpty());
    // Takes the first point as the bore's centre, which holds while the bore is the only pocket on
    // offer. A second pocket in the scene would need a search for the nearest point here.
    const QPointF centre = result.points.front().pixel;
    int circles = 0;
    for (const MachineRecognitionOutline &outline : result.outlines) {
        // A rectangle's outline has four points and a circle's is a ring of many, so fewer than
        // eight means that this is not the bore.
        if (outline.points.size() < 8)
            continue;
        ++circles;
        // The expected radius is 8 mm * 3 = 24 px, and the 1.5 px margin is half a millimetre, so
        // distances from 22.5 to 25.5 px pass.
        for (const QPointF &p : outline.points)
            EXPECT_NEAR(std::hypot(p.x() - centre.x(), p.y() - centre.y()), bore.radius_mm * 3.0, 1.5);
    }
    EXPECT_EQ(circles, 1);
}

} // namespace

namespace {

// The runner around answers of its own making: what reaches the library, and how every kind
// of answer is turned into the wizard's result.
class RecognitionAnswers : public ::testing::Test {
protected:
    // Rendered at the first call and shared by the tests of this fixture. It is returned as const,
    // so that no test can alter the texts the next one starts from.
    static const fenrik::sf::test::RenderedScene &scene()
    {
        static const auto rendered = fenrik::sf::test::renderScene(tinySetup());
        return rendered;
    }

    // Some tests call this again inside a loop to repair the input after a case has spoiled it, so
    // each input field that a case touches must be set here. It does not clear the recorded
    // requests, nor the answer's error text and categories; a test that needs those fresh has to
    // reset them itself.
    void SetUp() override
    {
        input.camera_json = QByteArray::fromStdString(scene().camera_json);
        input.calibration_json = QByteArray::fromStdString(scene().calibration_json);
        const SceneSetup setup = tinySetup();
        // Two plain colours with three different channel values each, so that exchanged frames and
        // exchanged red and blue both show in a single pixel.
        const QColor colours[2] = {QColor(200, 10, 20), QColor(30, 40, 220)};
        for (int i = 0; i < 2; ++i) {
            input.frames[i] = QImage(setup.image_size.width, setup.image_size.height, QImage::Format_RGB32);
            input.frames[i].fill(colours[i]);
            input.capture_y_mm[i] = setup.capture_y_mm[size_t(i)];
        }
        input.probe_type = BossCorner;
        // Status ok, two readable previews and no regions make the smallest answer that the run
        // accepts. The category keys come with a default SceneResult; erasing one is enough to
        // fail a run.
        answer.status = "ok";
        for (auto &image : answer.images)
            image = preview(64, 48);
    }

    // Makes a grey PNG in base64, the form in which the library delivers its views. A
    // declaredWidth of 0 states the true width; any other value makes the claim differ from the
    // picture, as preview(32, 24, 64) decodes to 32 columns but claims 64.
    static fenrik::sf::SimpleImage preview(int width, int height, int declaredWidth = 0)
    {
        QImage picture(width, height, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        return {png.toBase64().toStdString(), declaredWidth ? declaredWidth : width, height};
    }

    // Corners clockwise from the upper left, at one height, the same pixels in both views.
    static fenrik::sf::SimpleRegion rectangle(int workpiece, double x, double y, double z = 10.0)
    {
        fenrik::sf::SimpleRegion r;
        r.workpiece_id = workpiece;
        r.height_mm = z;
        r.length_mm = 12.0;
        r.width_mm = 8.0;
        // One pixel stands for one millimetre, so the 12 x 8 pixel corners agree with the length
        // and width above, and machine coordinates are the pixel plus (100, 50). For rectangle(1,
        // 4, 20) the corners run (4, 20), (16, 20), (16, 28), (4, 28), and the first lies at
        // machine (104, 70).
        for (const cv::Point2d &px : {cv::Point2d(x, y), cv::Point2d(x + 12, y), cv::Point2d(x + 12, y + 8),
                                      cv::Point2d(x, y + 8)})
            r.points.push_back({cv::Point3d(100 + px.x, 50 + px.y, z), {px, px}});
        return r;
    }

    // A circle carries its centre as its only point and its size as a radius, with no length or
    // width. Pixel and machine coordinates are offset as in rectangle(), so circle(2, 50, 30) is
    // centred at machine (150, 80).
    static fenrik::sf::SimpleRegion circle(int workpiece, double x, double y, double z = 10.0)
    {
        fenrik::sf::SimpleRegion r;
        r.workpiece_id = workpiece;
        r.shape = fenrik::sf::Shape::Circle;
        r.height_mm = z;
        r.radius_mm = 3.0;
        r.points.push_back({cv::Point3d(100 + x, 50 + y, z), {cv::Point2d(x, y), cv::Point2d(x, y)}});
        return r;
    }

    // The callback takes the library's place: it keeps a copy of the request and returns the
    // prepared answer. The requests add up over the runs of one test, so an empty list proves that
    // no run so far got past its checks.
    MachineRecognitionResult run()
    {
        return runWorkpieceRecognition(input, [this](const fenrik::sf::SceneRequest &request) {
            requests.push_back(request);
            return answer;
        });
    }

    static QStringList fileNames(const MachineRecognitionResult &result)
    {
        QStringList names;
        for (const auto &file : result.diagnosticFiles)
            names << file.first;
        return names;
    }

    // A test edits input and answer before run(), and run() fills the requests. GoogleTest builds
    // a new fixture for each test, so nothing carries over between tests, only between cases of a
    // loop.
    MachineRecognitionInput input;
    fenrik::sf::SceneResult answer;
    std::vector<fenrik::sf::SceneRequest> requests;
};

// Frames taken in the opposite order of the calibrated views reach the library in input
// order, as BGR copies, with the default options.
TEST_F(RecognitionAnswers, TheRequestCarriesBothFramesInInputOrderAsBgr)
{
    // Only the positions are exchanged, so frame 0 now counts as taken at view 1. The request must
    // still list it first, with its own Y, and not be sorted by view.
    std::swap(input.capture_y_mm[0], input.capture_y_mm[1]);
    const MachineRecognitionResult result = run();
    ASSERT_EQ(requests.size(), 1u);
    const fenrik::sf::SceneRequest &request = requests.front();
    for (int i = 0; i < 2; ++i) {
        const cv::Mat &image = request.captures[size_t(i)].image;
        ASSERT_EQ(image.type(), CV_8UC3);
        ASSERT_EQ(image.size(), cv::Size(64, 48));
        const QColor c = input.frames[i].pixelColor(0, 0);
        // at() takes row before column, so (47, 63) is the last pixel of 48 rows by 64 columns. An
        // error in row length or a short copy would show there and not at the origin. Frame 0, red
        // 200, green 10, blue 20, must arrive as (20, 10, 200).
        EXPECT_EQ(image.at<cv::Vec3b>(47, 63), cv::Vec3b(uchar(c.blue()), uchar(c.green()), uchar(c.red()))) << i;
        EXPECT_EQ(request.captures[size_t(i)].machine_y_mm, input.capture_y_mm[i]);
    }
    EXPECT_EQ(request.camera_json, scene().camera_json);
    EXPECT_TRUE(request.camera_file.empty());
    EXPECT_TRUE(request.options.geometric_small_clamps);
    EXPECT_DOUBLE_EQ(request.options.min_texture_correlation, 0.2);
    EXPECT_DOUBLE_EQ(request.min_feature_height_difference_mm, 2.0);
    // Nothing found is no failure.
    EXPECT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    EXPECT_EQ(result.status, MachineRecognitionRegions::NoWorkpiece);
    EXPECT_EQ(result.message, QStringLiteral("No workpiece was detected."));
}

TEST_F(RecognitionAnswers, ALibraryAnswerThatIsNotCleanlyOkIsTheError)
{
    // Both signals count: an error text fails the run even beside status ok, and status error
    // fails it even without a text, in which case a general sentence is used.
    struct Case {
        const char *status;
        const char *error;
        const char *expected;
    };
    for (const Case &c : {Case{"ok", "lost the table", "lost the table"},
                          Case{"error", "", "Workpiece recognition failed."},
                          Case{"error", "Textur zu schwach: Höhe unbekannt", "Textur zu schwach: Höhe unbekannt"}}) {
        answer.status = c.status;
        answer.error = c.error;
        // The region is valid on purpose. An empty point list below then shows that a failed
        // answer's regions are withheld, and not that there was nothing to convert.
        answer.categories[fenrik::sf::category::kNormal] = {rectangle(1, 10, 10)};
        const MachineRecognitionResult result = run();
        // The last text holds an umlaut of two bytes in UTF-8; read as Latin-1 it would become two
        // characters and never match.
        EXPECT_EQ(result.error, QString::fromUtf8(c.expected)) << c.status;
        EXPECT_EQ(result.status, MachineRecognitionRegions::Failed);
        EXPECT_TRUE(result.points.isEmpty());
        // The answer is recorded as it came. The adapter's error file belongs to failures while
        // converting an answer, and here the library itself reported one, so that file must be
        // absent.
        EXPECT_TRUE(fileNames(result).contains(QStringLiteral("algorithm_result.json")));
        EXPECT_FALSE(fileNames(result).contains(QStringLiteral("adapter_error.json")));
    }
}

// One bad region spoils the whole answer; the run says so and records the error.
TEST_F(RecognitionAnswers, InvalidRegionGeometryFailsTheWholeRun)
{
    using Region = fenrik::sf::SimpleRegion;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char *name;
        const char *category;
        std::function<void(Region &)> spoil;
    };
    // Each row breaks one rule of a region that otherwise suits its category: a circle has a
    // positive radius and one point, a rectangle has positive sides and four points, heights and
    // coordinates are numbers, and the shape is a known one. The NaN pixel sits in the second
    // view, so checking the first view alone would miss it.
    const Case cases[] = {
        {"circle of radius 0", fenrik::sf::category::kGrooveCircle, [](Region &r) { r.radius_mm = 0.0; }},
        {"circle without radius", fenrik::sf::category::kProtrusionCircle, [](Region &r) { r.radius_mm.reset(); }},
        {"circle of two points", fenrik::sf::category::kGrooveCircle,
         [](Region &r) { r.points.push_back(r.points.front()); }},
        {"rectangle without width", fenrik::sf::category::kNormal, [](Region &r) { r.width_mm.reset(); }},
        {"rectangle of negative length", fenrik::sf::category::kNormal, [](Region &r) { r.length_mm = -1.0; }},
        {"rectangle of three points", fenrik::sf::category::kGrooveRectangle, [](Region &r) { r.points.pop_back(); }},
        {"point with a NaN pixel", fenrik::sf::category::kProtrusionRectangle,
         [nan](Region &r) { r.points[2].pixel[1].y = nan; }},
        {"point with a NaN machine Z", fenrik::sf::category::kNormal, [nan](Region &r) { r.points[0].machine_mm.z = nan; }},
        {"NaN height", fenrik::sf::category::kNormal, [nan](Region &r) { r.height_mm = nan; }},
        {"triangle", fenrik::sf::category::kNormal, [](Region &r) { r.shape = fenrik::sf::Shape(2); }},
    };
    for (const Case &c : cases) {
        // The fresh answer has to come before SetUp: it drops the previous case's regions, and
        // SetUp then fills in status and previews. The other way round, those would be lost and
        // the run would fail for a different reason.
        answer = fenrik::sf::SceneResult();
        SetUp();
        // The category names are text such as "groove_circle", so the search picks a circle for
        // the circle categories and a rectangle for the others.
        Region region = std::string(c.category).find("circle") != std::string::npos ? circle(1, 20, 20)
                                                                                    : rectangle(1, 10, 10);
        c.spoil(region);
        // A good region goes in first, and where the case also uses normal the bad one follows it.
        // The good one must not survive on its own, which the empty point list checks.
        answer.categories[fenrik::sf::category::kNormal] = {rectangle(1, 30, 30)};
        answer.categories[c.category].push_back(region);
        const MachineRecognitionResult result = run();
        EXPECT_EQ(result.error, QStringLiteral("Workpiece recognition failed: The algorithm returned invalid region "
                                               "geometry or coordinates"))
            << c.name;
        EXPECT_EQ(result.status, MachineRecognitionRegions::Failed) << c.name;
        EXPECT_TRUE(result.points.isEmpty()) << c.name;
        // Stays empty if the file is missing; the value read from it is then empty too and cannot
        // equal the error text, so absence fails the comparison.
        QByteArray adapter;
        for (const auto &file : result.diagnosticFiles)
            if (file.first == QLatin1String("adapter_error.json"))
                adapter = file.second;
        EXPECT_EQ(QJsonDocument::fromJson(adapter).object().value(QStringLiteral("error")).toString(), result.error)
            << c.name;
    }
}

TEST_F(RecognitionAnswers, AMissingCategoryFailsTheRun)
{
    // Erasing the key is not the same as an empty list: an empty category means that nothing of
    // that kind was found, while an absent one makes the answer incomplete.
    answer.categories.erase(fenrik::sf::category::kProtrusionCircle);
    const MachineRecognitionResult result = run();
    EXPECT_TRUE(result.error.startsWith(QStringLiteral("Workpiece recognition failed: "))) << result.error.toStdString();
    EXPECT_TRUE(fileNames(result).contains(QStringLiteral("adapter_error.json")));
}

// Features are numbered per workpiece: its grooves (rectangles, then circles), then its
// protrusions; each region keeps the surface its height belongs to.
TEST_F(RecognitionAnswers, FeaturesAreNumberedPerWorkpieceInCategoryOrder)
{
    namespace category = fenrik::sf::category;
    // Workpiece 1 is 20 mm high and workpiece 2 is 15 mm. The grooves at 14, 13 and 12 mm lie
    // below their workpiece's top and the protrusion at 25 mm above it. Workpiece 1 thus numbers
    // its grooves 1 and 2 and its protrusion 3, while the circle on workpiece 2 starts again at 1.
    answer.categories[category::kNormal] = {rectangle(1, 2, 2, 20.0), rectangle(2, 40, 2, 15.0)};
    answer.categories[category::kGrooveRectangle] = {rectangle(1, 4, 20, 14.0), rectangle(1, 20, 20, 13.0)};
    answer.categories[category::kGrooveCircle] = {circle(2, 50, 30, 12.0)};
    answer.categories[category::kProtrusionRectangle] = {rectangle(1, 4, 34, 25.0)};
    using Seen = std::tuple<int, int, std::string, std::string, std::string>;
    // Gathers the points into a set, so neither their order nor repeats affect the comparison,
    // only which points are offered.
    const auto seen = [](const MachineRecognitionResult &result) {
        std::set<Seen> out;
        for (const MachineRecognitionPoint &p : result.points)
            out.insert({p.workpiece, p.feature, p.category.toStdString(), p.referenceSurface.toStdString(),
                        p.pointName.toStdString()});
        return out;
    };

    input.probe_type = PocketCentre;
    MachineRecognitionResult pockets = run();
    ASSERT_TRUE(pockets.error.isEmpty()) << pockets.error.toStdString();
    EXPECT_EQ(pockets.status, MachineRecognitionRegions::Recognised);
    EXPECT_EQ(seen(pockets), (std::set<Seen>{{1, 1, "groove_rectangle", "parent_top_rim", "center"},
                                             {1, 2, "groove_rectangle", "parent_top_rim", "center"},
                                             {2, 1, "groove_circle", "parent_top_rim", "center"}}));
    // Rectangles draw their four corners per view; a circle a ring about its centre.
    ASSERT_EQ(pockets.outlines.size(), 3);
    // These are the pixels of rectangle(1, 4, 20): 4 + 12 = 16 and 20 + 8 = 28, in the order in
    // which the region lists its corners.
    EXPECT_EQ(pockets.outlines.at(0).points,
              (QVector<QPointF>{{4, 20}, {16, 20}, {16, 28}, {4, 28}}));

    input.probe_type = BossCorner;
    const MachineRecognitionResult bosses = run();
    ASSERT_TRUE(bosses.error.isEmpty()) << bosses.error.toStdString();
    // The answer is the same and only the probe type has changed. The protrusion keeps number 3
    // although no groove is offered here, so numbering must run before the points are filtered.
    // Feature 0 stands for the workpiece itself. Three rectangles with four corners each make
    // twelve entries.
    std::set<Seen> expected;
    for (const char *corner : {"P1", "P2", "P3", "P4"}) {
        expected.insert({1, 3, "protrusion_rectangle", "feature_top", corner});
        expected.insert({1, 0, "normal", "workpiece_top", corner});
        expected.insert({2, 0, "normal", "workpiece_top", corner});
    }
    EXPECT_EQ(seen(bosses), expected);
    for (const MachineRecognitionPoint &p : bosses.points)
        if (p.category == QLatin1String("protrusion_rectangle")) {
            ASSERT_TRUE(p.height.has_value());
            EXPECT_DOUBLE_EQ(*p.height, 25.0);
            // rectangle() places machine X at the pixel plus 100, so the corner at pixel 16 must
            // have machine X 116. A constant difference shows that each point kept its own pixel
            // when it was converted.
            EXPECT_DOUBLE_EQ(p.machineX - p.pixel.x(), 100.0);
        }
}

// A run refused by its checks never reaches the library and leaves no record, neither kept
// nor logged.
TEST_F(RecognitionAnswers, ARefusedRunLeavesNoRecord)
{
    struct Case {
        const char *name;
        std::function<void(MachineRecognitionInput &)> spoil;
        QString expected;
    };
    const QString frames = QStringLiteral(
        "Recognition frames must match the calibration resolution and capture Y positions (within 0.01 mm).");
    // The NaN row matters because comparisons with NaN are false: a check for "more than 0.01 mm
    // away" would let it through. The demonstration row replaces text and so depends on the
    // calibration being written without a space after the colon; if that changed, nothing would be
    // replaced, the input would stay valid and the expected error would be missing.
    const Case cases[] = {
        {"Y 0.011 mm off", [](MachineRecognitionInput &in) { in.capture_y_mm[1] += 0.011; }, frames},
        {"both at view 0", [](MachineRecognitionInput &in) { in.capture_y_mm[1] = in.capture_y_mm[0]; }, frames},
        {"NaN Y", [](MachineRecognitionInput &in) { in.capture_y_mm[0] = std::nan(""); }, frames},
        {"null frame", [](MachineRecognitionInput &in) { in.frames[1] = QImage(); }, frames},
        {"one column short", [](MachineRecognitionInput &in) { in.frames[0] = in.frames[0].copy(0, 0, 63, 48); },
         frames},
        {"demonstration calibration",
         [](MachineRecognitionInput &in) { in.calibration_json.replace("\"demo_only\":false", "\"demo_only\":true"); },
         QStringLiteral("Unsupported, invalid or demonstration calibration JSON.")},
    };
    for (const Case &c : cases) {
        // The previous case has spoiled the input, so it is rebuilt first; otherwise the faults
        // would pile up and a later row could be refused for an earlier reason.
        SetUp();
        c.spoil(input);
        // Starts after the input is spoiled and ends with this turn of the loop, so the messages
        // checked below come from this one run.
        fenrik::test::LogCapture log({QStringLiteral("fenrik.recognition")});
        const MachineRecognitionResult result = run();
        EXPECT_EQ(result.error, c.expected) << c.name;
        EXPECT_EQ(result.status, MachineRecognitionRegions::Failed) << c.name;
        EXPECT_TRUE(requests.empty()) << c.name;
        EXPECT_TRUE(result.diagnosticFiles.isEmpty()) << c.name;
        EXPECT_TRUE(log.messages().isEmpty()) << c.name << ": " << log.text().toStdString();
    }
    // Within 0.009 mm is a match.
    SetUp();
    input.capture_y_mm[1] += 0.009;
    EXPECT_TRUE(run().error.isEmpty());
    // Nothing clears the list between the cases, so a count of one shows both that this run
    // reached the library and that none of the refused ones did.
    EXPECT_EQ(requests.size(), 1u);
}

// A preview whose decoded size is not the size it claims is no preview; the other view is
// then the one shown.
TEST_F(RecognitionAnswers, APreviewOfTheWrongSizeIsDropped)
{
    answer.categories[fenrik::sf::category::kNormal] = {rectangle(1, 10, 10)};
    // The picture decodes to 32 x 24 but claims to be 64 wide. The second preview from SetUp stays
    // intact, so the run still succeeds and shows view 1.
    answer.images[0] = preview(32, 24, 64);
    input.probe_type = BossCorner;
    MachineRecognitionResult result = run();
    ASSERT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    EXPECT_EQ(result.view, 1);
    EXPECT_EQ(result.image.size(), QSize(64, 48));
    EXPECT_EQ(result.status, MachineRecognitionRegions::Recognised);
    EXPECT_EQ(result.message, QStringLiteral("Workpiece recognition completed."));
    // One column of difference is enough. The first preview is still the wrong one from above, so
    // no view is left to show, and the run fails although its regions are valid.
    answer.images[1] = preview(64, 48, 65);
    result = run();
    EXPECT_EQ(result.error, QStringLiteral("The algorithm did not return a valid recognition image."));
}

} // namespace

namespace {

// The gate's own texts, one row per rule, in text mode unless a row says otherwise.
struct GateTextCase {
    const char *name;
    // The input is passed along with the documents so that a case can also choose between texts
    // and files, or supply a text that is not JSON at all.
    std::function<void(json &camera, json &result, MachineRecognitionInput &input)> mutate;
    // Empty: accepted.
    QString expected;
};

std::ostream &operator<<(std::ostream &out, const GateTextCase &c)
{
    return out << c.name;
}

class CalibrationGateTexts : public ::testing::TestWithParam<GateTextCase> {};

// The gate's texts are compared whole, so a change of wording there has to be repeated here.
const QString kMixedText = QStringLiteral(
    "Supply two calibration JSON files or two complete JSON documents, without mixing them.");
const QString kUnsupportedText = QStringLiteral("Unsupported, invalid or demonstration calibration JSON.");
const QString kMatricesText = QStringLiteral("Invalid calibration matrices, capture orientation or baseline.");
const QString kCaptureText = QStringLiteral("Invalid calibrated capture positions.");
const QString kPairText = QStringLiteral("Calibration must contain two distinct capture positions.");

TEST_P(CalibrationGateTexts, RefusesWithItsTextAndLeavesTheSummaryAlone)
{
    static const auto scene = fenrik::sf::test::renderScene(tinySetup());
    json camera = json::parse(scene.camera_json), result = json::parse(scene.calibration_json);
    MachineRecognitionInput input;
    GetParam().mutate(camera, result, input);
    // Fills in the mutated document only where the case supplied nothing. isNull tells an
    // untouched text from one that a case assigned, even an empty one, so such a case keeps what
    // it set. With only camera_file set, as in TextsAndAFile, the camera text is not filled but
    // the calibration text is, and that is the mixture to be refused.
    if (input.camera_json.isNull() && input.camera_file.isEmpty())
        input.camera_json = QByteArray::fromStdString(camera.dump());
    if (input.calibration_json.isNull() && input.calibration_file.isEmpty())
        input.calibration_json = QByteArray::fromStdString(result.dump());
    RecognitionCalibration calibration;
    // A marker that none of the documents contains: a refusal must leave it in place, and an
    // accepted calibration must overwrite it with the real width.
    calibration.image_width_px = 7;
    // An accepted calibration must clear this old text, since the expected error is then empty.
    QString error = QStringLiteral("stale");
    const bool accepted = input.readCalibration(&calibration, &error);
    EXPECT_EQ(error, GetParam().expected);
    EXPECT_EQ(accepted, GetParam().expected.isEmpty());
    if (accepted) {
        EXPECT_EQ(calibration.image_width_px, camera.value("image_width_px", 0));
        // The positions are looked up by capture_id and not by place in the array, so
        // SwappedCaptures must give the same view order as the untouched document.
        for (const json &capture : result["captures"])
            EXPECT_EQ(calibration.view_y_mm[capture["capture_id"].get<int>()],
                      capture["actual_table_y_mm"].get<double>());
    } else {
        EXPECT_EQ(calibration.image_width_px, 7);
    }
}

// Several rows sit at the edge of a rule. In SingularK the second row is twice the first, so the
// determinant is 0; KDeterminantAtTheLimit has 1e-12 * 1 * 1 = 1e-12 and is still refused.
// FourDistortion leaves four of five coefficients, and EightElementHomography eight of nine
// elements. The expected text also shows which group of rules objected, which matters when one
// edit might offend several.
INSTANTIATE_TEST_SUITE_P(
    Rules, CalibrationGateTexts,
    ::testing::Values(
        GateTextCase{"Valid", [](json &, json &, MachineRecognitionInput &) {}, {}},
        GateTextCase{"TextsAndAFile",
                     [](json &, json &, MachineRecognitionInput &in) { in.camera_file = QStringLiteral("/x.json"); },
                     kMixedText},
        GateTextCase{"OneText",
                     [](json &, json &, MachineRecognitionInput &in) { in.calibration_json = QByteArray(""); },
                     kMixedText},
        GateTextCase{"OneFile",
                     [](json &, json &, MachineRecognitionInput &in) {
                         // Both texts are assigned here so that the test body does not fill them
                         // in; one path alone is then an incomplete pair.
                         in.camera_json = in.calibration_json = QByteArray("");
                         in.camera_file = QStringLiteral("/x.json");
                     },
                     kMixedText},
        GateTextCase{"TextNotJson",
                     [](json &, json &, MachineRecognitionInput &in) { in.calibration_json = QByteArray("{\"a\": 1"); },
                     [] {
                         // Takes the reason from Qt's parser for the same unfinished text, so the
                         // expectation follows Qt's wording instead of repeating it.
                         QJsonParseError e;
                         QJsonDocument::fromJson("{\"a\": 1", &e);
                         return QStringLiteral("Invalid calibration JSON: ") + e.errorString();
                     }()},
        GateTextCase{"MissingFile",
                     [](json &, json &, MachineRecognitionInput &in) {
                         in.camera_json = in.calibration_json = QByteArray("");
                         // Neither file exists and the message names this one, so the camera file
                         // is the first to be reported. The accented folder must appear in the
                         // text undamaged.
                         in.camera_file = QStringLiteral("/nonexistent/é/VCalInput.json");
                         in.calibration_file = QStringLiteral("/nonexistent/é/VCalResult.json");
                     },
                     QStringLiteral("Cannot read calibration JSON: /nonexistent/é/VCalInput.json")},
        GateTextCase{"SchemaAsFloat", [](json &c, json &, MachineRecognitionInput &) { c["schema_version"] = 1.0; }, {}},
        GateTextCase{"SchemaAsText", [](json &c, json &, MachineRecognitionInput &) { c["schema_version"] = "1"; },
                     kUnsupportedText},
        GateTextCase{"ParamVersion3", [](json &, json &r, MachineRecognitionInput &) { r["param_version"] = 3; },
                     kUnsupportedText},
        GateTextCase{"NotValid", [](json &, json &r, MachineRecognitionInput &) { r["valid"] = false; },
                     kUnsupportedText},
        GateTextCase{"DemoMissing", [](json &c, json &, MachineRecognitionInput &) { c.erase("demo_only"); },
                     kUnsupportedText},
        GateTextCase{"DemoAsText", [](json &, json &r, MachineRecognitionInput &) { r["demo_only"] = "false"; },
                     kUnsupportedText},
        GateTextCase{"Demo", [](json &, json &r, MachineRecognitionInput &) { r["demo_only"] = true; },
                     kUnsupportedText},
        GateTextCase{"MirrorTwo", [](json &c, json &, MachineRecognitionInput &) { c["hmirror"] = 2; }, kMatricesText},
        GateTextCase{"FlipMissing", [](json &c, json &, MachineRecognitionInput &) { c.erase("vflip"); }, kMatricesText},
        GateTextCase{"NegativeGeneration", [](json &, json &r, MachineRecognitionInput &) { r["generation"] = -1; },
                     kMatricesText},
        GateTextCase{"FourDistortion", [](json &c, json &, MachineRecognitionInput &) { c["D"].erase(0); },
                     kMatricesText},
        GateTextCase{"SingularK",
                     [](json &c, json &, MachineRecognitionInput &) { c["K"] = {1, 2, 3, 2, 4, 6, 0, 0, 1}; },
                     kMatricesText},
        GateTextCase{"KDeterminantAtTheLimit",
                     [](json &c, json &, MachineRecognitionInput &) { c["K"] = {1e-12, 0, 0, 0, 1, 0, 0, 0, 1}; },
                     kMatricesText},
        GateTextCase{"EightElementHomography",
                     [](json &, json &r, MachineRecognitionInput &) { r["homography_view1"].erase(8); },
                     kMatricesText},
        GateTextCase{"ZeroBaseline", [](json &, json &r, MachineRecognitionInput &) { r["measured_baseline_mm"] = 0; },
                     kMatricesText},
        GateTextCase{"LargestImage",
                     [](json &c, json &, MachineRecognitionInput &) {
                         // 5000 x 4000 is exactly 20,000,000 pixels and is accepted; the next case
                         // adds a single row and is refused.
                         c["image_width_px"] = 5000;
                         c["image_height_px"] = 4000;
                     },
                     {}},
        GateTextCase{"OversizedImage",
                     [](json &c, json &, MachineRecognitionInput &) {
                         c["image_width_px"] = 5000;
                         c["image_height_px"] = 4001;
                     },
                     QStringLiteral("Invalid calibration image size.")},
        GateTextCase{"DuplicateIds",
                     [](json &, json &r, MachineRecognitionInput &) { r["captures"][1]["capture_id"] = 0; },
                     kCaptureText},
        GateTextCase{"WrongPosition",
                     [](json &, json &r, MachineRecognitionInput &) { r["captures"][0]["position"] = "view1"; },
                     kCaptureText},
        GateTextCase{"ThirdCapture",
                     [](json &, json &r, MachineRecognitionInput &) { r["captures"].push_back(r["captures"][0]); },
                     kCaptureText},
        GateTextCase{"NoCaptures", [](json &, json &r, MachineRecognitionInput &) { r["captures"] = json::array(); },
                     kPairText},
        GateTextCase{"OneCapture", [](json &, json &r, MachineRecognitionInput &) { r["captures"].erase(1); },
                     kPairText},
        GateTextCase{"Y1049",
                     [](json &, json &r, MachineRecognitionInput &) {
                         r["captures"][0]["actual_table_y_mm"] = 100.0;
                         r["captures"][1]["actual_table_y_mm"] = 104.9;
                     },
                     kPairText},
        GateTextCase{"Y1050",
                     [](json &, json &r, MachineRecognitionInput &) {
                         // Exactly 5.0 mm apart is accepted, while the 4.9 mm of the case before
                         // is not.
                         r["captures"][0]["actual_table_y_mm"] = 100.0;
                         r["captures"][1]["actual_table_y_mm"] = 105.0;
                     },
                     {}},
        GateTextCase{"SwappedCaptures",
                     [](json &, json &r, MachineRecognitionInput &) { std::swap(r["captures"][0], r["captures"][1]); },
                     {}}),
    [](const ::testing::TestParamInfo<GateTextCase> &p) { return std::string(p.param.name); });

} // namespace
