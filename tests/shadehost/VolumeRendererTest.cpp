/*
 * Exercises the volume renderer inside the test process, from the float layout of its columns to
 * the depth images it returns and the texts of its refusals. The fixture's SetUp points the
 * environment at an ini file in a temporary folder, then initialises OpenCL. Tests upload a map,
 * sometimes change it with a delta, and read one float depth per pixel through render(), where 0
 * means the ray met no stock. The plain tests need no device: they call the helpers for column
 * layout, vendor ranking and settings paths directly.
 */
#include "PreviewCamera.h"

#include <shadehost/internal/PreviewWorker.h>
#include <shadehost/internal/VolumeRenderer.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <unistd.h>

#include <cmath>
#include <stdexcept>
#include <string>

namespace {

using namespace stocksim::worker_ipc;
using shadehosttest::column;

// The renderer on pocl's CPU device, its stage records in a folder of the test's own.
class VolumeRendererTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // Has to come before initWorkerOpenCl, because the records checked below in iniPath() are
        // written while the renderer initialises.
        qputenv("FENRIK_OPENCL_CONFIG_PATH", iniPath().toUtf8());
        initWorkerOpenCl(renderer);
    }
    // The variable belongs to the whole process and the folder goes away with the fixture, so a
    // later test would otherwise inherit a path to a deleted file.
    void TearDown() override { qunsetenv("FENRIK_OPENCL_CONFIG_PATH"); }
    QString iniPath() const { return folder.filePath(QStringLiteral("opencl_device.ini")); }

    std::vector<float> render(const FrameMetadata &p)
    {
        // Neither a hit nor a miss gives -1, so a pixel the renderer left unwritten fails both
        // kinds of comparison.
        std::vector<float> pixels(std::size_t(p.width) * std::size_t(p.height), -1.0f);
        renderer.renderFrame(p.width, p.height, p.view, p.projection, p.inverseViewProjection, 0,
                             pixels.data(), pixels.size());
        return pixels;
    }

    QTemporaryDir folder;
    VolumeRenderer renderer;
};

// Turns the outcome into text, so one EXPECT_EQ covers both "it threw" and "with this message".
// Only std::runtime_error is caught; another exception type leaves the function and fails the
// test.
std::string failureOf(const std::function<void()> &run)
{
    try {
        run();
    } catch (const std::runtime_error &error) {
        return error.what();
    }
    return "succeeded";
}

TEST(DeviceColumns, CountThenShiftedIntervals)
{
    // The first column holds two intervals, [0, 1] and [2, 3], and the second holds none.
    const PreviewDexelColumn columns[] = {column({0, 1, 2, 3}), column({})};
    float out[2 * kDeviceColumnFloats];
    // The output starts full of 9s, so a float that fillDeviceColumns skips shows up where 0 is
    // expected.
    std::fill(std::begin(out), std::end(out), 9.0f);
    fillDeviceColumns(columns, 2, 5.0f, out);
    // The count 2 comes first and is not shifted; the four ends 0, 1, 2, 3 become 5, 6, 7, 8.
    const float first[] = {2, 5, 6, 7, 8};
    for (int i = 0; i < kDeviceColumnFloats; ++i) {
        EXPECT_EQ(out[i], i < 5 ? first[i] : 0.0f) << i;
        EXPECT_EQ(out[kDeviceColumnFloats + i], 0.0f) << i;
    }
}

TEST(DeviceChoice, VendorsRankAsTheDriversSpellThem)
{
    // Case and suffix do not matter: three spellings of one vendor all give 1. An unknown vendor
    // and an empty name share the last rank, 3.
    const std::pair<const char *, int> cases[] = {{"NVIDIA Corporation", 0},
                                                  {"Advanced Micro Devices, Inc.", 1},
                                                  {"ADVANCED MICRO DEVICES", 1},
                                                  {"AMD", 1},
                                                  {"Intel(R) Corporation", 2},
                                                  {"Qualcomm", 3},
                                                  {"", 3}};
    for (const auto &[vendor, rank] : cases)
        EXPECT_EQ(gpuVendorRank(vendor), rank) << vendor;
}

