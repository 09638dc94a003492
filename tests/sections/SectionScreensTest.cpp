// Each section in English and in Simplified Chinese: no text is cut off and, in Chinese, no
// visible text is left English. With FENRIK_SCREENSHOT_DIR set the pictures are written there.
#include "SectionsTestSupport.h"
#include <support/ScreenText.h>

#include <project/ProjectManager.h>
#include <sections/PathDepthWidget.h>
#include <sections/PathLayerStrategyWidget.h>
#include <sections/PathRampingStrategyWidget.h>
#include <sections/PathRetractStrategyWidget.h>
#include <sections/PathSafePositionWidget.h>
#include <sections/PathStrategyWidget.h>
#include <sections/PathThreadTypeWidget.h>
#include <sections/internal/PathTitleWidget.h>
#include <widgets/WidgetResources.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QRegularExpression>
#include <QTranslator>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <QPushButton>

namespace {

// Numbers, units and the fixture's tool names read the same in every language.
const QRegularExpression &languageNeutral()
{
    // Static, so the pattern is compiled once. The first alternative takes text built wholly from
    // the listed characters, the empty text included; the second takes exact names only. "[T1,3]"
    // passes by the first, "Flat 6" by the second, and "Flat 6 mm" by neither.
    static const QRegularExpression neutral(
        QStringLiteral("^[-0-9.:,| XYT\\[\\]]*$|^(Flat 6|Ball 3|mm|mm/min|rpm|°)$"));
    return neutral;
}

// The parameter is the language code: "zh_CN" loads the translation, while any other value runs on
// the source texts. Style sheet and translator are set on the whole application, so TearDown takes
// both back before the next test.
class SectionScreens : public ::testing::TestWithParam<QString>
{
protected:
    void SetUp() override
    {
        registerWidgetResources();
        qApp->setStyleSheet(programStyleSheet());
        if (GetParam() == QLatin1String("zh_CN")) {
            // A failed load is fatal here, and gtest then skips the test body, so the Chinese
            // checks do not run against English text.
            ASSERT_TRUE(translator.load(QStringLiteral(":/translations/FenrikStudio_zh_CN.qm")));
            QCoreApplication::installTranslator(&translator);
        }
    }
    void TearDown() override
    {
        // In the English run nothing was installed; removeTranslator then just returns false.
        QCoreApplication::removeTranslator(&translator);
        qApp->setStyleSheet(QString());
    }

    // The section in a side-panel-wide frame, unfolded and then folded.
    void shoot(PathSectionWidget *section, const QString &name)
    {
        // Adding the section to the layout makes the frame its parent, so the frame deletes it
        // when this method returns. Callers therefore pass a section made with new and must not
        // touch it afterwards.
        QWidget frame;
        frame.setFixedWidth(356);
        auto *layout = new QVBoxLayout(&frame);
        layout->addWidget(section);
        layout->addStretch();
        for (bool folded : {false, true}) {
            // Clicks only when the state differs, so the order unfolded, then folded, holds
            // whatever state the section starts in.
            if (section->isFolded() != folded)
                section->titleButton()->click();
            QApplication::processEvents(); // the deferred height
            // The frame follows the section's current hint but never drops below 80: a hint of 300
            // gives 320, a hint of 50 gives 80 instead of 70.
            frame.resize(356, qMax(section->sizeHint().height() + 20, 80));
            frame.show();
            // Lets the resize and show events be handled before the picture is taken and the texts
            // are checked.
            QApplication::processEvents();
            const QString shot = name + (folded ? QStringLiteral("_folded") : QString());
            const QString dir = qEnvironmentVariable("FENRIK_SCREENSHOT_DIR");
            if (!dir.isEmpty()) {
                QDir().mkpath(dir);
                // The language in the name keeps the two runs from overwriting each other, as in
                // "tool_01_folded_zh_CN.png".
                frame.grab().save(dir + QStringLiteral("/%1_%2.png").arg(shot, GetParam()));
            }
            // Runs whether or not pictures are written. A problem is reported without ending the
            // loop, so one run lists the problems of both states.
            const QStringList found = fenrik::test::screenTextProblems(&frame, GetParam() == QLatin1String("zh_CN"), languageNeutral());
            EXPECT_TRUE(found.isEmpty()) << shot.toStdString() << ":\n"
                                         << found.join('\n').toStdString();
        }
    }

