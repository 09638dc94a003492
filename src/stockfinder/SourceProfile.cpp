/*
 * Reads a camera document and a calibration result, both JSON, and builds one checked calibration
 * profile from them. Input comes as two files or two strings; both routes meet in readDocuments.
 * Small typed readers fetch the fields and throw on the first one that is absent, of the wrong
 * type or out of range, so no partly filled profile is returned. The poses are not read but
 * derived from the homographies, then compared with the reported baseline. Content errors carry
 * InvalidCalibration, while a wrong choice of inputs carries InvalidInput.
 */
#include "SourceProfile.h"

#include "Detector.h"
#include "Error.h"
#include "Geometry.h"

#include <nlohmann/json.hpp>

#include <opencv2/core.hpp>

#include <cmath>
#include <fstream>
#include <limits>

namespace fenrik::sf::detail {

namespace {

using nlohmann::json;

// Being noreturn, it can end a function that returns a value, as in flag, without a dummy return
// after it.
[[noreturn]] void fail(const std::string &message)
{
    throw Error(ErrorCode::InvalidCalibration, message);
}

std::string readFile(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        fail("Cannot read source calibration JSON");
    in.seekg(0, std::ios::end);
    // tellg gives -1 when the seek or the query failed. The limit is tested before the string is
    // allocated, so an oversized file costs no memory.
    const std::streamoff size = in.tellg();
    if (size < 0 || std::size_t(size) > kMaxSourceDocumentBytes)
        fail("Cannot read source calibration JSON");
    in.seekg(0, std::ios::beg);
    std::string text(std::size_t(size), '\0');
    // An empty file skips the read and returns an empty string, which parse then rejects as
    // invalid JSON.
    if (size > 0 && !in.read(text.data(), size))
        fail("Cannot read source calibration JSON");
    return text;
}

json parse(const std::string &text, const char *label)
{
    // Repeats the limit of readFile because texts supplied as strings never pass through that
    // function.
    if (text.size() > kMaxSourceDocumentBytes)
        fail(std::string("Invalid ") + label + " JSON: document too large");
    json doc;
    try {
        // The arguments after the text mean no callback, exceptions on, and comments not ignored,
        // so a document containing comments is rejected. The library's exception is turned into an
        // Error below, which leaves callers one type to catch.
        doc = json::parse(text, nullptr, true, false);
    } catch (const json::exception &e) {
        fail(std::string("Invalid ") + label + " JSON: " + e.what());
    }
    if (!doc.is_object())
        fail("Source JSON root must be an object");
    return doc;
}

// Returns a reference into the object, valid only while the document it came from lives.
// readDocuments relies on its callers holding both documents.
const json &field(const json &object, const char *key)
{
    // Any value that is not an object holds no keys.
    const auto it = object.is_object() ? object.find(key) : object.end();
    if (it == object.end())
        fail(std::string("Missing source calibration field: ") + key);
    return *it;
}

// Strings and booleans are not converted: "3" in quotes and true both fail here.
double number(const json &value)
{
    if (!value.is_number())
        fail("Expected a numeric calibration value");
    const double v = value.get<double>();
    if (!finite(v))
        fail("Non-finite calibration value");
    return v;
}

// Accepts whole numbers in either notation: 4 and 4.0 both give 4, while 4.5 fails.
int integer(const json &object, const char *key)
{
    const json &value = field(object, key);
    if (value.is_number_integer()) {
        // Unsigned values are compared as unsigned, since the largest would turn negative when
        // read as int64. 4294967296 is refused here instead of wrapping to 0.
        if (value.is_number_unsigned()) {
            if (value.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<int>::max()))
                return int(value.get<std::uint64_t>());
        } else {
            const std::int64_t v = value.get<std::int64_t>();
            if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
                return int(v);
        }
        fail(std::string("Expected a signed 32-bit integer field: ") + key);
    }
    const double v = number(value);
    // The range is tested before the cast, because converting a double outside int's range is
    // undefined.
    if (v != std::floor(v) || v < double(std::numeric_limits<int>::min())
        || v > double(std::numeric_limits<int>::max()))
        fail(std::string("Expected a signed 32-bit integer field: ") + key);
    return int(v);
}

// Accepts true, false, 1 and 0; any other number, such as 2, is an error and does not count as
// true.
bool flag(const json &object, const char *key)
{
    const json &value = field(object, key);
    if (value.is_boolean())
        return value.get<bool>();
    const double v = number(value);
    if (v == 0.0)
        return false;
    if (v == 1.0)
        return true;
    fail("Expected a boolean or 0/1 calibration flag");
}

cv::Matx33d matrix(const json &object, const char *key)
{
    const json &value = field(object, key);
    if (!value.is_array() || value.size() != 9)
        fail("Expected 9 row-major matrix values");
    cv::Matx33d m;
    // Matx stores its values row by row like the document, so the value at index 5 lands in row 1,
    // column 2.
    for (int i = 0; i < 9; ++i) {
        const json &e = value[std::size_t(i)];
        if (!e.is_number())
            fail("Expected a numeric calibration value");
        m.val[i] = e.get<double>();
    }
    // Later steps invert these matrices, so a determinant of nearly zero is refused here. The
    // negated comparison also fails for NaN.
    if (!finiteMatrix(m) || !(std::abs(cv::determinant(m)) > 1e-12))
        fail("Non-finite or singular matrix");
    return m;
}

// Recovers the pose of a view from its homography. H is inverted first, so it must map image to
// plane; K⁻¹H⁻¹ is then a multiple of [r1 r2 t] for the plane Z = 0. The remaining steps find that
// multiple and turn the columns into a proper rotation.
void decompose(const cv::Matx33d &K, const cv::Matx33d &H, cv::Matx33d &R, cv::Vec3d &t)
{
    const cv::Matx33d M = K.inv(cv::DECOMP_LU) * H.inv(cv::DECOMP_LU);
    const cv::Vec3d m1(M(0, 0), M(1, 0), M(2, 0));
    const cv::Vec3d m2(M(0, 1), M(1, 1), M(2, 1));
    const cv::Vec3d m3(M(0, 2), M(1, 2), M(2, 2));
    // Rotation columns have length 1, so the lengths of the first two columns estimate the scale,
    // and averaging splits their disagreement: 0.0019 and 0.0021 give 0.002.
    double lambda = (cv::norm(m1) + cv::norm(m2)) / 2.0;
    if (!finite(lambda) || !(lambda > 1e-12))
        fail("Cannot decompose homography");
    // A homography fixes the scale only up to its sign. Flipping it here makes t's third component
    // non-negative, which puts the plane's origin on the camera's viewing side.
    if (M(2, 2) < 0.0)
        lambda = -lambda;
    t = m3 / lambda;
    const cv::Vec3d r1 = m1 / lambda;
    const cv::Vec3d r2 = m2 / lambda;
    const cv::Vec3d r3 = r1.cross(r2);
    const cv::Matx33d R0(r1[0], r2[0], r3[0], r1[1], r2[1], r3[1], r1[2], r2[2], r3[2]);
    cv::Mat w, u, vt;
    // Measured columns are not exactly perpendicular or of unit length. Dropping the singular
    // values and multiplying u by vt gives the nearest orthogonal matrix.
    cv::SVD::compute(cv::Mat(R0), w, u, vt);
    cv::Mat r = u * vt;
    // A determinant of -1 means a mirror image and not a rotation. Negating the last column of u
    // corrects that, and the product must be formed again because r holds the old one.
    if (cv::determinant(r) < 0.0) {
        u.col(2) *= -1.0;
        r = u * vt;
    }
    R = cv::Matx33d(r);
    if (!finiteMatrix(R) || !finiteMatrix(t))
        fail("Cannot decompose homography");
}

CalibrationProfile readDocuments(const json &camera, const json &result, const Options &options)
{
    if (integer(camera, "schema_version") != 1 || integer(result, "schema_version") != 1
        || integer(result, "param_version") != 4)
        fail("Unsupported source JSON schema/parameter version");
    // All three flags are read before the test, so an absent demo_only is reported as missing even
    // when valid is already false.
    const bool valid = flag(result, "valid");
    const bool cameraDemo = flag(camera, "demo_only");
    const bool resultDemo = flag(result, "demo_only");
    if (!valid || cameraDemo || resultDemo)
        fail("Invalid or demonstration calibration");
    if (integer(result, "generation") < 0)
        fail("Invalid calibration generation");
    const int hmirror = integer(camera, "hmirror");
    const int vflip = integer(camera, "vflip");
    if ((hmirror != 0 && hmirror != 1) || (vflip != 0 && vflip != 1))
        fail("Invalid capture orientation");

    CalibrationProfile profile;
    profile.camera_matrix = matrix(camera, "K");
    // With both matrices equal, undistorted pixels keep the intrinsics of the raw camera, and the
    // same K fits the decomposition below.
    profile.new_camera_matrix = profile.camera_matrix;
    profile.image_size = cv::Size(integer(camera, "image_width_px"), integer(camera, "image_height_px"));
    const json &d = field(camera, "D");
    if (!d.is_array() || d.size() != 5)
        fail("Expected five distortion coefficients");
    // One row of five doubles; the at<double> writes below depend on this element type.
    profile.dist_coeffs = cv::Mat(1, 5, CV_64F);
    for (int i = 0; i < 5; ++i) {
        const json &e = d[std::size_t(i)];
        if (!e.is_number())
            fail("Expected a numeric calibration value");
        const double v = e.get<double>();
        if (!finite(v))
            fail("Non-finite distortion");
        profile.dist_coeffs.at<double>(0, i) = v;
    }
    // These two heights are constants, not document fields. signedZ subtracts the first, so a
    // height of 3 mm lies at world Z 0.
    profile.plane_height_mm = 3.0;
    profile.worktable_machine_z_mm = -98.0;
    profile.machine_xy = matrix(result, "machine_xy_matrix");
    // Index 0 and 1 of the pose arrays are the views, the same numbering as capture_id below.
    decompose(profile.camera_matrix, matrix(result, "homography_view0"), profile.rotation[0],
              profile.translation[0]);
    decompose(profile.camera_matrix, matrix(result, "homography_view1"), profile.rotation[1],
              profile.translation[1]);

    const json &captures = field(result, "captures");
    if (!captures.is_array() || captures.size() != 2)
        fail("Exactly two calibrated captures are required");
    // Two entries with distinct ids from 0 to 1 must cover both views, so no check for an absent
    // view is needed. They may come in either order, because the id picks the slot; ids 0 and 0
    // fail at the second entry.
    bool seen[2] = {false, false};
    for (const json &capture : captures) {
        const int id = integer(capture, "capture_id");
        // The range test has to come first, as it guards the index into seen.
        if (id < 0 || id > 1 || seen[id])
            fail("Invalid/duplicate calibration capture ID");
        seen[id] = true;
        // The label is checked as a label: one that is absent is missing, not a bad field.
        const auto position = capture.find("position");
        if (position == capture.end() || !position->is_string()
            || position->get<std::string>() != "view" + std::to_string(id))
            fail("Capture label missing or inconsistent");
        profile.capture_y_mm[std::size_t(id)] = number(field(capture, "actual_table_y_mm"));
    }
    const double y0 = profile.capture_y_mm[0];
    const double y1 = profile.capture_y_mm[1];
    // The captures must lie at least 5 mm apart along Y, in either direction: -40 and 20 pass and
    // give a baseline of 60.
    if (!finite(y0) || !finite(y1) || !(std::abs(y1 - y0) >= 5.0))
        fail("Invalid calibrated capture Y");
    profile.baseline_mm = std::abs(y1 - y0);

    // A camera centre is the world point that R and t map to zero, hence -Rᵀt. The distance
    // between both centres comes from K and the homographies alone, which makes it an independent
    // check on the reported baseline.
    const cv::Vec3d c0 = -(profile.rotation[0].t() * profile.translation[0]);
    const cv::Vec3d c1 = -(profile.rotation[1].t() * profile.translation[1]);
    const double measured = number(field(result, "measured_baseline_mm"));
    // The tolerance is 0.01 mm, with 1e-9 added so that rounding does not refuse a difference
    // right at the limit. A distance of 60.008 passes against 60, 60.02 does not.
    if (!(std::abs(cv::norm(c1 - c0) - measured) <= 0.01 + 1e-9))
        fail("K/H and reported baseline are inconsistent");

    // Built only so that an exception from the constructor stops the profile here; the detector
    // itself is dropped.
    const Detector check(profile, options);
    (void)check;
    return profile;
}

} // namespace

