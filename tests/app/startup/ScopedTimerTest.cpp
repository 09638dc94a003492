/*
 * Checks that a ScopedTimer logs nothing while its scope is open and one line once it closes, and
 * that MenuIconFixStyle fixes the small icon size while leaving three other metrics as its base
 * style has them.
 */
#include <app/internal/MenuIconFixStyle.h>
#include <app/internal/ScopedTimer.h>

#include <support/LogCapture.h>

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStyleFactory>

namespace {

const QString kStartupCategory = QStringLiteral("fenrik.app.startup");

TEST(ScopedTimer, WritesOneLineWithLabelAndWholeMillisecondsWhenTheScopeEnds)
{
    fenrik::test::LogCapture capture({kStartupCategory});
    {
        ScopedTimer timer(QStringLiteral("加载QSS文件"));
        EXPECT_TRUE(capture.messagesIn(kStartupCategory).isEmpty())
            << "written before the scope ended";
    }
    const QStringList lines = capture.messagesIn(kStartupCategory);
    ASSERT_EQ(lines.size(), 1);
    // The label must stand in double quotes, and the number must be whole: 0 ms matches, 1.5 ms
    // does not.
    const QRegularExpression form(QStringLiteral("^\"加载QSS文件\" 耗时: \\d+ ms$"));
    EXPECT_TRUE(form.match(lines.first()).hasMatch()) << lines.first().toStdString();
}

TEST(MenuIconFixStyle, SmallIconsAreSixteenPixelsAndOtherMetricsComeFromTheBaseStyle)
{
    MenuIconFixStyle style;
    EXPECT_EQ(style.pixelMetric(QStyle::PM_SmallIconSize), 16);
    // A separate instance of the same base style gives the expected values; create() passes
    // ownership to the caller.
    std::unique_ptr<QStyle> base(QStyleFactory::create(style.baseStyle()->objectName()));
    ASSERT_TRUE(base);
    for (QStyle::PixelMetric metric :
         {QStyle::PM_ButtonMargin, QStyle::PM_MenuHMargin, QStyle::PM_ScrollBarExtent}) {
        EXPECT_EQ(style.pixelMetric(metric), base->pixelMetric(metric)) << metric;
    }
}

} // namespace