    // A member because the application keeps only a pointer to an installed translator, which must
    // stay alive until TearDown removes it.
    QTranslator translator;
};

TEST_P(SectionScreens, ToolSections)
{
    // Its hooks stay in place while the sections below exist. It holds no records, so the list of
    // project paths is empty.
    SectionsFixture fx;
    Tool flat = SectionsFixture::tool(QStringLiteral("Flat 6"), kFlat, 1);
    flat.setStepOver(40);
    Tool ball = SectionsFixture::tool(QStringLiteral("Ball 3"), kBall, 2, 3);
    for (int type : {0, 1, 6, 9, 15}) {
        auto *section = new PathToolWidget(*ProjectManager::instance());
        section->setPathType(type);
        if (type == 0 || type == 15)
            section->setToolList({&flat, &ball}, nullptr);
        else
            section->setTool(&flat, nullptr);
        if (type == 6)
            section->setMultipleDepths(false);
        // Pads the type to two digits: 1 gives "tool_01", 15 gives "tool_15".
        shoot(section, QStringLiteral("tool_%1").arg(type, 2, 10, QLatin1Char('0')));
    }
}

TEST_P(SectionScreens, DepthSections)
{
    for (int type : {1, 6, 8, 10, 12, 14}) {
        auto record = Paths::createForType(type);
        // Both values go in before loadPathParams, so the section is pictured with a depth and
        // with the last layer switched on.
        record->depth().setEndDepth(-3);
        record->depth().setEnablelastlayer(true);
        auto *section = new PathDepthWidget;
        section->setPathType(type);
        section->loadPathParams(record.get());
        shoot(section, QStringLiteral("depth_%1").arg(type, 2, 10, QLatin1Char('0')));
    }
}

TEST_P(SectionScreens, SafePositionSection)
{
    auto record = Paths::createForType(1);
    auto *section = new PathSafePositionWidget;
    section->setPathType(1);
    section->loadPathParams(record.get());
    // Comes after the load, which therefore cannot overwrite it.
    section->setStartPositionEnabled(true);
    shoot(section, QStringLiteral("safe_position"));
}

TEST_P(SectionScreens, StrategySections)
{
    // Each section is created, set up and handed to shoot before the next one, since shoot deletes
    // it.
    auto *ramping = new PathRampingStrategyWidget;
    ramping->setPathType(1);
    ramping->setRampingChecked(true);
    shoot(ramping, QStringLiteral("ramping"));
    auto *layers = new PathLayerStrategyWidget;
    layers->setPathType(1);
    shoot(layers, QStringLiteral("layer_strategy"));
    auto drill = Paths::createForType(2);
    auto *retract = new PathRetractStrategyWidget;
    retract->setPathType(2);
    retract->loadPathParams(drill.get());
    shoot(retract, QStringLiteral("retract"));
    auto *thread = new PathThreadTypeWidget;
    thread->setPathType(9);
    thread->setThreadDiameter(6);
    shoot(thread, QStringLiteral("thread_type"));
}

TEST_P(SectionScreens, StrategyRows)
{
    // The first pair is spelled out to give the list its element type; the plain braces after it
    // convert to that type and could not be deduced alone.
    for (auto [type, number] : {std::pair{0, 1}, {1, 1}, {6, 1}, {7, 1}, {8, 2}, {9, 1}, {13, 1}, {16, 1}}) {
        auto *section = new PathStrategyWidget;
        section->setPathType(type, number);
        shoot(section, QStringLiteral("strategy_%1_%2").arg(type, 2, 10, QLatin1Char('0')).arg(number));
    }
}

TEST_P(SectionScreens, TitleRow)
{
    // Has no folding to go through, so it is shown and checked as its own window instead of
    // through shoot.
    PathTitleWidget title;
    title.setPathName(QStringLiteral("[T1]"));
    title.resize(356, 40);
    title.show();
    QApplication::processEvents();
    const QString dir = qEnvironmentVariable("FENRIK_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        title.grab().save(dir + QStringLiteral("/title_%1.png").arg(GetParam()));
    EXPECT_TRUE(fenrik::test::screenTextProblems(&title, GetParam() == QLatin1String("zh_CN"), languageNeutral()).isEmpty());
}

// The language code becomes the end of the test name. gtest accepts only letters, digits and
// underscores there, so "zh_CN" works where "zh-CN" would not. A further language also needs its
// own branch in SetUp.
INSTANTIATE_TEST_SUITE_P(Languages, SectionScreens,
                         ::testing::Values(QStringLiteral("en"), QStringLiteral("zh_CN")),
                         [](const auto &param) { return param.param.toStdString(); });

} // namespace
