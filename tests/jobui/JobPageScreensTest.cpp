// Each step of the job page in English and in Simplified Chinese, three- and four-axis: no text
// is cut off and, in Chinese, none is left English. With FENRIK_SCREENSHOT_DIR set the
// pictures are written there.

#include "JobTestMachine.h"

#include <jobui/JobPageModals.h>
#include <jobui/JobRunSettings.h>
#include <jobui/MachiningTaskManager.h>

#include <support/LanguageScreens.h>

#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class JobPageScreens : public fenrik::test::LanguageScreens
{
protected:
    void shoot(QWidget *w, const QString &name)
    {
        // Numbers, points, units and the offsets of the summary.
        static const QRegularExpression neutral(
            QStringLiteral("^([-+0-9.]*|mm|\\(?[-0-9., ]*\\)?.*[\\x{4e00}-\\x{9fff}].*|< .*|.* >)$"));
        LanguageScreens::shoot(w, name, neutral);
    }
};

TEST_P(JobPageScreens, EveryStep)
{
    jobui::jobRunSettings() = jobui::JobRunSettings();
    CNCStatus status = jobTestMachine();
    status.machinePos.x = -250;
    status.machinePos.y = -150;
    status.workPos.x = 10;
    status.workPos.y = 20;
    status.info.modelCode = int(MachineModel::Q7);
    status.info.modelName = "Q7";
    qint64 now = 1000;
    MachiningTaskManager page(nullptr, [&] { return now; }, [&] { return status; });
    page.resize(884, 512);
    page.setProgramBounds(QRectF(0, 0, 60, 40));
    GCodeHeaderInfo header;
    header.stockLength = 80;
    header.stockWidth = 60;
    header.originCorner = 0;
    page.showTaskPage(false, header, true);
    const char *steps[] = {"btnTxt_StepSetStock", "btnTxt_StepSetOrigin", "btnTxt_StepAutoProbe",
                           "btnTxt_StepAssist", "btnTxt_StepRun"};
    for (const char *step : steps) {
        page.findChild<QPushButton *>(QLatin1String(step))->click();
        shoot(&page, QStringLiteral("job_page_%1").arg(QString::fromLatin1(step).mid(11).toLower()));
    }
    page.setProgramBounds(QRectF(0, -10, 80, 20));
    page.showTaskPage(true, header, true);
    shoot(&page, QStringLiteral("job_page_setstock_4axis"));
    page.findChild<QPushButton *>(QStringLiteral("btnTxt_StepSetOrigin"))->click();
    shoot(&page, QStringLiteral("job_page_setorigin_4axis"));
    JobPageModals::reset();
}

INSTANTIATE_TEST_SUITE_P(Languages, JobPageScreens, ::testing::Values(QStringLiteral("en"), QStringLiteral("zh_CN")),
                         fenrik::test::LanguageScreens::languageName);

} // namespace
