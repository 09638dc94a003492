/*
 * Reads camera, pose and machine XY files, and the manifest that names them, into one checked
 * calibration. Raw text comes in through a size-limited read, is normalised and parsed by OpenCV's
 * storage reader, and its matrices are bounded before OpenCV allocates them. The raw text of the
 * camera and pose files is kept until the end, because a machine mapping is accepted only if it
 * carries the fingerprints of those exact bytes. The manifest path resolves file names first, then
 * runs the same loader and lays its own settings over the result. Numeric plausibility, such as
 * focal lengths or a rigid pose, is left to the Detector constructor.
 */
#include "CalibrationFiles.h"

#include "Error.h"
#include "Geometry.h"

#include <opencv2/core.hpp>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <system_error>

namespace fenrik::sf {

namespace {

constexpr char kBoardHeightFile[] = "calibration_input.ini";
// Large enough for the 3x3 and 3x1 matrices read here and for a distortion vector of 14 values,
// the longest the Detector accepts.
constexpr int kMaxMatrixSide = 16;

[[noreturn]] void fail(const char *message)
{
    throw Error(ErrorCode::InvalidCalibration, message);
}

std::string readTextFile(const std::filesystem::path &path, const char *message = "Cannot read calibration file")
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        fail(message);
    // The size is taken by seeking to the end, so the limit is applied before memory is reserved.
    // tellg gives -1 on failure, which the negative test catches ahead of the unsigned cast. An
    // empty file yields an empty string, not an error.
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0 || std::size_t(size) > detail::kMaxCalibrationFileBytes)
        fail(message);
    in.seekg(0, std::ios::beg);
    std::string text(std::size_t(size), '\0');
    if (size > 0 && !in.read(text.data(), size))
        fail(message);
    return text;
}

std::string withoutByteOrderMark(std::string text)
{
    if (text.size() > 2 && text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);
    return text;
}

// The storage reader's own failures become ours, so a corrupt file is a refusal like any other.
cv::FileStorage openText(std::string text, const char *message)
{
    text = withoutByteOrderMark(std::move(text));
    // OpenCV 4.6's YAML reader can loop for ever on a bare carriage return: lines end in LF.
    std::string lines;
    lines.reserve(text.size());
    // A CR directly before an LF is dropped and a lone CR becomes an LF, so "a\r\nb\rc" turns into
    // "a\nb\nc". Line counts stay the same either way.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        lines += text[i] == '\r' ? '\n' : text[i];
    }
    text = std::move(lines);
    // The whole first line is replaced, so whatever version the file declares never reaches the
    // reader: "%YAML 1.2" followed by "---" is parsed as "%YAML:1.0" followed by "---". A header
    // without a line end becomes the bare directive.
    if (text.size() > 4 && text.compare(0, 5, "%YAML") == 0) {
        const std::size_t lf = text.find('\n');
        text = "%YAML:1.0" + (lf == std::string::npos ? std::string() : text.substr(lf));
    }
    try {
        cv::FileStorage fs(text, cv::FileStorage::READ | cv::FileStorage::MEMORY);
        if (!fs.isOpened())
            fail(message);
        return fs;
    } catch (const Error &) {
        throw;
    } catch (...) {
        // The storage parser also lets exceptions of its own kind out, not only cv::Exception.
        fail(message);
    }
}

// Runs f and turns library exceptions into a refusal with the given message. Handlers are tried in
// order, so Error stands before std::exception to let a refusal raised inside f keep its own, more
// precise message. Running out of memory is no fault of the file and passes through unchanged.
template<typename F>
auto guarded(const char *message, F &&f)
{
    try {
        return f();
    } catch (const cv::Exception &) {
        fail(message);
    } catch (const std::bad_alloc &) {
        throw;
    } catch (const Error &) {
        throw;
    } catch (const std::exception &) {
        fail(message);
    }
}

// OpenCV allocates rows x cols from a matrix node's header before it reads the data: the
// header must agree with the data, and stay small, before anything is read.
bool boundedMatrixNode(const cv::FileNode &node)
{
    if (!node.isMap())
        return false;
    const cv::FileNode rows = node["rows"], cols = node["cols"], data = node["data"];
    if (!rows.isInt() || !cols.isInt() || !data.isSeq())
        return false;
    // The sides are bounded before they are multiplied, so the product can neither overflow nor
    // come from a negative number. A 3x3 header needs exactly 9 values; a two-channel 3x3 matrix
    // would bring 18 and is refused. A 0x0 header with no data passes, and the caller decides what
    // an empty matrix means.
    const int r = int(rows), c = int(cols);
    return r >= 0 && c >= 0 && r <= kMaxMatrixSide && c <= kMaxMatrixSide && data.size() == size_t(r) * size_t(c);
}

