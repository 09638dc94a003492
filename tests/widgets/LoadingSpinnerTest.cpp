// The loading spinner: hidden and blank until started, a gradient ring whose transparent seam
// marks the rotation, turning by measured time, and start/stop that keep the angle.

#include <widgets/LoadingSpinner.h>

#include <support/Wait.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include <cmath>

using fenrik::test::waitUntil;

namespace {

constexpr double kPi = 3.14159265358979323846;

double angleDistance(double a, double b)
{
    return std::fabs(std::remainder(a - b, 360.0));
}

// Reads a rendered ring of a square spinner: its colour at a screen angle (degrees,
// counter-clockwise from 3 o'clock) and where the gradient's seam lies, i.e. where the full
// colour ends and the transparent part begins when walking counter-clockwise.
struct Ring
{
    QImage image;
    int side;
    int lineWidth;

    QColor at(double degrees) const
    {
        const double centre = side / 2.0;
        const double radius = (side - lineWidth) / 2.0;
        const double rad = degrees * kPi / 180.0;
        const int x = static_cast<int>(std::floor(centre + radius * std::cos(rad)));
        const int y = static_cast<int>(std::floor(centre - radius * std::sin(rad)));
        return image.pixelColor(x, y);
    }

    bool blank() const
    {
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixelColor(x, y).alpha() != 0)
                    return false;
            }
        }
        return true;
    }

    double seam() const
    {
        int best = 0;
        int bestDrop = -1;
        for (int deg = 0; deg < 360; ++deg) {
            const int drop = at(deg - 3).alpha() - at(deg + 3).alpha();
            if (drop > bestDrop) {
                bestDrop = drop;
                best = deg;
            }
        }
        return best;
    }
};

class LoadingSpinnerFixture : public ::testing::Test
{
protected:
    static constexpr int kSide = 80;
    static constexpr int kLine = 6;

    void SetUp() override
    {
        host.resize(200, 200);
        spinner = new LoadingSpinner(&host);
        spinner->resize(kSide, kSide);
        spinner->setLineWidth(kLine);
        host.show();
        QApplication::processEvents();
    }

    Ring ring() const
    {
        return Ring{spinner->grab().toImage().convertToFormat(QImage::Format_ARGB32), kSide,
                    kLine};
    }

    // Lets the spinner turn until its seam has moved at least `degrees` from `from`.
    bool turnedFrom(double from, double degrees)
    {
        return waitUntil([&] { return angleDistance(ring().seam(), from) >= degrees; });
    }

    QWidget host;
    LoadingSpinner *spinner = nullptr;
};