TEST_F(VolumeRendererTest, RecordsTheChosenDeviceAndTheLastStage)
{
    // Opened after SetUp has initialised the renderer, so it reads what that run left behind. No
    // map or frame follows here, which is why the status still reads "initializing".
    QSettings ini(iniPath(), QSettings::IniFormat);
    EXPECT_EQ(ini.value(QStringLiteral("SelectedDevice/device_name")).toString().toStdString(),
              renderer.deviceName());
    EXPECT_EQ(ini.value(QStringLiteral("Runtime/stage")).toString(),
              QStringLiteral("create_matrix_buffer_inverse_view_projection"));
    EXPECT_EQ(ini.value(QStringLiteral("Runtime/status")).toString(),
              QStringLiteral("initializing"));
}

TEST_F(VolumeRendererTest, OneColumnSeenFromAboveLiesTenAway)
{
    MapRequest map = shadehosttest::oneColumnMap();
    renderer.uploadMap(map);
    // The order is the three minima, then the three maxima; the z range 0 to 1 comes from the
    // column's interval, not from the request's sides.
    EXPECT_EQ(renderer.bounds(), (std::array<float, 6>{0, 0, 0, 0.1f, 0.1f, 1}));
    const int n = 40;
    // The camera is at z = 11 and the column's top at z = 1, hence a depth of 10. With 40 pixels
    // over 0.4 a pixel covers 0.01, so the column is about ten pixels wide.
    const auto p = shadehosttest::topView(0.05f, 0.05f, 11.0f, 0.4f, n, 1);
    const std::vector<float> pixels = render(p);
    int inside = 0;
    for (int row = 0; row < n; ++row)
        for (int x = 0; x < n; ++x) {
            // Stored bottom row first; pixel corners, not centres, carry the rays.
            const float wx = 0.05f - 0.2f + 0.4f * float(x) / n;
            const float wy = 0.05f + 0.2f - 0.4f * float(n - 1 - row) / n;
            const float d = pixels[std::size_t(row * n + x)];
            // Pixels near the column's edge belong to neither branch, as rounding may send their
            // rays to either side.
            if (wx > 0.005f && wx < 0.095f && wy > 0.005f && wy < 0.095f) {
                EXPECT_NEAR(d, 10.0f, 0.1f) << x << "," << row;
                ++inside;
            } else if (wx < -0.02f || wx > 0.12f || wy < -0.02f || wy > 0.12f) {
                EXPECT_EQ(d, 0.0f) << x << "," << row;
            }
        }
    // Guards against a loop that compared nothing. By the pixel spacing, wx and wy each take the
    // nine values 0.01 to 0.09 inside the column, which makes 81 pixels.
    EXPECT_GT(inside, 40);
}

TEST_F(VolumeRendererTest, DeltasWriteRectanglesOfConsecutiveRows)
{
    MapRequest map;
    map.map.width = 4;
    map.map.height = 8;
    map.map.cellSize = 1.0f;
    map.map.maxX = 4;
    map.map.maxY = 8;
    map.map.columns.assign(32, column({0, 2}));
    renderer.uploadMap(map);

    DeltaRequest delta;
    delta.width = 4;
    delta.height = 8;
    // Each span covers a whole row of 4 cells and takes its columns from the delta's list starting
    // at `first`, so four spans use up the 16 columns.
    for (const auto &[row, first] : {std::pair{3, 0}, {4, 4}, {5, 8}, {7, 12}})
        delta.spans.push_back({row, 0, 4, 0, first});
    delta.columns.assign(16, column({0, 1}));
    renderer.applyDelta(delta);
    // Rows 3, 4 and 5 follow one another and go out as one rectangle; row 7 stands apart and needs
    // a second write.
    EXPECT_EQ(renderer.lastDeltaWrites(), 2);

    // Seen from above: the rows the delta lowered are one further away, the others not.
    const int n = 8;
    QMatrix4x4 view;
    view.translate(-2, -4, -10);
    QMatrix4x4 projection;
    // Eight units over eight pixels make one unit a pixel, and pixel 4 of a row looks at x = 2,
    // well inside the stock. From z = 10 the untouched top at 2 is 8 away, the lowered top at 1 is
    // 9 away.
    projection.ortho(-4, 4, -4, 4, 0.01f, 100.0f);
    const auto p = shadehosttest::renderRequest(view, projection, n, n, 1);
    const std::vector<float> pixels = render(p);
    // Kernel row y looks at world y = 8 - y, the stock row 8 - y, stored at n - 1 - y.
    for (int y = 1; y < n; ++y) {
        const int stockRow = 8 - y;
        const bool lowered = stockRow == 3 || stockRow == 4 || stockRow == 5 || stockRow == 7;
        EXPECT_NEAR(pixels[std::size_t((n - 1 - y) * n + 4)], lowered ? 9.0f : 8.0f, 0.1f)
            << "stock row " << stockRow;
    }
}