// Reads a required single-channel matrix of exactly rows x cols. A missing node leaves m empty and
// so fails the same shape test as a wrong size. The result is always CV_64F with finite values,
// which is why callers may use at<double> on it.
cv::Mat readMatrix(const cv::FileNode &node, int rows, int cols)
{
    return guarded("Invalid calibration matrix", [&] {
        cv::Mat m;
        if (!node.empty() && !node.isNone()) {
            if (!boundedMatrixNode(node))
                fail("Invalid calibration matrix");
            node >> m;
        }
        if (m.empty() || m.channels() != 1 || m.rows != rows || m.cols != cols)
            fail("Invalid calibration matrix");
        cv::Mat d;
        m.convertTo(d, CV_64F);
        for (int i = 0; i < d.rows; ++i)
            for (int k = 0; k < d.cols; ++k)
                if (!detail::finite(d.at<double>(i, k)))
                    fail("Invalid calibration matrix");
        return d;
    });
}

// A missing node and one of another type both give an empty string, so a comparison with a
// required text such as "mm" fails for them too.
std::string textNode(const cv::FileNode &node)
{
    return node.isString() ? std::string(node) : std::string();
}

bool present(const cv::FileNode &node)
{
    return !node.empty() && !node.isNone();
}

// A number node read as the storage reads an integer: reals rounded to the nearest. Anything
// else, and a value outside int, gives the fallback.
int integerNode(const cv::FileNode &node, int fallback)
{
    if (node.isInt())
        return int(node);
    if (!node.isReal())
        return fallback;
    const double v = double(node);
    // The range is tested on the double first, because a value outside int has no meaningful
    // conversion. A node holding 1279.6 passes and is read as 1280.
    if (!detail::finite(v) || std::abs(v) >= 2147483647.0)
        return fallback;
    return int(node);
}

// Locale-free: the program runs under the user's LC_NUMERIC.
void checkBoardHeight(const std::filesystem::path &poseFile, double planeHeightMm)
{
    // The height note is looked for beside the pose file. With the error_code overload a missing
    // file is simply false, and the check is skipped; a real access failure sets ec and is refused
    // rather than taken for absence.
    const std::filesystem::path ini = poseFile.parent_path() / kBoardHeightFile;
    std::error_code ec;
    const bool exists = std::filesystem::exists(ini, ec);
    if (ec)
        fail("Cannot read calibration file");
    if (!exists)
        return;
    const std::string text = readTextFile(ini);
    std::size_t start = 0;
    // Walks the text line by line; a last line without a line end is handled by letting end fall
    // on the text's size. Every line with one of the two keys is compared, so a repeated or
    // contradictory entry is refused as well.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        std::string key;
        // Whitespace is dropped from the key, so "calibration_board_height_mm = 12" matches. A
        // comment mark in front stays part of the key and keeps that line from matching.
        for (char c : line.substr(0, eq))
            if (!std::isspace(static_cast<unsigned char>(c)))
                key += c;
        if (key != "calibration_plane_above_worktable_mm" && key != "calibration_board_height_mm")
            continue;
        // from_chars accepts neither leading blanks nor a plus sign, so both are stepped over by
        // hand. It stops at the first character that is not part of the number; the rest is
        // ignored, including the CR that stays at the line end because this text does not go
        // through openText.
        const char *p = line.c_str() + eq + 1;
        const char *last = line.c_str() + line.size();
        while (p < last && std::isspace(static_cast<unsigned char>(*p)))
            ++p;
        if (p < last && *p == '+')
            ++p;
        double value = 0.0;
        const auto parsed = std::from_chars(p, last, value);
        // from_chars also parses "inf" and "nan", hence the finite test. The comparison is written
        // negated so that a NaN plane height fails it too.
        if (parsed.ec != std::errc() || !detail::finite(value) || !(std::abs(planeHeightMm - value) < 1e-8))
            fail("Board height differs from the H/R/t calibration archive");
        if (start > text.size())
            break;
    }
}

