#include <app/MenuIconFixStyle.h>
#include <app/ScopedTimer.h>

#include "startup/StartupLogCapture.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStyleFactory>

namespace {

TEST(ScopedTimer, WritesOneLineWithLabelAndWholeMillisecondsWhenTheScopeEnds)
{
    startuptest::StartupLogCapture capture;
    {
        ScopedTimer timer(QStringLiteral("加载QSS文件"));
        EXPECT_TRUE(capture.lines().isEmpty()) << "written before the scope ended";
    }
    ASSERT_EQ(capture.lines().size(), 1);
    const QRegularExpression form(QStringLiteral("^\"加载QSS文件\" 耗时: \\d+ ms$"));
    EXPECT_TRUE(form.match(capture.lines().first()).hasMatch())
        << capture.lines().first().toStdString();
}

TEST(MenuIconFixStyle, SmallIconsAreSixteenPixelsAndOtherMetricsComeFromTheBaseStyle)
{
    MenuIconFixStyle style;
    EXPECT_EQ(style.pixelMetric(QStyle::PM_SmallIconSize), 16);
    std::unique_ptr<QStyle> base(QStyleFactory::create(style.baseStyle()->objectName()));
    ASSERT_TRUE(base);
    for (QStyle::PixelMetric metric :
         {QStyle::PM_ButtonMargin, QStyle::PM_MenuHMargin, QStyle::PM_ScrollBarExtent}) {
        EXPECT_EQ(style.pixelMetric(metric), base->pixelMetric(metric)) << metric;
    }
}

} // namespace
