// The image menu's picture tests: what they draw, and that they show it through the seam
// from the workbench folder's fixture or the chosen file.

#include <diagnostics/workbench/DiagnosticWorkbench.h>
#include <diagnostics/workbench/internal/ImageTests.h>

#include <support/TempAppData.h>
#include <support/Wait.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

// White with a black square of 60 pixels that has a white square hole of 20 in its middle.
QImage squareWithHole()
{
    // The square covers pixels 30 to 89 on both axes and the hole 50 to 69, leaving a dark ring 20
    // wide. The boxes in the tests below are placed around the edges at 30 and 50.
    QImage image(120, 120, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(30, 30, 60, 60, Qt::black);
    painter.fillRect(50, 50, 20, 20, Qt::white);
    return image;
}

// Counts exact matches, so a pixel blended even slightly with a line is left out.
int pixelsOf(const QImage &image, QColor colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y) == colour;
    return count;
}

// Pixels of the box x0..x1, y0..y1 (exclusive ends) tinted magenta or yellow: the lines are
// anti-aliased, so they blend with what lies beneath.
bool magenta(QRgb p) { return qRed(p) - qGreen(p) > 60 && qBlue(p) - qGreen(p) > 60; }
// Compares channels with each other rather than with fixed values. Yellow at a quarter strength
// over white is about (255, 255, 191), a difference of 64, and still counts, while any grey gives
// 0.
bool yellow(QRgb p) { return qRed(p) - qBlue(p) > 60 && qGreen(p) - qBlue(p) > 60; }
int tinted(const QImage &image, bool (*tint)(QRgb), int x0, int y0, int x1, int y1)
{
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            count += tint(image.pixel(x, y));
    return count;
}

TEST(ImageTests, TracedPictureDrawsOutlinesMagentaAndHolesYellowWhereTheyAre)
{
    const QImage traced = workbench::tracedContourPicture(squareWithHole());
    ASSERT_FALSE(traced.isNull());
    EXPECT_EQ(traced.size(), QSize(120, 120));
    // On the square's edge, on the hole's edge, and untouched far from both.
    EXPECT_GT(tinted(traced, magenta, 28, 40, 33, 80), 20) << "the square's left edge";
    EXPECT_EQ(tinted(traced, yellow, 28, 40, 33, 80), 0);
    EXPECT_GT(tinted(traced, yellow, 48, 55, 53, 65), 5) << "the hole's left edge";
    EXPECT_EQ(tinted(traced, magenta, 48, 55, 53, 65), 0);
    EXPECT_EQ(traced.pixelColor(5, 5), QColor(Qt::white));
    // Inside the dark ring, 10 pixels from both the outer edge and the hole's edge.
    EXPECT_EQ(traced.pixelColor(40, 40), QColor(Qt::black));
    // Neither count can be negative, so a sum of 0 means both are 0.
    EXPECT_EQ(tinted(traced, magenta, 0, 0, 120, 25) + tinted(traced, yellow, 0, 0, 120, 25), 0);

    // Nothing dark: nothing drawn.
    QImage blank(40, 30, QImage::Format_RGB32);
    blank.fill(Qt::white);
    const QImage none = workbench::tracedContourPicture(blank);
    ASSERT_FALSE(none.isNull());
    EXPECT_EQ(pixelsOf(none, Qt::white), 40 * 30);
}

TEST(ImageTests, SmoothContoursLieOnTheEdgesOnly)
{
    const QImage drawn = workbench::smoothContourPicture(squareWithHole());
    ASSERT_EQ(drawn.size(), QSize(120, 120));
    // Counts bright pixels whatever their hue. The plain corner is white in the source yet must
    // not be lit here, so the result has to hold the contours alone and not lines drawn over the
    // source picture.
    auto lit = [&](int x0, int y0, int x1, int y1) {
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                count += qGray(drawn.pixel(x, y)) > 128;
        return count;
    };
    // Four pixels of slack on either side of the edge at 30, since smoothing may shift the line a
    // little.
    EXPECT_GT(lit(26, 40, 34, 80), 0) << "the square's left edge";
    EXPECT_GT(lit(46, 55, 54, 65), 0) << "the hole's left edge";
    EXPECT_EQ(lit(0, 0, 20, 20), 0) << "the plain corner";
    EXPECT_EQ(lit(36, 36, 44, 44), 0) << "inside the dark square";
}

// Puts a recorder in place of the workbench's picture display, so a test can see which title and
// picture would have been shown.
class ImageTestsSeams : public ::testing::Test
{
protected:
    void SetUp() override
    {
        workbench::settings().showPicture = [this](const std::string &title, const QImage &picture) {
            titles.push_back(title);
            shown = picture;
        };
    }
    void TearDown() override
    {
        // The settings outlive the fixture, while the callbacks capture it or a test's locals.
        // Left in place, they would write to destroyed objects when a later test shows a picture.
        workbench::settings().showPicture = nullptr;
        workbench::settings().openFileName = nullptr;
    }

    // The contour test's first call relies on finding no test.png in this folder.
    fenrik::test::TempAppData appData;
    std::vector<std::string> titles;
    QImage shown;
};

TEST_F(ImageTestsSeams, ContourTestShowsTheWorkbenchFixtureAndSkipsAMissingOne)
{
    workbench::runSmoothContourTest();
    EXPECT_TRUE(titles.empty()) << "no fixture, nothing shown";

    ASSERT_TRUE(squareWithHole().save(QString::fromStdString(workbench::outputPath("test.png"))));
    workbench::runSmoothContourTest();
    // Comparing the whole list also proves that the earlier call without a file added no title.
    ASSERT_EQ(titles, std::vector<std::string>{"contour"});
    EXPECT_EQ(shown.size(), QSize(120, 120));
}

TEST_F(ImageTestsSeams, TraceTestShowsTheChosenPictureFromTheEventLoop)
{
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("shape.png"));
    ASSERT_TRUE(squareWithHole().save(picture));
    int asked = 0;
    // Empty stands for a cancelled dialog. The callback captures it by reference, so assigning a
    // path later changes what the next dialog returns.
    std::string answer;
    workbench::settings().openFileName = [&](const std::string &, const std::string &,
                                             const std::string &) {
        ++asked;
        return answer;
    };
    // Cancelled: nothing shown.
    workbench::runTraceTest();
    // The call returns before the dialog is asked for, so `asked` can rise only during the wait
    // that follows.
    EXPECT_EQ(asked, 0) << "the dialog waits for the event loop";
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return asked == 1; }));
    EXPECT_TRUE(titles.empty());

    answer = picture.toStdString();
    workbench::runTraceTest();
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return !titles.empty(); }));
    EXPECT_EQ(titles.front(), "contour");
    EXPECT_GT(tinted(shown, magenta, 28, 40, 33, 80), 20);
}

} // namespace