Calibration cameraFromStorage(const cv::FileStorage &fs)
{
    Calibration c;
    c.camera_matrix = cv::Matx33d(readMatrix(fs["camera_matrix"], 3, 3));
    const cv::FileNode newK = fs["new_camera_matrix"];
    // Without a separate matrix for the undistorted image, the original intrinsics serve for both.
    c.new_camera_matrix = newK.empty() || newK.isNone() ? c.camera_matrix : cv::Matx33d(readMatrix(newK, 3, 3));
    // The coefficients are read apart from readMatrix because their count varies. The accepted
    // counts are checked later by validDistortion.
    guarded("Invalid calibration matrix", [&] {
        cv::Mat d;
        const cv::FileNode node = fs["dist_coeffs"];
        if (!node.empty() && !node.isNone()) {
            if (!boundedMatrixNode(node))
                fail("Invalid calibration matrix");
            node >> d;
        }
        if (!d.empty())
            d.convertTo(c.dist_coeffs, CV_64F);
        // A missing or unusable size becomes 0, which the Detector constructor refuses.
        c.image_size = cv::Size(integerNode(fs["image_width"], 0), integerNode(fs["image_height"], 0));
        return 0;
    });
    return c;
}

Calibration loadFiles(const std::filesystem::path &camera_file, const std::array<std::filesystem::path, 2> &pose_files,
                      double plane_height_mm, const std::filesystem::path &machine_xy_file, bool allow_demo_mapping)
{
    // The text is kept as read: openText works on its own copy, so the fingerprint below covers
    // the bytes before the byte order mark and line ends are changed.
    const std::string cameraText = readTextFile(camera_file);
    Calibration c = cameraFromStorage(openText(cameraText, "Cannot read calibration file"));
    c.plane_height_mm = plane_height_mm;
    std::array<std::string, 2> poseTexts;
    for (size_t v = 0; v < 2; ++v) {
        poseTexts[v] = readTextFile(pose_files[v]);
        const cv::FileStorage fs = openText(poseTexts[v], "Cannot read calibration file");
        c.rotation[v] = cv::Matx33d(readMatrix(fs["R"], 3, 3));
        const cv::Mat t = readMatrix(fs["t"], 3, 1);
        c.translation[v] = cv::Vec3d(t.at<double>(0), t.at<double>(1), t.at<double>(2));
        checkBoardHeight(pose_files[v], plane_height_mm);
    }
    // An empty path means no machine mapping: machine_xy stays unset and results carry no machine
    // XY.
    if (machine_xy_file.empty())
        return c;
    const cv::FileStorage fs = openText(readTextFile(machine_xy_file), "Cannot read calibration file");
    if (textNode(fs["input_unit"]) != "mm" || textNode(fs["output_unit"]) != "mm")
        fail("Machine mapping units must be mm");
    // Whatever the flag holds unless it is a zero: a mapping is measured only when it says so.
    const cv::FileNode demo = fs["demo_only"];
    // A text such as "no" takes the fallback 1 and counts as demo; 0 counts as measured. An absent
    // flag leaves the decision to the status text.
    c.demo_only = present(demo) && integerNode(demo, 1) != 0;
    // A zero flag does not outweigh the status: DEMO_ONLY there still marks the mapping as demo.
    if (!c.demo_only)
        c.demo_only = textNode(fs["status"]) == "DEMO_ONLY";
    if (c.demo_only && !allow_demo_mapping)
        fail("DEMO_ONLY machine mapping requires explicit permission");
    // The mapping is bound to these three files in this order, so swapped pose files are refused.
    // Saving one again with other line ends also changes its fingerprint and invalidates the
    // mapping. An absent entry reads as an empty string and cannot equal 16 digits.
    if (textNode(fs["camera_fingerprint"]) != detail::fingerprint(cameraText)
        || textNode(fs["h0_fingerprint"]) != detail::fingerprint(poseTexts[0])
        || textNode(fs["h1_fingerprint"]) != detail::fingerprint(poseTexts[1]))
        fail("Machine mapping does not match K/H files");
    // M is a plain list of three rows of three numbers, not an OpenCV matrix node, so readMatrix
    // does not apply. Whole numbers such as 1 are accepted beside reals. Finite values and the
    // affine form are checked by the Detector constructor.
    const cv::FileNode M = fs["M"];
    if (!M.isSeq() || M.size() != 3)
        fail("Invalid machine XY matrix");
    cv::Matx33d m;
    for (int r = 0; r < 3; ++r) {
        const cv::FileNode row = M[r];
        if (!row.isSeq() || row.size() != 3)
            fail("Invalid machine XY matrix rows");
        for (int k = 0; k < 3; ++k) {
            const cv::FileNode e = row[k];
            if (!e.isReal() && !e.isInt())
                fail("Invalid machine XY matrix rows");
            m(r, k) = double(e);
        }
    }
    c.machine_xy = m;
    return c;
}

} // namespace

