// The laser image as a headless job: a plate per picture at one pixel per line interval whose
// raster the writer reads bottom row first; progress forward; Stop seen inside a large
// picture's work; refusals make nothing.
#include <cam/LaserImageGenerator.h>
#include <cam/LaserRaster.h>

#include <gcode/export/ExportSnapshot.h>
#include <platform/Job.h>

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace {

using namespace cam;
using toolpath::ImageEngravingSettings;

// Records the progress and cancels once told to after that many reports.
class Counting : public JobContext
{
public:
    explicit Counting(int cancelAfter = -1) : m_cancelAfter(cancelAfter) {}
    bool cancelled() const override { return m_cancelAfter >= 0 && reports >= m_cancelAfter; }
    void progress(double fraction, const QString &) override
    {
        fractions.push_back(fraction);
        ++reports;
    }
    std::vector<double> fractions;
    int reports = 0;

private:
    int m_cancelAfter;
};

QImage gradient(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGBA8888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int v = (x * 255) / std::max(1, width - 1);
            picture.setPixelColor(x, y, QColor(v, (y * 255) / std::max(1, height - 1), v));
        }
    return picture;
}

LaserImageSource source(QImage picture, float w, float h, glm::vec3 centre = glm::vec3(0.0f))
{
    LaserImageSource s;
    s.picture = std::move(picture);
    s.width = w;
    s.height = h;
    s.centre = centre;
    return s;
}

ImageEngravingSettings imageSettings(float pitch, bool dither = true)
{
    ImageEngravingSettings s;
    s.speed = 1200.0f;
    s.laserPower = 60.0f;
    s.lineInterval = pitch;
    s.branches = dither;
    return s;
}

TEST(LaserImageJob, APlatePerPictureAtOnePixelPerLineInterval)
{
    LaserImageInput input;
    input.settings = imageSettings(0.25f);
    input.sources = {source(gradient(64, 32), 20.0f, 10.0f, {5, 7, 1}),
                     source(gradient(10, 10), 4.0f, 4.0f)};
    Counting job;
    const OperationResult made = generateLaserImage(input, job);
    ASSERT_EQ(made.code, kLaserImageDone);
    EXPECT_TRUE(made.passes.empty());
    ASSERT_EQ(made.plates.size(), 2u);
    ASSERT_EQ(made.passParams.size(), 2u);
    EXPECT_FALSE(made.empty());
    const LaserPlate &first = made.plates[0];
    EXPECT_EQ(first.picture.size(), QSize(80, 40));
    // The second corner is the top-left one, where the raster begins.
    EXPECT_NEAR(first.plane[1].x, -5.0f, 1e-4f);
    EXPECT_NEAR(first.plane[1].y, 12.0f, 1e-4f);
    EXPECT_NEAR(first.plane[3].x, 15.0f, 1e-4f);
    EXPECT_NEAR(first.plane[3].y, 2.0f, 1e-4f);
    EXPECT_EQ(made.plates[1].picture.size(), QSize(16, 16));
    EXPECT_GT(made.processingTime, 0.0);

    // The raster holds the picture's rows bottom first, every byte of each.
    ASSERT_NE(first.raster, nullptr);
    const gcode::ExportImage &raster = *first.raster;
    ASSERT_EQ(raster.width, 80);
    ASSERT_EQ(raster.height, 40);
    ASSERT_EQ(raster.bytesPerLine, 320);
    ASSERT_EQ(raster.pixels.size(), 320u * 40u);
    const QImage picture = first.picture.convertToFormat(QImage::Format_RGBA8888);
    for (int y = 0; y < 40; ++y)
        ASSERT_EQ(0, std::memcmp(raster.pixels.data() + y * 320, picture.constScanLine(39 - y), 320))
            << "row " << y;

    // Dithered: every pixel black or white.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            ASSERT_TRUE(c.red() == c.green() && c.green() == c.blue() &&
                        (c.red() == 0 || c.red() == 255))
                << x << "," << y;
        }

    ASSERT_FALSE(job.fractions.empty());
    for (std::size_t i = 1; i < job.fractions.size(); ++i)
        EXPECT_GE(job.fractions[i], job.fractions[i - 1]) << "report " << i;
    EXPECT_DOUBLE_EQ(job.fractions.back(), 1.0);
}

TEST(LaserImageJob, RefusalsMakeNoPlate)
{
    Counting job;
    LaserImageInput input;
    input.sources = {source(gradient(8, 8), 4.0f, 4.0f)};
    for (const float pitch : {0.0f, -1.0f, std::nanf("")}) {
        input.settings = imageSettings(pitch);
        const OperationResult made = generateLaserImage(input, job);
        EXPECT_EQ(made.code, kLaserImageInvalid) << pitch;
        EXPECT_TRUE(made.empty());
    }
    // A picture after a good one that gives no pixel: nothing of the run is kept.
    input.settings = imageSettings(0.5f);
    input.sources.push_back(source(QImage(), 4.0f, 4.0f));
    OperationResult made = generateLaserImage(input, job);
    EXPECT_EQ(made.code, kLaserImageNoPicture);
    EXPECT_TRUE(made.empty());
    input.sources.back() = source(gradient(8, 8), 0.1f, 0.1f);
    made = generateLaserImage(input, job);
    EXPECT_EQ(made.code, kLaserImageNoPicture) << "a picture below one pixel";
    EXPECT_TRUE(made.empty());
}

// Stop lands inside a large picture's work: the run ends long before its lines are done, and
// with no plate.
TEST(LaserImageJob, StopIsSeenInsideALargePicture)
{
    LaserImageInput input;
    input.settings = imageSettings(0.05f);
    input.sources = {source(gradient(300, 200), 60.0f, 40.0f)}; // 1200 x 800 pixels
    Counting job(5);
    EXPECT_THROW(generateLaserImage(input, job), JobCancelled);
    EXPECT_LE(job.reports, 6);
}

// Says Stop from its third look on (the run's first look at a long call's aside thread) and
// keeps the time it did.
class StopsDuringTheLongCall : public JobContext
{
public:
    bool cancelled() const override
    {
        if (++m_looks < 3)
            return false;
        if (!m_said)
            m_said = std::chrono::steady_clock::now();
        return true;
    }
    void progress(double, const QString &) override {}
    std::chrono::steady_clock::duration sinceStop() const
    {
        return m_said ? std::chrono::steady_clock::now() - *m_said
                      : std::chrono::steady_clock::duration::max();
    }

private:
    mutable int m_looks = 0;
    mutable std::optional<std::chrono::steady_clock::time_point> m_said;
};

// A picture whose resampling alone is one long call: Stop ends the run within a second.
TEST(LaserImageJob, StopEndsTheResamplingOfALargePictureWithinASecond)
{
    LaserImageInput input;
    input.settings = imageSettings(0.04f);
    input.sources = {source(gradient(1200, 1200), 120.0f, 120.0f)}; // 3000 x 3000 pixels
    StopsDuringTheLongCall job;
    EXPECT_THROW(generateLaserImage(input, job), JobCancelled);
    EXPECT_LT(job.sinceStop(), std::chrono::seconds(1));
}

} // namespace
