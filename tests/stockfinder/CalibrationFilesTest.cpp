// Camera, pose, machine XY and manifest files: what the synthetic scene's calibration reads
// back as, and every corrupt or mismatched file refused with the library's error.
#include "SyntheticScene.h"

#include <stockfinder/CalibrationFiles.h>
#include <stockfinder/Error.h>
#include <stockfinder/Scene.h>

#include <gtest/gtest.h>
#include <support/TestData.h>

#include <QTemporaryDir>

#include <clocale>
#include <fstream>
#include <sstream>
#include <stockfinder/Detector.h>

namespace {

namespace fs = std::filesystem;
using fenrik::sf::ErrorCode;

// Binary mode hands back the exact bytes on disk, which matters because the fingerprints below are
// taken over this text. A file that can't be opened gives an empty string, not an error.
std::string readAll(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces the whole file. Binary mode keeps line endings as given, so the CRLF case further down
// reaches the loader unchanged on any platform. The folder must already exist.
void writeAll(const fs::path &p, const std::string &text)
{
    std::ofstream out(p, std::ios::binary);
    out << text;
}

// In memory mode the name ".yml" only selects the format; no such file is created. Releasing the
// storage finishes the document and returns its text.
std::string yamlOf(const std::function<void(cv::FileStorage &)> &write)
{
    cv::FileStorage out(".yml", cv::FileStorage::WRITE | cv::FileStorage::MEMORY);
    write(out);
    return out.releaseAndGetString();
}

// The calibration of a rendered scene written as the machine's calibration files.
struct CalibrationFolder {
    // The order of the writes matters: the machine XY file holds fingerprints of the camera and
    // pose files, so those three must be on disk before writeMachineXy() reads them back.
    explicit CalibrationFolder(const fenrik::sf::test::SceneSetup &setup)
        : scene(fenrik::sf::test::renderScene(setup))
    {
        EXPECT_TRUE(dir.isValid());
        // The non-ASCII folder name makes each load in these tests go through a UTF-8 path as
        // well.
        folder = fs::u8path(dir.path().toStdString()) / fs::u8path("标定 é");
        fs::create_directories(folder / "poses");
        // The profile parsed from the scene's JSON is both the source of the files written here
        // and the reference the tests compare with.
        profile = fenrik::sf::detail::readSourceTexts(scene.camera_json, scene.calibration_json, fenrik::sf::Options());
        camera = folder / "camera.yml";
        writeAll(camera, yamlOf([&](cv::FileStorage &f) {
                     f << "camera_matrix" << cv::Mat(profile.camera_matrix) << "dist_coeffs" << profile.dist_coeffs
                       << "image_width" << profile.image_size.width << "image_height" << profile.image_size.height;
                 }));
        for (int v = 0; v < 2; ++v) {
            poses[size_t(v)] = folder / "poses" / ("view" + std::to_string(v) + ".yml");
            writeAll(poses[size_t(v)], yamlOf([&](cv::FileStorage &f) {
                         f << "R" << cv::Mat(profile.rotation[size_t(v)]) << "t" << cv::Mat(profile.translation[size_t(v)]);
                     }));
        }
        writeMachineXy("mm", "", "");
        writeManifest(positions());
    }

    // 17 significant digits are enough for a double to parse back to the same value, and the
    // classic locale keeps the decimal point whatever the global C++ locale is.
    static std::string number(double v)
    {
        std::ostringstream s;
        s.imbue(std::locale::classic());
        s.precision(17);
        s << v;
        return s.str();
    }

    // An empty cameraFingerprint means the one computed from the camera file as it is now; any
    // other text is written as it stands, to produce a mismatch. The extra text goes in as raw
    // top-level YAML, so it must be whole lines ending in a newline. The profile must have a
    // machine mapping, since it is dereferenced unchecked.
    void writeMachineXy(const std::string &unit, const std::string &extra, const std::string &cameraFingerprint)
    {
        const cv::Matx33d &m = *profile.machine_xy;
        std::string text = "%YAML:1.0\n---\ninput_unit: " + unit + "\noutput_unit: mm\n" + extra;
        text += "camera_fingerprint: \"" + (cameraFingerprint.empty() ? fenrik::sf::detail::fingerprint(readAll(camera)) : cameraFingerprint) + "\"\n";
        for (int v = 0; v < 2; ++v)
            text += "h" + std::to_string(v) + "_fingerprint: \"" + fenrik::sf::detail::fingerprint(readAll(poses[size_t(v)])) + "\"\n";
        text += "M:\n";
        for (int r = 0; r < 3; ++r)
            text += "  - [" + number(m(r, 0)) + ", " + number(m(r, 1)) + ", " + number(m(r, 2)) + "]\n";
        machineXy = folder / "machine_xy.yml";
        writeAll(machineXy, text);
    }

    // All three texts are pasted in as they are: extra and machine as whole top-level lines,
    // positions as list items already indented. Passing another machine text replaces both default
    // lines, the mapping file and the worktable height.
    void writeManifest(const std::string &positions, const std::string &extra = "",
                       const std::string &machine = "machine_xy_file: machine_xy.yml\nworktable_machine_z_mm: -98.0\n")
    {
        manifest = folder / "manifest.yml";
        writeAll(manifest, "%YAML:1.0\n---\ncalibration_plane_above_worktable_mm: 3.0\ncamera_file: camera.yml\n"
                               + machine + extra + "positions:\n" + positions);
    }

    // The pose paths are relative to the manifest's folder, not to the working directory.
    std::string positions() const
    {
        return "  - { machine_y_mm: " + number(profile.capture_y_mm[0]) + ", pose_file: \"poses/view0.yml\" }\n"
               "  - { machine_y_mm: " + number(profile.capture_y_mm[1]) + ", pose_file: \"poses/view1.yml\" }\n";
    }

    // Goes round the manifest and passes the files directly, so capture positions play no part.
    // The files are read anew on each call, which lets a test rewrite one and load again.
    fenrik::sf::Calibration load(double plane = 3.0, bool allowDemo = false) const
    {
        return fenrik::sf::loadCalibration(camera, poses, plane, machineXy, allowDemo);
    }

    // Removes the folder when the fixture is destroyed, so the paths below are valid only as long
    // as the fixture lives.
    QTemporaryDir dir;
    fenrik::sf::test::RenderedScene scene;
    fenrik::sf::detail::CalibrationProfile profile;
    fs::path folder, camera, machineXy, manifest;
    std::array<fs::path, 2> poses;
};

// A small, quick render for tests that look only at the calibration and not at the pixels. The
// focal length shrinks with the width, 950 * 64 / 1280 = 47.5 px, so the horizontal field of view
// stays that of a 1280 px image.
fenrik::sf::test::SceneSetup tinySetup()
{
    fenrik::sf::test::SceneSetup tiny;
    tiny.image_size = {64, 48};
    tiny.focal_px = 950.0 * 64 / 1280;
    tiny.supersample = 1;
    return tiny;
}

// Passes only if f throws the library's own Error with exactly this message and the
// InvalidCalibration code; another exception type escapes and fails the test. FAIL() returns from
// this helper alone, so the calling test carries on with its next step.
template<typename F>
void expectRefused(F &&f, const std::string &message)
{
    try {
        f();
        FAIL() << "accepted";
    } catch (const fenrik::sf::Error &e) {
        // The message is a std::string, so this compares the text and not two pointers.
        EXPECT_EQ(e.what(), message);
        EXPECT_EQ(e.code, ErrorCode::InvalidCalibration);
    }
}

TEST(CalibrationFiles, ReadBackWhatTheSourceDocumentsSay)
{
    const CalibrationFolder f(tinySetup());
    fenrik::sf::Calibration c = f.load();
    EXPECT_DOUBLE_EQ(c.baseline_mm, 30.0); // the manifest's capture positions set it
    EXPECT_LT(cv::norm(c.camera_matrix - f.profile.camera_matrix), 1e-9);
    EXPECT_LT(cv::norm(c.new_camera_matrix - f.profile.camera_matrix), 1e-9);
    EXPECT_LT(cv::norm(c.rotation[1] - f.profile.rotation[1]), 1e-9);
    EXPECT_LT(cv::norm(c.translation[1] - f.profile.translation[1]), 1e-9);
    EXPECT_EQ(c.image_size, f.profile.image_size);
    ASSERT_TRUE(c.machine_xy.has_value());
    EXPECT_FALSE(c.demo_only);
    // load() knows no capture positions and leaves 30, so the profile's baseline is filled in
    // before a detector is built from the calibration.
    c.baseline_mm = f.profile.baseline_mm;
    EXPECT_NO_THROW(fenrik::sf::Detector(c, fenrik::sf::Options()));
}

TEST(CalibrationFiles, ByteOrderMarkAndOtherYamlVersionsReadTheSame)
{
    const CalibrationFolder f(tinySetup());
    std::string text = readAll(f.camera);
    // Puts the three UTF-8 byte order mark bytes and another version line in place of the first
    // line; the substring starts at the newline, so the rest is untouched.
    text = "\xEF\xBB\xBF%YAML 1.2" + text.substr(text.find('\n'));
    writeAll(f.camera, text);
    // No machine mapping is passed here: the camera file's bytes have changed, so the fingerprint
    // stored in machine_xy.yml would no longer match.
    EXPECT_NO_THROW(fenrik::sf::loadCalibration(f.camera, f.poses, 3.0, {}, false));
}

TEST(CalibrationFiles, BoardHeightBesideAPoseIsCheckedWithoutTheLocale)
{
    const CalibrationFolder f(tinySetup());
    const fs::path ini = f.poses[0].parent_path() / "calibration_input.ini";
    const char *previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied into a string because a later setlocale() call may overwrite the buffer behind the
    // returned pointer.
    const std::string saved = previous ? previous : "C";
    // German writes a decimal comma, so a locale-dependent parser would stop at the point. Where
    // this locale isn't installed the call changes nothing and the checks run under the previous
    // one.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    // A comment line, a leading blank, a unit after the number and an unrelated key must all be
    // tolerated.
    writeAll(ini, "# set-up\n calibration_board_height_mm = 3.0 mm\nother=1\n");
    EXPECT_NO_THROW(f.load());
    // Only 0.00000002 mm away from the plane height of 3.0 and still refused. Reading just the 3
    // before the point would hide the difference.
    writeAll(ini, "calibration _plane_above_worktable_mm=3.00000002\n");
    expectRefused([&] { f.load(); }, "Board height differs from the H/R/t calibration archive");
    writeAll(ini, "calibration_board_height_mm = abc\n");
    expectRefused([&] { f.load(); }, "Board height differs from the H/R/t calibration archive");
    // The locale belongs to the whole process, so it is put back for the tests that follow.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

// The steps share one folder, and each expected message belongs to one fault. A damaged camera or
// pose file is therefore put back before the next kind of file is tried.
TEST(CalibrationFiles, CorruptAndMismatchedFilesAreRefused)
{
    CalibrationFolder f(tinySetup());
    const std::string camera = readAll(f.camera);
    writeAll(f.camera, "%YAML:1.0\n---\ncamera_matrix: !!opencv-matrix\n   rows: [3\n");
    expectRefused([&] { f.load(); }, "Cannot read calibration file");
    // A root that is a sequence: OpenCV throws on the first key looked up.
    writeAll(f.camera, "%YAML:1.0\n-%-YA");
    expectRefused([&] { f.load(); }, "Cannot read calibration file");
    writeAll(f.camera, "[1, 2, 3]");
    expectRefused([&] { f.load(); }, "Cannot read calibration file");
    // The storage parser's own exceptions are refusals too.
    writeAll(f.camera, readAll(fs::u8path(
                 fenrik::test::testDataPath(QStringLiteral("fuzz/calibration_file/storage-rethrow")).toStdString())));
    expectRefused([&] { f.load(); }, "Cannot read calibration file");
    // A bare carriage return once made OpenCV's reader loop for ever; CRLF files still read.
    writeAll(f.camera, readAll(fs::u8path(
                 fenrik::test::testDataPath(QStringLiteral("fuzz/calibration_file/bare-cr-hang")).toStdString())));
    expectRefused([&] { f.load(); }, "Cannot read calibration file");
    std::string crlf;
    for (char c : camera)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    writeAll(f.camera, crlf);
    EXPECT_NO_THROW(fenrik::sf::loadCalibration(f.camera, f.poses, 3.0, {}, false));
    // A matrix header far larger than its data is refused before OpenCV allocates it.
    writeAll(f.camera, "%YAML:1.0\n---\ncamera_matrix: !!opencv-matrix\n   rows: 300000\n   cols: 40000\n"
                       "   dt: d\n   data: [ 1., 0., 0., 0., 1., 0., 0., 0., 1. ]\n");
    // 300000 x 40000 doubles of 8 bytes would take 96 GB, while the file holds nine values.
    expectRefused([&] { f.load(); }, "Invalid calibration matrix");
    // The original bytes also bring back the fingerprint that machine_xy.yml expects.
    writeAll(f.camera, camera);
    expectRefused([&] { fenrik::sf::loadCalibration(f.folder / "absent.yml", f.poses, 3.0, {}, false); },
                  "Cannot read calibration file");

    const std::string pose = readAll(f.poses[1]);
    // The same three numbers, but transposed. The changed bytes no longer match the stored
    // fingerprint either, so the message expected next also shows that the shape is checked before
    // the mapping.
    writeAll(f.poses[1], yamlOf([&](cv::FileStorage &s) {
                 s << "R" << cv::Mat(f.profile.rotation[1]) << "t" << cv::Mat(f.profile.translation[1]).t();
             }));
    expectRefused([&] { f.load(); }, "Invalid calibration matrix");
    writeAll(f.poses[1], pose);

    f.writeMachineXy("in", "", "");
    expectRefused([&] { f.load(); }, "Machine mapping units must be mm");
    // The zero flag does not outweigh the status: either one is enough to mark the mapping as a
    // demonstration.
    f.writeMachineXy("mm", "status: DEMO_ONLY\ndemo_only: 0\n", "");
    expectRefused([&] { f.load(); }, "DEMO_ONLY machine mapping requires explicit permission");
    EXPECT_TRUE(f.load(3.0, true).demo_only);
    // The right fingerprint with its letters in upper case: the comparison is case-sensitive.
    std::string upper = fenrik::sf::detail::fingerprint(readAll(f.camera));
    for (char &c : upper)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    f.writeMachineXy("mm", "", upper);
    expectRefused([&] { f.load(); }, "Machine mapping does not match K/H files");

    // One byte over the limit. This step comes last, so the camera file need not be restored.
    std::string big(fenrik::sf::detail::kMaxCalibrationFileBytes + 1, '#');
    writeAll(f.camera, big);
    expectRefused([&] { f.load(); }, "Cannot read calibration file");
}

TEST(CalibrationFiles, AnyDemoFlagButZeroMarksADemonstrationMapping)
{
    CalibrationFolder f(tinySetup());
    struct Flag {
        const char *value;
        bool demo;
    };
    // The quoted text and the list are not numbers, yet they count as set, so an unclear flag
    // leads to a refusal without permission. Only a numeric zero, whole or real, clears it.
    for (const Flag &flag : {Flag{"1", true}, Flag{"1.0", true}, Flag{"\"yes\"", true}, Flag{"[ 1 ]", true},
                             Flag{"0", false}, Flag{"0.0", false}}) {
        SCOPED_TRACE(flag.value);
        f.writeMachineXy("mm", std::string("demo_only: ") + flag.value + "\n", "");
        if (flag.demo) {
            expectRefused([&] { f.load(); }, "DEMO_ONLY machine mapping requires explicit permission");
            EXPECT_TRUE(f.load(3.0, true).demo_only);
        } else {
            EXPECT_FALSE(f.load().demo_only);
        }
    }
}

TEST(CalibrationFiles, ImageSizeWrittenAsRealNumbersReadsAsIntegers)
{
    const CalibrationFolder f(tinySetup());
    // The casts make the storage write real numbers, a type the reader must convert. The rewritten
    // file has a new fingerprint, so the load below passes no machine mapping.
    writeAll(f.camera, yamlOf([&](cv::FileStorage &s) {
                 s << "camera_matrix" << cv::Mat(f.profile.camera_matrix) << "dist_coeffs" << f.profile.dist_coeffs
                   << "image_width" << double(f.profile.image_size.width) << "image_height"
                   << double(f.profile.image_size.height);
             }));
    EXPECT_EQ(fenrik::sf::loadCalibration(f.camera, f.poses, 3.0, {}, false).image_size, f.profile.image_size);
}

TEST(CalibrationManifest, DemoPermissionAndSettingsAreNumbers)
{
    CalibrationFolder f(tinySetup());
    f.writeMachineXy("mm", "status: DEMO_ONLY\n", "");
    // Reads the manifest from disk on each call, so it sees whatever writeManifest() wrote last.
    const auto read = [&] { return fenrik::sf::detail::readManifestProfile(f.manifest); };
    f.writeManifest(f.positions(), "allow_demo_mapping: 1.0\n");
    EXPECT_TRUE(read().demo_only);
    // Permission works the other way round from the demo flag: text that is not a number does not
    // grant it.
    for (const char *refusal : {"allow_demo_mapping: 0\n", "allow_demo_mapping: \"yes\"\n"}) {
        f.writeManifest(f.positions(), refusal);
        expectRefused(read, "DEMO_ONLY machine mapping requires explicit permission");
    }
    // Takes the demo status away again, so that only the bad setting can cause the refusals below.
    f.writeMachineXy("mm", "", "");
    for (const char *setting : {"z_sign: up\n", "baseline_tolerance_mm: \"2\"\n"}) {
        f.writeManifest(f.positions(), setting);
        expectRefused(read, "Invalid machine calibration manifest");
    }
    f.writeManifest(f.positions(), "z_sign: -1\nbaseline_tolerance_mm: 1.5\n");
    EXPECT_DOUBLE_EQ(read().baseline_tolerance_mm, 1.5);
}

TEST(CalibrationManifest, WithoutMachineFilesThereAreNoMachineCoordinates)
{
    CalibrationFolder f(tinySetup());
    // The machine XY file is still in the folder; the empty name alone leaves it unused. This text
    // also replaces the default worktable height line, hence no height below.
    f.writeManifest(f.positions(), "", "machine_xy_file: \"\"\n");
    const auto p = fenrik::sf::detail::readManifestProfile(f.manifest);
    EXPECT_FALSE(p.machine_xy.has_value());
    EXPECT_FALSE(p.demo_only);
    EXPECT_FALSE(p.worktable_machine_z_mm.has_value());
}

TEST(CalibrationManifest, ReadsRelativePathsUnderAUtf8Folder)
{
    const CalibrationFolder f(tinySetup());
    const auto p = fenrik::sf::detail::readManifestProfile(f.manifest);
    // Here the capture positions are known, so the baseline is 50 and not the 30 that load()
    // gives.
    EXPECT_DOUBLE_EQ(p.baseline_mm, 50.0);
    EXPECT_DOUBLE_EQ(p.capture_y_mm[1], f.profile.capture_y_mm[1]);
    ASSERT_TRUE(p.worktable_machine_z_mm.has_value());
    EXPECT_DOUBLE_EQ(*p.worktable_machine_z_mm, -98.0);
    EXPECT_LT(cv::norm(p.translation[0] - f.profile.translation[0]), 1e-9);
}

TEST(CalibrationManifest, RefusesBadPositions)
{
    CalibrationFolder f(tinySetup());
    // The pose files exist and the positions are 4.999 mm apart, so the spacing is the only thing
    // left to refuse.
    f.writeManifest("  - { machine_y_mm: 0.0, pose_file: poses/view0.yml }\n"
                    "  - { machine_y_mm: 4.999, pose_file: poses/view1.yml }\n");
    expectRefused([&] { fenrik::sf::detail::readManifestProfile(f.manifest); }, "Invalid calibrated capture positions");
    // None of these pose files exists, so the expected message also shows that the positions are
    // counted before a pose is opened.
    f.writeManifest("  - { machine_y_mm: 0.0, pose_file: a.yml }\n  - { machine_y_mm: 9.0, pose_file: b.yml }\n"
                    "  - { machine_y_mm: 19.0, pose_file: c.yml }\n");
    expectRefused([&] { fenrik::sf::detail::readManifestProfile(f.manifest); },
                  "Manifest needs two positions and the calibrated plane height");
    f.writeManifest("  - { pose_file: a.yml }\n  - { machine_y_mm: 9.0, pose_file: b.yml }\n");
    expectRefused([&] { fenrik::sf::detail::readManifestProfile(f.manifest); }, "Capture Y is missing");
    writeAll(f.manifest, "{ \"positions\": [ ");
    expectRefused([&] { fenrik::sf::detail::readManifestProfile(f.manifest); }, "Invalid machine calibration manifest");
}

TEST(CalibrationManifest, DrivesAWholeDetection)
{
    // Full-size images this time, unlike tinySetup(), because the workpiece has to be found and
    // measured in the pixels.
    fenrik::sf::test::SceneSetup setup;
    fenrik::sf::test::SceneObject box;
    box.center_mm = {100, 60};
    box.angle_deg = 7;
    setup.objects = {box};
    const CalibrationFolder f(setup);
    fenrik::sf::SceneRequest request;
    request.calibration_file = f.manifest;
    for (int v = 0; v < 2; ++v) {
        request.captures[size_t(v)].image = f.scene.images[size_t(v)];
        // The captures are taken at the same machine Y positions that the scene was rendered for.
        request.captures[size_t(v)].machine_y_mm = setup.capture_y_mm[size_t(v)];
    }
    const fenrik::sf::SceneResult result = fenrik::sf::detectWorkpiece(request);
    // Fatal checks, because the lines below index into the result; the error text is printed if
    // detection fails.
    ASSERT_EQ(result.status, "ok") << result.error;
    ASSERT_EQ(result.categories.at("normal").size(), 1u);
    EXPECT_NEAR(result.categories.at("normal")[0].height_mm, box.height_mm, 0.5);
}

} // namespace