// Looking a key up in a storage whose root is not a map throws too: any storage failure is a refusal.
Calibration loadCalibration(const std::filesystem::path &camera_file,
                            const std::array<std::filesystem::path, 2> &pose_files, double plane_height_mm,
                            const std::filesystem::path &machine_xy_file, bool allow_demo_mapping)
{
    return guarded("Cannot read calibration file", [&] {
        return loadFiles(camera_file, pose_files, plane_height_mm, machine_xy_file, allow_demo_mapping);
    });
}

namespace detail {

std::string fingerprint(const std::string &bytes)
{
    std::uint64_t h = 14695981039346656037ull;
    for (const char c : bytes) {
        // The cast matters where char is signed: a byte above 127 would otherwise be sign-extended
        // and flip the upper bits of the hash too.
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    // Sixteen digits and the terminator; the format pads with zeros so the length never varies.
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
}

Calibration readCameraText(const std::string &text)
{
    return guarded("Cannot read calibration file",
                   [&] { return cameraFromStorage(openText(text, "Cannot read calibration file")); });
}

CalibrationProfile readManifestProfile(const std::filesystem::path &manifest)
{
    const std::string text = readTextFile(manifest, "Cannot read machine calibration manifest");
    const cv::FileStorage fs = openText(text, "Invalid machine calibration manifest");
    const std::filesystem::path folder = manifest.parent_path();
    // Relative names are taken from the manifest's folder, not from the working directory. An
    // empty result is allowed just for the optional mapping file, where loadFiles reads it as "no
    // mapping".
    auto resolve = [&](const cv::FileNode &node, bool allowEmpty) {
        const std::string value = textNode(node);
        if (value.empty()) {
            if (allowEmpty)
                return std::filesystem::path();
            fail("Missing calibration file path");
        }
        // The text is UTF-8 whatever the platform's narrow encoding is, so it must not go through
        // the plain path constructor.
        const std::filesystem::path p = std::filesystem::u8path(value);
        return p.is_absolute() ? p : folder / p;
    };
    auto number = [](const cv::FileNode &node, double &out) {
        if (!node.isReal() && !node.isInt())
            return false;
        out = double(node);
        return true;
    };
    // An optional setting that is there must be a number: a default in its place would hide it.
    auto setting = [&](const cv::FileNode &node, double &out) {
        if (!present(node))
            return false;
        if (!number(node, out))
            fail("Invalid machine calibration manifest");
        return true;
    };
    return guarded("Invalid machine calibration manifest", [&] {
        const cv::FileNode positions = fs["positions"];
        double planeHeight = 0.0;
        if (!positions.isSeq() || positions.size() != 2
            || !number(fs["calibration_plane_above_worktable_mm"], planeHeight))
            fail("Manifest needs two positions and the calibrated plane height");
        CalibrationProfile profile;
        std::array<std::filesystem::path, 2> poses;
        for (int v = 0; v < 2; ++v) {
            const cv::FileNode position = positions[v];
            if (!position.isMap() || !number(position["machine_y_mm"], profile.capture_y_mm[size_t(v)]))
                fail("Capture Y is missing");
            poses[size_t(v)] = resolve(position["pose_file"], false);
        }
        const double y0 = profile.capture_y_mm[0], y1 = profile.capture_y_mm[1];
        // Positions 100 and 104 are refused; 100 and 350 give a baseline of 250 mm. The order in
        // the manifest sets the view index, and either may be the larger.
        if (!finite(y0) || !finite(y1) || !(std::abs(y1 - y0) >= 5.0))
            fail("Invalid calibrated capture positions");
        // Permission needs a number: a text is no explicit yes.
        const bool allowDemo = integerNode(fs["allow_demo_mapping"], 0) != 0;
        const std::filesystem::path machineXy = resolve(fs["machine_xy_file"], true);
        const std::filesystem::path camera = resolve(fs["camera_file"], false);
        // Assigning through the base replaces the Calibration part alone, so the capture positions
        // already read survive. It overwrites the baseline and the other calibration fields, so
        // the manifest's own values must be set after it.
        static_cast<Calibration &>(profile) = loadCalibration(camera, poses, planeHeight, machineXy, allowDemo);
        profile.baseline_mm = std::abs(y1 - y0);
        double value = 0.0;
        // An absent setting leaves the value from loadCalibration in place.
        if (setting(fs["worktable_machine_z_mm"], value))
            profile.worktable_machine_z_mm = value;
        if (setting(fs["z_sign"], value))
            profile.z_sign = value;
        if (setting(fs["baseline_tolerance_mm"], value))
            profile.baseline_tolerance_mm = value;
        return profile;
    });
}

} // namespace detail

} // namespace fenrik::sf