// The camera text is parsed first, so its error is the one reported when both are malformed.
CalibrationProfile readSourceTexts(const std::string &cameraJson, const std::string &calibrationJson,
                                   const Options &options)
{
    const json camera = parse(cameraJson, "camera");
    const json result = parse(calibrationJson, "calibration result");
    return readDocuments(camera, result, options);
}

// One non-empty string is enough to select the text route, which then demands the other string and
// two empty paths. Two strings plus a single path are therefore refused, and no source silently
// takes precedence.
CalibrationProfile readSourceProfile(const SceneRequest &request)
{
    const bool pathsEmpty = request.camera_file.empty() && request.calibration_file.empty();
    if (!request.camera_json.empty() || !request.calibration_json.empty()) {
        if (request.camera_json.empty() || request.calibration_json.empty() || !pathsEmpty)
            throw Error(ErrorCode::InvalidInput,
                        "Supply either two file paths or two complete JSON strings, never mixed");
        return readSourceTexts(request.camera_json, request.calibration_json, request.options);
    }
    if (request.camera_file.empty() || request.calibration_file.empty())
        throw Error(ErrorCode::InvalidInput, "Both source JSON files are required");
    // Each document is read and parsed before the next is opened: a corrupt camera file is
    // reported as such even when the other file is missing too.
    const json camera = parse(readFile(request.camera_file), "camera");
    // Both documents stay alive as locals during the call below, which works with references into
    // them.
    const json result = parse(readFile(request.calibration_file), "calibration result");
    return readDocuments(camera, result, request.options);
}

} // namespace fenrik::sf::detail
