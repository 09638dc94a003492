// The 3D probing wizard's steps and the probing dialogs in English and in Simplified Chinese:
// no text is cut off and, in Chinese, none is left English. With FENRIK_SCREENSHOT_DIR set the
// pictures are written there.

#include "JobTestMachine.h"

#include <jobui/ConfirmWidget.h>
#include <jobui/MachineRecognitionDialog.h>
#include <jobui/internal/OperationDetailsCfg3DProbeDlg.h>
#include <jobui/OperationDetailsCfgAutoLevelingDlg.h>
#include <jobui/OperationDetailsCfgZProbeDlg.h>
#include <jobui/Probe3DProgressDlg.h>
#include <jobui/Probe3DTaskManager.h>
#include <jobui/WirelessPairingDialog.h>

#include <support/LanguageScreens.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QPainter>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// The test parameter is the language, so each test body below runs once per language. Picture
// names need no language part in the tests themselves.
class ProbeScreens : public fenrik::test::LanguageScreens
{
protected:
    // Hides the base class's shoot() to add the pattern of texts that are the same in both
    // languages. The pattern is anchored at both ends, so "-12.5", "3/5" or "X+" match as a whole,
    // while a longer English sentence does not. A text with at least one Chinese character in the
    // given range matches too.
    void shoot(QWidget *w, const QString &name)
    {
        // Numbers, units, step counters, arrows and the axis letters of the captions.
        static const QRegularExpression neutral(QStringLiteral(
            "^([-+0-9.]*|mm|3D|.*[\\x{4e00}-\\x{9fff}].*|<.*|.*>|[XYZ]|[-+0-9./ ]*[XYZ]?[-+]?)$"));
        // Card heights follow their widths: let the layouts settle before the picture.
        w->show();
        // show() leaves layout requests in the event queue; without handling them here the picture
        // could catch sizes from before the layout settled.
        QApplication::processEvents();
        LanguageScreens::shoot(w, name, neutral);
    }
};

// The wired probe is already in the spindle, so the tool check needs no change. The walk stops on
// step 4 without starting the cycle.
TEST_P(ProbeScreens, WizardSteps)
{
    CNCStatus status = jobTestMachine();
    status.info.modelCode = int(MachineModel::Q7);
    status.tool.toolNumber = SpecialTool::WiredProbe;
    Probe3DTaskManager wizard(nullptr, [&] { return status; });
    // Runs without exec(): the dialog is shown for its picture, clicked, and result() then holds
    // the code that exec() would have returned. The wizard's current step goes into the name, so
    // confirmations from different steps get separate pictures.
    wizard.setConfirmRunner([&](ConfirmWidget &dialog) {
        shoot(&dialog, QStringLiteral("probe3d_confirm_%1").arg(wizard.currentStep()));
        dialog.confirmButton->click();
        return dialog.result();
    });
    wizard.resize(420, 560);
    wizard.showStep(0);
    shoot(&wizard, QStringLiteral("probe3d_step0"));
    wizard.sltWgt0Clicked(0);
    shoot(&wizard, QStringLiteral("probe3d_step1"));
    wizard.sltWgt1Clicked(3);
    shoot(&wizard, QStringLiteral("probe3d_step2"));
    wizard.sltWgt2Clicked(7);
    shoot(&wizard, QStringLiteral("probe3d_step3"));
    wizard.sltBtnNext();
    shoot(&wizard, QStringLiteral("probe3d_step4"));
    // Switches from the last step directly to the manual flow, whose first page is step 2 because
    // it skips the type step.
    wizard.sltWgt0Clicked(2);
    shoot(&wizard, QStringLiteral("probe3d_manual_step2"));
}

// One progress dialog is taken through its three states, so each picture also depends on the
// previous state being fully replaced.
TEST_P(ProbeScreens, Dialogs)
{
    Probe3DProgressDlg progress;
    progress.showInProgress();
    shoot(&progress, QStringLiteral("probe3d_progress"));
    progress.showComplete();
    shoot(&progress, QStringLiteral("probe3d_complete"));
    progress.showFailed();
    shoot(&progress, QStringLiteral("probe3d_failed"));

    WirelessPairingDialog pairing(nullptr);
    shoot(&pairing, QStringLiteral("probe_pairing_idle"));
    pairing.setPairingState(WirelessPairingDialog::Timeout);
    shoot(&pairing, QStringLiteral("probe_pairing_timeout"));

    OperationDetailsCfgZProbeDlg zProbe(nullptr, [] { return jobTestMachine(); });
    shoot(&zProbe, QStringLiteral("probe_zprobe_settings"));
    OperationDetailsCfgAutoLevelingDlg leveling;
    leveling.setLevelingArea(10, 10, 110, 90);
    shoot(&leveling, QStringLiteral("probe_leveling_settings"));

    OperationDetailsCfg3DProbeDlg config(nullptr);
    shoot(&config, QStringLiteral("probe3d_settings_outside"));
    // The first picture shows the page the dialog opens with; this click switches to the other
    // one.
    config.findChild<QPushButton *>(QStringLiteral("pushButton_Center"))->click();
    shoot(&config, QStringLiteral("probe3d_settings_center"));
}

TEST_P(ProbeScreens, RecognitionDialog)
{
    MachineRecognitionDialog dialog;
    shoot(&dialog, QStringLiteral("recognition_empty"));

    // A bed with one block seen from above.
    QImage bed(800, 600, QImage::Format_RGB32);
    bed.fill(QColor(70, 74, 80));
    {
        // The painter lives in its own block so that it has finished painting before the image is
        // passed on.
        QPainter painter(&bed);
        painter.fillRect(QRect(220, 160, 360, 260), QColor(196, 170, 128));
    }
    QList<MachineRecognitionPoint> points;
    for (int code : {0, 1, 2, 3}) {
        MachineRecognitionPoint point;
        point.code = code;
        // Odd codes lie on the right edge and codes below 2 on the top one: 0 is (220, 160), 1 is
        // (580, 160), 2 is (220, 420) and 3 is (580, 420), the corners of the painted block. The
        // outline further down lists the same corners going round the block instead.
        point.pixel = QPointF(code % 2 ? 580 : 220, code < 2 ? 160 : 420);
        point.regionFlag1 = code == 3;
        point.referenceSurface = QStringLiteral("parent_top_rim");
        points << point;
    }
    MachineRecognitionOutline block;
    block.points = {{220, 160}, {580, 160}, {580, 420}, {220, 420}};
    // A second outline, away from the block and marked unconfirmed, puts both kinds of outline
    // into one picture.
    MachineRecognitionOutline faint;
    faint.points = {{60, 60}, {160, 60}, {160, 130}, {60, 130}};
    faint.unconfirmed = true;
    // Translated in the wizard's context, since the message comes from there; a plain literal
    // would remain English in the Chinese picture.
    const QString message = QCoreApplication::translate("Probe3DTaskManager", "Workpiece recognition completed.");
    dialog.setRecognitionResult(bed, points, message, {block, faint});
    dialog.pointGroup()->button(3)->click();
    shoot(&dialog, QStringLiteral("recognition_result"));

    // Shown on the dialog that already holds a result, so the picture covers a message arriving
    // after a successful recognition.
    dialog.showRecognitionMessage(QCoreApplication::translate("Probe3DTaskManager", "Workpiece recognition failed."));
    shoot(&dialog, QStringLiteral("recognition_message"));
}

INSTANTIATE_TEST_SUITE_P(Languages, ProbeScreens, ::testing::Values(QStringLiteral("en"), QStringLiteral("zh_CN")),
                         fenrik::test::LanguageScreens::languageName);

} // namespace