TEST(LoadingSpinnerTest, ConstructedSmallestFixedAndTranslucent)
{
    LoadingSpinner spinner;
    EXPECT_EQ(spinner.minimumSize(), QSize(40, 40));
    EXPECT_EQ(spinner.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(spinner.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    EXPECT_TRUE(spinner.testAttribute(Qt::WA_TranslucentBackground));
}

TEST(LoadingSpinnerTest, AdvancesOneHundredTwentyDegreesPerSecondModuloAFullTurn)
{
    const struct
    {
        double angle;
        qint64 elapsedMs;
        double expected;
    } cases[] = {
        {0.0, 1000, 120.0},  {0.0, 500, 60.0},   {300.0, 1000, 60.0}, {359.5, 16, 1.42},
        {0.0, 3000, 0.0},    {90.0, 0, 90.0},    {0.0, 16, 1.92},     {240.0, 1000, 0.0},
        {10.0, 7500, 190.0}, {10.0, 3000, 10.0}, {0.0, 34, 4.08},
    };
    for (const auto &c : cases) {
        const double next = LoadingSpinner::advancedAngle(c.angle, c.elapsedMs);
        EXPECT_NEAR(next, c.expected, 1e-9) << c.angle << " + " << c.elapsedMs << " ms";
        EXPECT_GE(next, 0.0);
        EXPECT_LT(next, 360.0);
    }
}

TEST_F(LoadingSpinnerFixture, NewSpinnerPaintsNothingEvenWhenShown)
{
    ASSERT_TRUE(spinner->isVisible());
    EXPECT_TRUE(ring().blank());
}

TEST_F(LoadingSpinnerFixture, StartedRingFadesFromTheSeamToAFullColourHead)
{
    spinner->start();
    EXPECT_TRUE(spinner->isVisible());
    const Ring drawn = ring();
    ASSERT_FALSE(drawn.blank());
    // At angle 0 the gradient starts at 12 o'clock.
    EXPECT_LE(angleDistance(drawn.seam(), 90.0), 3.0);

    const QColor head = drawn.at(90.0 - 30.0); // 0.92 of the gradient: full colour
    EXPECT_EQ(head.alpha(), 255);
    EXPECT_EQ(head.rgb() & 0xFFFFFF, QColor(QStringLiteral("#2196F3")).rgb() & 0xFFFFFF);
    EXPECT_EQ(drawn.at(90.0 + 30.0).alpha(), 0);          // 0.08: transparent
    EXPECT_NEAR(drawn.at(90.0 + 180.0).alpha(), 100, 10); // 0.5: the half stop
}

TEST_F(LoadingSpinnerFixture, TurnsCounterClockwiseWhileRunning)
{
    spinner->start();
    ASSERT_TRUE(turnedFrom(90.0, 15.0));
    const double seam = ring().seam();
    // A small positive turn, not a jump backwards.
    EXPECT_GT(std::remainder(seam - 90.0, 360.0), 0.0);
}

TEST_F(LoadingSpinnerFixture, StartWhileRunningKeepsTheAngle)
{
    spinner->start();
    ASSERT_TRUE(turnedFrom(90.0, 20.0));
    const double before = ring().seam();
    spinner->start();
    EXPECT_LE(angleDistance(ring().seam(), before), 2.0);
    EXPECT_TRUE(spinner->isVisible());
}

TEST_F(LoadingSpinnerFixture, StopHidesAndTheNextStartContinuesFromTheLastAngle)
{
    spinner->start();
    ASSERT_TRUE(turnedFrom(90.0, 20.0));
    const double before = ring().seam();
    spinner->stop();
    EXPECT_FALSE(spinner->isVisible());
    EXPECT_TRUE(ring().blank()) << "a stopped spinner paints nothing";
    spinner->stop();
    EXPECT_FALSE(spinner->isVisible());

    spinner->start();
    EXPECT_TRUE(spinner->isVisible());
    EXPECT_LE(angleDistance(ring().seam(), before), 2.0);
}

TEST_F(LoadingSpinnerFixture, StopBeforeAnyStartLeavesTheWidgetAlone)
{
    spinner->stop();
    EXPECT_TRUE(spinner->isVisible());
}

TEST_F(LoadingSpinnerFixture, ColourAndLineWidthShapeTheRing)
{
    spinner->setColor(QColor(200, 30, 40));
    spinner->start();
    const QColor head = ring().at(60.0);
    EXPECT_EQ(head.alpha(), 255);
    EXPECT_EQ(head.rgb() & 0xFFFFFF, QColor(200, 30, 40).rgb() & 0xFFFFFF);

    // Across the middle row only the 3 o'clock side is full colour (9 o'clock is 0.25 of the
    // gradient, nearly transparent); its solid part is as wide as the line.
    const auto solidAtThree = [this] {
        const QImage image = spinner->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        int solid = 0;
        for (int x = 0; x < image.width(); ++x)
            solid += image.pixelColor(x, kSide / 2).alpha() >= 200 ? 1 : 0;
        return solid;
    };
    EXPECT_NEAR(solidAtThree(), kLine, 1);
    spinner->setLineWidth(12);
    EXPECT_NEAR(solidAtThree(), 12, 1);
}

TEST(LoadingSpinnerTest, NonSquareWidgetUsesTheTopLeftSquare)
{
    QWidget host;
    host.resize(100, 100);
    auto *spinner = new LoadingSpinner(&host);
    spinner->resize(40, 60);
    spinner->setLineWidth(4);
    host.show();
    spinner->start();
    const QImage image = spinner->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(40, 60));
    for (int y = 40; y < 60; ++y) {
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(image.pixelColor(x, y).alpha(), 0) << x << "," << y;
    }
    // Right edge (0.75 of the gradient) is full, the bottom (0.5) half transparent; both lie
    // on a circle centred at (20, 20).
    EXPECT_EQ(image.pixelColor(37, 20).alpha(), 255);
    EXPECT_GT(image.pixelColor(20, 37).alpha(), 50);
    EXPECT_EQ(image.pixelColor(20, 20).alpha(), 0);
}

} // namespace
