// The calibration source documents: every refusal comes back as the library's error with its
// code, never a crash, for texts and for files.
#include "SyntheticScene.h"

#include <stockfinder/Error.h>
#include <stockfinder/Scene.h>
#include <stockfinder/SourceProfile.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QTemporaryDir>

#include <fstream>
#include <functional>

namespace {

using fenrik::sf::ErrorCode;
using nlohmann::json;

struct Documents {
    json camera;
    json result;
};

// Rendered on the first call and kept for the rest of the run. The reference is const, so a test
// that wants a damaged document has to copy first. The pictures are dropped, hence the smallest
// image and a single ray for a pixel.
const Documents &validDocuments()
{
    static const Documents docs = [] {
        fenrik::sf::test::SceneSetup tiny;
        tiny.image_size = {64, 48};
        // Gives 47.5 px, which keeps the ratio of focal length to width: 47.5 / 64 equals 950 /
        // 1280.
        tiny.focal_px = 950.0 * 64 / 1280;
        tiny.supersample = 1;
        const auto scene = fenrik::sf::test::renderScene(tiny);
        return Documents{json::parse(scene.camera_json), json::parse(scene.calibration_json)};
    }();
    return docs;
}

// One row of the table below: mutate changes copies of the valid documents in place, and message
// decides which way the test goes.
struct ProfileCase {
    const char *name;
    std::function<void(json &camera, json &result)> mutate;
    const char *message; // prefix; nullptr: accepted
};

// GoogleTest prints the parameter of a failed case through this operator; without it the struct
// would show as raw bytes.
std::ostream &operator<<(std::ostream &out, const ProfileCase &c)
{
    return out << c.name;
}

class SourceProfileDocuments : public ::testing::TestWithParam<ProfileCase> {};

TEST_P(SourceProfileDocuments, RefuseOrAccept)
{
    // A copy, so that one row's damage does not reach the next through the shared documents.
    Documents d = validDocuments();
    GetParam().mutate(d.camera, d.result);
    fenrik::sf::SceneRequest request;
    request.camera_json = d.camera.dump();
    request.calibration_json = d.result.dump();
    // A null message has to be dealt with before the comparison below, which would build a search
    // from the null pointer.
    if (!GetParam().message) {
        EXPECT_NO_THROW(fenrik::sf::detail::readSourceProfile(request));
        return;
    }
    try {
        // FAIL records the failure and returns, so it does not land in the catch. An exception of
        // another type is not caught here either, and GoogleTest reports it as a failure of the
        // case.
        fenrik::sf::detail::readSourceProfile(request);
        FAIL() << "accepted";
    } catch (const fenrik::sf::Error &e) {
        // rfind with position 0 can match only at the start, so a result of 0 means that the text
        // begins with the prefix; the rest, such as a parser's own words, is free to differ.
        EXPECT_EQ(std::string(e.what()).rfind(GetParam().message, 0), 0u) << e.what();
        EXPECT_EQ(e.code, ErrorCode::InvalidCalibration);
    }
}

// The names become parts of the test names, so they must be unique and hold only letters, digits
// and underscores. Some values sit close to a limit: a baseline off by 0.009 mm passes and one off
// by 0.011 mm does not, and 4294967296 is 2 to the power 32, whose low 32 bits are all zero. The
// singular matrix has a second row twice its first. erase(8) and erase(4) drop the last entry and
// leave eight and four values. Swapped captures are accepted, since the entries carry their own
// IDs.
INSTANTIATE_TEST_SUITE_P(
    Mutations, SourceProfileDocuments,
    ::testing::Values(
        ProfileCase{"Valid", [](json &, json &) {}, nullptr},
        ProfileCase{"ValidAsOne", [](json &, json &r) { r["valid"] = 1; }, nullptr},
        ProfileCase{"ValidTwo", [](json &, json &r) { r["valid"] = 2; }, "Expected a boolean or 0/1 calibration flag"},
        ProfileCase{"ValidYes", [](json &, json &r) { r["valid"] = "yes"; }, "Expected a numeric calibration value"},
        ProfileCase{"NotValid", [](json &, json &r) { r["valid"] = false; }, "Invalid or demonstration calibration"},
        ProfileCase{"DemoCamera", [](json &c, json &) { c["demo_only"] = true; }, "Invalid or demonstration calibration"},
        ProfileCase{"MirrorAsFlag", [](json &c, json &) { c["hmirror"] = true; }, "Expected a numeric calibration value"},
        ProfileCase{"MirrorTwo", [](json &c, json &) { c["hmirror"] = 2; }, "Invalid capture orientation"},
        ProfileCase{"FractionalWidth", [](json &c, json &) { c["image_width_px"] = 1920.5; },
                    "Expected a signed 32-bit integer field: image_width_px"},
        ProfileCase{"HugeWidth", [](json &c, json &) { c["image_width_px"] = 4294967296.0; },
                    "Expected a signed 32-bit integer field: image_width_px"},
        ProfileCase{"WrongSchema", [](json &c, json &) { c["schema_version"] = 2; },
                    "Unsupported source JSON schema/parameter version"},
        ProfileCase{"MissingK", [](json &c, json &) { c.erase("K"); }, "Missing source calibration field: K"},
        ProfileCase{"EightMatrixValues", [](json &c, json &) { c["K"].erase(8); }, "Expected 9 row-major matrix values"},
        ProfileCase{"SingularHomography", [](json &, json &r) { r["homography_view0"] = {1, 2, 3, 2, 4, 6, 0, 0, 1}; },
                    "Non-finite or singular matrix"},
        ProfileCase{"FourDistortion", [](json &c, json &) { c["D"].erase(4); }, "Expected five distortion coefficients"},
        ProfileCase{"OneCapture", [](json &, json &r) { r["captures"].erase(1); },
                    "Exactly two calibrated captures are required"},
        ProfileCase{"DuplicateCapture", [](json &, json &r) { r["captures"][1]["capture_id"] = 0; },
                    "Invalid/duplicate calibration capture ID"},
        ProfileCase{"CaptureNotAnObject", [](json &, json &r) { r["captures"][0] = 3; },
                    "Missing source calibration field: capture_id"},
        ProfileCase{"SwappedCaptures",
                    [](json &, json &r) { std::swap(r["captures"][0], r["captures"][1]); }, nullptr},
        ProfileCase{"NoLabel", [](json &, json &r) { r["captures"][1].erase("position"); },
                    "Capture label missing or inconsistent"},
        ProfileCase{"NumberLabel", [](json &, json &r) { r["captures"][0]["position"] = 0; },
                    "Capture label missing or inconsistent"},
        ProfileCase{"WrongLabel", [](json &, json &r) { r["captures"][0]["position"] = "view1"; },
                    "Capture label missing or inconsistent"},
        ProfileCase{"CapturesTooClose", [](json &, json &r) { r["captures"][1]["actual_table_y_mm"] = 104.9; },
                    "Invalid calibrated capture Y"},
        ProfileCase{"BaselineOffBy0011",
                    [](json &, json &r) { r["measured_baseline_mm"] = r["measured_baseline_mm"].get<double>() + 0.011; },
                    "K/H and reported baseline are inconsistent"},
        ProfileCase{"BaselineOffBy0009",
                    [](json &, json &r) { r["measured_baseline_mm"] = r["measured_baseline_mm"].get<double>() + 0.009; },
                    nullptr},
        ProfileCase{"CaptureShiftUnlikeCameras", [](json &, json &r) { r["captures"][1]["actual_table_y_mm"] = 160.0; },
                    "Calibrated baseline differs from capture positions"}),
    [](const ::testing::TestParamInfo<ProfileCase> &p) { return std::string(p.param.name); });

// The same check as in the table, with the code as a parameter, because a wrong choice of input
// form is reported as InvalidInput and a bad document as InvalidCalibration. FAIL leaves only this
// helper, so the calls after it in a test still run.
void expectRefused(const fenrik::sf::SceneRequest &request, const std::string &prefix, ErrorCode code)
{
    try {
        fenrik::sf::detail::readSourceProfile(request);
        FAIL() << "accepted";
    } catch (const fenrik::sf::Error &e) {
        EXPECT_EQ(std::string(e.what()).rfind(prefix, 0), 0u) << e.what();
        EXPECT_EQ(e.code, code);
    }
}

TEST(SourceProfileTexts, CorruptDocumentsAreRefusedWithTheParserMessage)
{
    fenrik::sf::SceneRequest r;
    // Cut off inside an array. The calibration text is valid, so the refusal can only be due to
    // the camera text.
    r.camera_json = "{\"K\": [1, 2";
    r.calibration_json = validDocuments().result.dump();
    expectRefused(r, "Invalid camera JSON: ", ErrorCode::InvalidCalibration);
    // This is well-formed JSON and passes the parser; it is the array at the root that is refused,
    // with another message.
    r.camera_json = "[1, 2, 3]";
    expectRefused(r, "Source JSON root must be an object", ErrorCode::InvalidCalibration);
    // The camera text is made valid again first, as it would otherwise be refused before the
    // calibration text is reached.
    r.camera_json = validDocuments().camera.dump();
    // The object is complete by itself, so the refusal comes from the text after it: the parser
    // does not take comments unless told to.
    r.calibration_json = "{} // comment";
    expectRefused(r, "Invalid calibration result JSON: ", ErrorCode::InvalidCalibration);
}

// Three wrong forms in turn: one text without the other, both texts together with a path, and one
// path without the other. Only the last has a message of its own.
TEST(SourceProfileTexts, MixedOrHalfFormsAreRefusedAsInput)
{
    fenrik::sf::SceneRequest r;
    r.camera_json = validDocuments().camera.dump();
    expectRefused(r, "Supply either two file paths or two complete JSON strings, never mixed", ErrorCode::InvalidInput);
    r.calibration_json = validDocuments().result.dump();
    // The file need not exist, because the form is refused before anything is opened.
    r.camera_file = "camera.json";
    expectRefused(r, "Supply either two file paths or two complete JSON strings, never mixed", ErrorCode::InvalidInput);
    fenrik::sf::SceneRequest files;
    files.calibration_file = "calibration.json";
    expectRefused(files, "Both source JSON files are required", ErrorCode::InvalidInput);
}

// Binary mode writes the bytes as they are, with no change of line ends. The stream is flushed and
// closed on return, so a read straight afterwards sees the whole text, and an existing file is
// replaced.
void writeFile(const std::filesystem::path &path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

TEST(SourceProfileFiles, PathsOfUtf8BytesOutsideAsciiAreRead)
{
    // Removes the folder and what is in it at the end of the test, so it has to outlive the reads.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // u8path takes the bytes as UTF-8; a path built from a plain narrow string would use the
    // platform's own encoding, which on Windows is often another one.
    const std::filesystem::path folder = std::filesystem::u8path(dir.path().toStdString()) / std::filesystem::u8path("标定 é");
    std::filesystem::create_directory(folder);
    fenrik::sf::SceneRequest r;
    r.camera_file = folder / "camera.json";
    r.calibration_file = folder / std::filesystem::u8path("résultat.json");
    writeFile(r.camera_file, validDocuments().camera.dump());
    writeFile(r.calibration_file, validDocuments().result.dump());
    const auto profile = fenrik::sf::detail::readSourceProfile(r);
    // 50 mm is the distance between the two rendered camera positions. The rendered documents have
    // no key for the plane height; 3.0 is also the renderer's kPlaneHeightMm.
    EXPECT_DOUBLE_EQ(profile.baseline_mm, 50.0);
    EXPECT_DOUBLE_EQ(profile.plane_height_mm, 3.0);
}

// The file form with both files in the folder, neither written yet.
fenrik::sf::SceneRequest fileRequest(const QTemporaryDir &dir)
{
    const std::filesystem::path folder = std::filesystem::u8path(dir.path().toStdString());
    fenrik::sf::SceneRequest r;
    r.camera_file = folder / "camera.json";
    r.calibration_file = folder / "calibration.json";
    return r;
}

TEST(SourceProfileFiles, MissingAndOversizedFilesAreRefusedBeforeParsing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const fenrik::sf::SceneRequest r = fileRequest(dir);
    // Written so that the camera file is the only one missing.
    writeFile(r.calibration_file, validDocuments().result.dump());
    expectRefused(r, "Cannot read source calibration JSON", ErrorCode::InvalidCalibration);
    std::string big = validDocuments().camera.dump();
    // The closing brace is taken off, a long string member added and the brace put back, so the
    // text is still valid JSON. The padding alone is as long as the limit, which puts the whole
    // file above it, and the refusal must come from the size.
    big.pop_back();
    big += ",\"pad\":\"" + std::string(fenrik::sf::detail::kMaxSourceDocumentBytes, 'x') + "\"}";
    writeFile(r.camera_file, big);
    expectRefused(r, "Cannot read source calibration JSON", ErrorCode::InvalidCalibration);
}

// Both files are bad in the first half, and the message tells which one was judged first. Once the
// camera file is good, the same request gets as far as the absent calibration file.
TEST(SourceProfileFiles, TheCameraFileIsJudgedBeforeTheCalibrationFileIsRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const fenrik::sf::SceneRequest r = fileRequest(dir); // no calibration file
    // An empty file can be read, so it fails in the parser and not as an unreadable file.
    writeFile(r.camera_file, "");
    expectRefused(r, "Invalid camera JSON: ", ErrorCode::InvalidCalibration);
    writeFile(r.camera_file, validDocuments().camera.dump());
    expectRefused(r, "Cannot read source calibration JSON", ErrorCode::InvalidCalibration);
}

} // namespace
