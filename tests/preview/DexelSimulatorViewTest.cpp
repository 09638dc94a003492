// The dexel replay of the 3D view: what it starts on and the picture it lays over the scene.
#include <preview/DexelSimulatorView.h>
#include <render/dexel/DexelFrameOverlay.h>
#include <simulation/dexel/DexelSimulator.h>

#include <render/core/Camera.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <string>

namespace {

TEST(DexelOverlayPixels, DeviceFramesKeepColourAndDepthAndMarkMisses)
{
    DexelNS::SimFrame frame(2, 1);
    frame.depth = {0.0f, 12.0f};
    frame.color = {0, 0, 0, 1, 0.2f, 0.4f, 0.6f, 0.35f};
    const std::vector<float> px = dexelOverlayPixels(frame, false);
    ASSERT_EQ(px.size(), 8u);
    EXPECT_EQ(px[3], DexelFrameOverlay::kNoHit);
    EXPECT_EQ(std::vector<float>(px.begin() + 4, px.end()),
              (std::vector<float>{0.2f, 0.4f, 0.6f, 0.35f}));

    frame.color.resize(4);
    EXPECT_TRUE(dexelOverlayPixels(frame, false).empty()) << "a short colour buffer";
}

TEST(DexelOverlayPixels, CpuFramesTurnOverAndShowDepthInGrey)
{
    // Top row first: (10, none) over (none, 20).
    DexelNS::SimFrame frame(2, 2);
    frame.depth = {10.0f, 0.0f, 0.0f, 20.0f};
    frame.color.clear();
    const std::vector<float> px = dexelOverlayPixels(frame, true);
    ASSERT_EQ(px.size(), 16u);
    // Bottom row first: (none, 20) then (10, none); nearer is lighter, drawn in front.
    EXPECT_EQ(px[3], DexelFrameOverlay::kNoHit);
    EXPECT_NEAR(px[4], 0.3f, 1e-6);
    EXPECT_EQ(px[7], 0.0f);
    EXPECT_NEAR(px[8], 0.6f, 1e-6);
    EXPECT_EQ(px[15], DexelFrameOverlay::kNoHit);
}

TEST(DexelOverlayPixels, SlopesAreLitDifferentlyFromFlatTops)
{
    // 3 x 1, white: a flat row and a row whose depth grows a cell per pixel to the right
    // (a 45 degree slope, turned away from the light on the left).
    DexelNS::SimFrame flat(3, 1);
    flat.depth = {100.0f, 100.0f, 100.0f};
    flat.color.assign(12, 1.0f);
    DexelNS::SimFrame slope = flat;
    slope.depth = {100.0f, 101.0f, 102.0f};
    const std::vector<float> lit = dexelOverlayPixels(flat, false, 1.0f);
    const std::vector<float> turned = dexelOverlayPixels(slope, false, 1.0f);
    ASSERT_EQ(lit.size(), 12u);
    ASSERT_EQ(turned.size(), 12u);
    EXPECT_GT(lit[4], turned[4] + 0.1f) << "a slope away from the light is darker";
    // Depth is kept as the device wrote it; without a pixel size the colour stays as is.
    EXPECT_EQ(turned[7], 1.0f);
    EXPECT_EQ(dexelOverlayPixels(slope, false)[4], 1.0f);
    // A pixel whose neighbours see nothing is lit as facing the view.
    DexelNS::SimFrame lone(3, 1);
    lone.depth = {0.0f, 50.0f, 0.0f};
    lone.color.assign(12, 1.0f);
    EXPECT_FLOAT_EQ(dexelOverlayPixels(lone, false, 1.0f)[4], lit[4]);
}

QString writeProgram(const QTemporaryDir &folder, const char *name, const char *text)
{
    const QString path = folder.filePath(QLatin1String(name));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    return path;
}

TEST(DexelSimulatorView, StartsOnCuttingProgramsOnly)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const char header[] = ";@FNK|STOCK|id=cuboid|length=50|width=50|height=20\n";
    const std::string slot = std::string(header) +
                             ";@FNK|TOOL|number=1|type=Flat End|diameter=4|flutelength=20\n"
                             "T1 M3 S10000\nG0 X5 Y25 Z5\nG1 Z-5 F500\nG1 X15\n";
    const std::string rapids = std::string(header) + "G0 X5 Y25 Z5\nG0 X10\n";
    const std::string noRadius = std::string(header) +
                                 ";@FNK|TOOL|number=1|type=Flat End|diameter=0|flutelength=20\n"
                                 "T1 M3 S10000\nG0 X5 Y25 Z5\nG1 Z-5 F500\n";

    DexelSimulatorView view;
    EXPECT_EQ(view.start(folder.filePath(QStringLiteral("missing.nc")).toStdString()),
              DexelSimulatorView::Start::NoMoves);
    EXPECT_EQ(view.start(writeProgram(folder, "rapids.nc", rapids.c_str()).toStdString()),
              DexelSimulatorView::Start::NoMoves);
    EXPECT_FALSE(view.isPlaying());
    std::string why;
    EXPECT_EQ(view.start(writeProgram(folder, "zero.nc", noRadius.c_str()).toStdString(), &why),
              DexelSimulatorView::Start::Refused);
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(view.simulator().volume(), nullptr);

    // A refused program resets the simulator, which turns the view's camera orthographic.
    Camera camera(640, 480, true, glm::vec3(0, 0, 100), glm::vec3(0), glm::vec3(0, 1, 0));
    DexelSimulatorView onCamera(&camera);
    EXPECT_EQ(onCamera.start(writeProgram(folder, "zero2.nc", noRadius.c_str()).toStdString()),
              DexelSimulatorView::Start::Refused);
    EXPECT_FALSE(camera.perspective);

    ASSERT_EQ(view.start(writeProgram(folder, "slot.nc", slot.c_str()).toStdString()),
              DexelSimulatorView::Start::Playing);
    EXPECT_TRUE(view.isPlaying());
    EXPECT_NE(view.simulator().volume(), nullptr);
    view.stop();
    EXPECT_FALSE(view.isPlaying());
}

} // namespace
