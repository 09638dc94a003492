/*
 * Checks how screen size, user percentage and stored settings become the scale factor of the
 * program. The first two tests call the calculation directly; the last writes config.ini and reads
 * it back through readDisplayScale. Results are compared as text, in the form they have in the
 * environment.
 */
#include <app/internal/Startup.h>

#include <support/TempAppData.h>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QSettings>

#include <limits>

namespace {

// What main() writes to QT_SCALE_FACTOR.
QByteArray asEnvironment(float factor)
{
    // Six significant digits hide the rounding of float: 0.8f is slightly more than 0.8 as a
    // double but prints as 0.8, and 4/3 prints as 1.33333.
    return QByteArray::number(static_cast<double>(factor), 'g', 6);
}

TEST(DisplayScaleRule, LargeScreensScaleByTheSmallerRatioWithinBounds)
{
    struct Case
    {
        float width;
        float height;
        float percent;
        const char *expected;
    };
    const Case cases[] = {
        {1920, 1080, 100, "1"},
        {3840, 2160, 100, "2"},
        {3840, 2160, 150, "2"},
        {1366, 768, 100, "1"},
        {1920, 1080, 150, "1.5"},
        {1920, 1080, 250, "2"},
        {1920, 1080, 50, "0.8"},
        // Wide but not tall: no enlargement.
        {2560, 1080, 100, "1"},
        // Taller only: the smaller ratio wins, below 1.
        {1600, 1200, 100, "0.833333"},
        {2560, 1440, 100, "1.33333"},
        {2560, 1440, 125, "1.66667"},
        {0, 0, 100, "1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << c.percent);
        EXPECT_EQ(asEnvironment(scaleFactorForSize(c.width, c.height, c.percent)),
                  QByteArray(c.expected));
    }
    // A broken setting still gives a usable factor.
    EXPECT_EQ(asEnvironment(scaleFactorForSize(1920, 1080, std::numeric_limits<float>::quiet_NaN())),
              QByteArray("0.8"));
}

TEST(DisplayScaleRule, EnabledStoredSizeIsTurnedIntoPhysicalPixels)
{
    // The last argument multiplies the stored size: 1280 x 720 at 2 is 2560 x 1440, a ratio of
    // 1.33333.
    EXPECT_EQ(asEnvironment(computeScaleFactor(true, 1280, 720, 100, 2)), QByteArray("1.33333"));
    EXPECT_EQ(asEnvironment(computeScaleFactor(true, 1920, 1080, 100, 1.5f)), QByteArray("1.5"));
}

class ReadDisplayScaleTest : public ::testing::Test
{
protected:
    void write(const QList<QPair<QString, QVariant>> &values)
    {
        // Destroyed on return, which writes the values to disk before the program's reader opens
        // the file.
        QSettings settings(m_appData.appDataDir() + QStringLiteral("/config.ini"),
                           QSettings::IniFormat);
        settings.setIniCodec("UTF-8");
        for (const auto &value : values)
            settings.setValue(value.first, value.second);
    }

    fenrik::test::TempAppData m_appData;
};

TEST_F(ReadDisplayScaleTest, StoredValuesAreReadFromTheProgramsConfigFile)
{
    struct Case
    {
        const char *name;
        QList<QPair<QString, QVariant>> values;
        const char *expected;
    };
    const Case cases[] = {
        {"stored 1280x720 at level 2",
         {{QStringLiteral("DisplayScale/enable"), true},
          {QStringLiteral("screenwidth"), 1280},
          {QStringLiteral("screenheight"), 720},
          {QStringLiteral("scalelevel"), 2}},
         "1.33333"},
        {"only the width stored: 1920x1080 times the level",
         {{QStringLiteral("DisplayScale/enable"), true},
          {QStringLiteral("screenwidth"), 1280},
          {QStringLiteral("scalelevel"), 2}},
         "2"},
        {"user scale on a base screen",
         {{QStringLiteral("DisplayScale/enable"), true}, {QStringLiteral("DisplayScale/scale"), 150}},
         "1.5"},
        {"user scale below the bound",
         {{QStringLiteral("DisplayScale/enable"), true}, {QStringLiteral("DisplayScale/scale"), 50}},
         "0.8"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Keys of the previous case must not linger: a scalelevel of 2 left behind would turn the
        // expected 1.5 of the third case into 2.
        QFile::remove(m_appData.appDataDir() + QStringLiteral("/config.ini"));
        write(c.values);
        EXPECT_EQ(asEnvironment(readDisplayScale()), QByteArray(c.expected));
    }
}

} // namespace