TEST_F(VolumeRendererTest, RefusedDeltasAndFramesNameTheirFault)
{
    MapRequest map = shadehosttest::oneColumnMap();
    renderer.uploadMap(map);
    DeltaRequest delta;
    delta.width = 2;
    delta.height = 1;
    EXPECT_EQ(failureOf([&] { renderer.applyDelta(delta); }),
              "preview delta does not match the uploaded stock");
    delta.width = 1;
    // Two cells in a map one cell wide: the span leaves the map.
    delta.spans.push_back({0, 0, 2, 0, 0});
    delta.columns.assign(2, column({}));
    EXPECT_EQ(failureOf([&] { renderer.applyDelta(delta); }), "Invalid OpenCL delta span");
    // This span fits the map but starts at index 2 of a list of two columns, so it would read past
    // the end of the delta.
    delta.spans = {{0, 0, 1, 0, 2}};
    EXPECT_EQ(failureOf([&] { renderer.applyDelta(delta); }), "Invalid OpenCL delta span");

    const auto p = shadehosttest::topView(0.05f, 0.05f, 11.0f, 0.4f, 4, 1);
    // A 4 x 4 frame needs 16 floats; the call offers 4 and must be refused before anything is
    // written.
    float small[4];
    EXPECT_EQ(failureOf([&] {
                  renderer.renderFrame(4, 4, p.view, p.projection, p.inverseViewProjection, 0,
                                       small, 4);
              }),
              "Shared frame output buffer is too small");
    renderer.resetMap();
    EXPECT_EQ(failureOf([&] { render(p); }), "OpenCL volume renderer has no dexel data");
    // These sides equal those of the map uploaded above, so the refusal shows that resetMap() also
    // forgets the size a delta is matched against.
    DeltaRequest sameSides;
    sameSides.width = 1;
    sameSides.height = 1;
    EXPECT_EQ(failureOf([&] { renderer.applyDelta(sameSides); }),
              "preview delta does not match the uploaded stock");
}

TEST(SettingsPath, OnlyTheUsersOwnSettingsFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString good = folder.filePath(QStringLiteral("opencl_device.ini"));
    // An empty path counts as acceptable, and so does a file that does not exist yet, as long as
    // its folder does.
    EXPECT_TRUE(preview_worker::acceptableSettingsPath(QString()));
    EXPECT_TRUE(preview_worker::acceptableSettingsPath(good));
    QFile(good).open(QIODevice::WriteOnly);
    EXPECT_TRUE(preview_worker::acceptableSettingsPath(good));
    const QString link = folder.filePath(QStringLiteral("sub/opencl_device.ini"));
    // The folder has to exist for the two cases that go through it: "sub/../opencl_device.ini"
    // then leads to the very file accepted above and is refused for its spelling alone, and the
    // link has somewhere to be.
    QDir(folder.path()).mkdir(QStringLiteral("sub"));
    QFile::link(QStringLiteral("/etc/passwd"), link);
    for (const QString &bad :
         {QStringLiteral("opencl_device.ini"), folder.filePath(QStringLiteral("other.ini")),
          folder.path() + QStringLiteral("/sub/../opencl_device.ini"), link,
          QStringLiteral("/nonexistent/opencl_device.ini")})
        EXPECT_FALSE(preview_worker::acceptableSettingsPath(bad)) << bad.toStdString();
    // A folder of another user (root's, when the tests do not run as root).
    if (::getuid() != 0) {
        EXPECT_FALSE(
            preview_worker::acceptableSettingsPath(QStringLiteral("/etc/opencl_device.ini")));
    }
}

} // namespace
