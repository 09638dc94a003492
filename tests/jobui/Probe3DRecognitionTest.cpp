/*
 * Checks how the 3D probe wizard takes recognized points from a picture, filters them, shows them
 * in a dialog and acts on the chosen one. Results enter through setMachineRecognitionResult, which
 * drops points that lie off the image, carry certain flags or do not fit the probe type, and then
 * updates the attached dialog. Applying a point asks for a tool check, emits a move request and
 * waits for machineRecognitionPointMoveFinished to lead on or drop it. Two more fixtures test the
 * dialog alone and the picture view by its pixels, and free helpers build points and read back
 * codes and listed texts.
 */
#include "JobTestMachine.h"

#include <jobui/ConfirmWidget.h>
#include <jobui/MachineRecognitionDialog.h>
#include <jobui/Probe3DTaskManager.h>

#include <support/ScreenLanguage.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <QRadioButton>

namespace {

// NaN makes each ordered comparison false, so a bounds check written as "reject if too small or
// too large" would let it through. The filter test tries it on both axes.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The bounds and pixel tests calculate with the default 400 by 300. The grey fill is also read
// back as the colour of a spot that no marker covers.
QImage picture(int w = 400, int h = 300)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(128, 128, 128));
    return image;
}

// Builds a point that can be applied as it stands: the machine coordinates are marked valid and a
// measured Z is present. Tests start from it and spoil one property at a time.
MachineRecognitionPoint pointAt(double x, double y, int code)
{
    MachineRecognitionPoint point;
    point.pixel = QPointF(x, y);
    point.code = code;
    point.machineValid = true;
    point.machineX = 40;
    point.machineY = -60;
    point.measuredZ = -20;
    return point;
}

// Takes the flag as a pointer to member, so the caller names which one to raise. The point comes
// in by value, so the caller's own stays unflagged.
MachineRecognitionPoint with(MachineRecognitionPoint point, bool MachineRecognitionPoint::*flag)
{
    point.*flag = true;
    return point;
}

QList<int> codesOf(const QList<MachineRecognitionPoint> &points)
{
    QList<int> codes;
    for (const MachineRecognitionPoint &p : points)
        codes << p.code;
    return codes;
}

// Reads the list in layout order. Points are buttons and the note for an empty list is a label, so
// both kinds must be read to tell the two states apart.
QStringList listed(MachineRecognitionDialog &dialog)
{
    QStringList texts;
    for (int i = 0; i < dialog.pointsLayout()->count(); ++i) {
        // widget() is null for a spacer or a nested layout. qobject_cast passes null through, so
        // such items fall out of both branches.
        QWidget *w = dialog.pointsLayout()->itemAt(i)->widget();
        if (auto *button = qobject_cast<QAbstractButton *>(w))
            texts << button->text();
        else if (auto *label = qobject_cast<QLabel *>(w))
            texts << label->text();
    }
    return texts;
}

class Probe3DRecognition : public ::testing::Test
{
protected:
    void SetUp() override
    {
        machine = jobTestMachine();
        machine.info.modelCode = int(MachineModel::Q5);
        machine.tool.toolNumber = SpecialTool::Probe;
        wizard = std::make_unique<Probe3DTaskManager>(nullptr, [this] { return machine; });
        // Takes the place of running the confirmation modally, which would block the test. It
        // counts the requests and answers with a cancel or with the dialog's own confirmResult.
        wizard->setConfirmRunner([this](ConfirmWidget &dialog) {
            ++confirmations;
            return cancelToolCheck ? int(ConfirmWidget::kCancelled) : dialog.confirmResult;
        });
        // Title and text are joined as "title: text", so one comparison covers both.
        wizard->setRecognitionInfo([this](QWidget *, const QString &title, const QString &text) {
            infos << title + QStringLiteral(": ") + text;
        });
    }

    // The wizard's callback returns this member, so a test can switch the model between two calls.
    CNCStatus machine;
    std::unique_ptr<Probe3DTaskManager> wizard;
    bool cancelToolCheck = false;
    int confirmations = 0;
    QStringList infos;
};

TEST_F(Probe3DRecognition, StartsEmptyAndResetStartsANewRequestKeepingTheCapturePositions)
{
    EXPECT_EQ(wizard->requestId(), 0u);
    EXPECT_EQ(wizard->firstY(), -70.0);
    EXPECT_EQ(wizard->secondY(), -100.0);
    EXPECT_EQ(wizard->recognitionProbeType(), -1);
    // The positions differ from the defaults -70 and -100, so that keeping them can be told from
    // falling back to the defaults after the reset.
    wizard->setMachineRecognitionFrames(picture(), picture(), -71.5, -101.5);
    wizard->setRecognitionProbeType(BossCorner);
    wizard->setMachineRecognitionResult(picture(), {pointAt(10, 10, 0)}, QStringLiteral("m"), {});
    ASSERT_EQ(wizard->recognitionPoints().size(), 1);
    EXPECT_FALSE(wizard->firstFrame().isNull());

    wizard->resetMachineRecognition();
    // The request number goes up by one, the probe type returns to -1, and the frames, image,
    // points and message are emptied. The two capture positions survive.
    EXPECT_EQ(wizard->requestId(), 1u);
    EXPECT_EQ(wizard->recognitionProbeType(), -1);
    EXPECT_TRUE(wizard->firstFrame().isNull());
    EXPECT_TRUE(wizard->secondFrame().isNull());
    EXPECT_TRUE(wizard->recognitionImage().isNull());
    EXPECT_TRUE(wizard->recognitionPoints().isEmpty());
    EXPECT_TRUE(wizard->recognitionMessage().isEmpty());
    EXPECT_EQ(wizard->firstY(), -71.5);
    EXPECT_EQ(wizard->secondY(), -101.5);
}

TEST_F(Probe3DRecognition, FilterKeepsOnlyProbeablePointsInsideTheImage)
{
    // This flag and ownFlag below shut a point out, while regionFlag1 does not. The two refused
    // points share code 0 with the first valid one, so a leak would appear as a second 0 in the
    // result.
    const MachineRecognitionPoint unconfirmed =
        with(pointAt(10, 10, 0), &MachineRecognitionPoint::regionUnconfirmed);
    const MachineRecognitionPoint boundary =
        with(pointAt(10, 10, 0), &MachineRecognitionPoint::ownFlag);
    const MachineRecognitionPoint experimental =
        with(pointAt(20, 20, 1), &MachineRecognitionPoint::regionFlag1);
    // The left and top edges belong to the image, the right and bottom ones do not: 0, 0 passes, x
    // = 400 and y = 300 fail, and 399.9, 299.9 is still inside. That leaves codes 0, 1 and 7.
    const QList<MachineRecognitionPoint> points = {pointAt(0, 0, 0),
                                                   unconfirmed,
                                                   boundary,
                                                   experimental,
                                                   pointAt(400, 10, 2),
                                                   pointAt(10, 300, 3),
                                                   pointAt(-0.5, 5, 4),
                                                   pointAt(kNaN, 5, 5),
                                                   pointAt(5, kNaN, 6),
                                                   pointAt(399.9, 299.9, 7)};
    wizard->setMachineRecognitionResult(picture(), points, QString(), {});
    EXPECT_EQ(codesOf(wizard->recognitionPoints()), (QList<int>{0, 1, 7}));

    // No image: nothing lies inside it.
    wizard->setMachineRecognitionResult(QImage(), {pointAt(1, 1, 0)}, QString(), {});
    EXPECT_TRUE(wizard->recognitionPoints().isEmpty());
}

TEST_F(Probe3DRecognition, ProbeTypeAdmitsOnlyItsOwnPointTypes)
{
    // Covers the codes 0 to 13 that have labels, plus 14, which belongs to none of the four probe
    // types.
    QList<MachineRecognitionPoint> every;
    for (int code = 0; code <= 14; ++code)
        every << pointAt(5, 5, code);
    // With -1 no type is set and even code 14 passes. The values 0, 1, 2 and 7 are not recognition
    // types and admit nothing, so an unknown type must not act like -1.
    const struct
    {
        int probeType;
        QList<int> codes;
    } cases[] = {
        {-1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
        {BossCorner, {0, 1, 2, 3}},
        {PocketCorner, {4, 5, 6, 7}},
        {BossCentre, {8, 9, 10}},
        {PocketCentre, {11, 12, 13}},
        {0, {}},
        {1, {}},
        {2, {}},
        {7, {}},
    };
    for (const auto &c : cases) {
        // The type is set before the result arrives, so the filter works with this row's type. The
        // full list goes in again because the previous round kept only part of it.
        wizard->setRecognitionProbeType(c.probeType);
        wizard->setMachineRecognitionResult(picture(), every, QString(), {});
        EXPECT_EQ(codesOf(wizard->recognitionPoints()), c.codes) << "probe type " << c.probeType;
    }
}

TEST_F(Probe3DRecognition, LabelsFollowThePointType)
{
    // Codes 0 to 3 and 4 to 7 share the corner names, as 8 to 10 and 11 to 13 share the axis
    // names. The label alone therefore does not tell a boss from a pocket.
    const char *const labels[14] = {"Top-Left", "Top-Right", "Bottom-Left", "Bottom-Right",
                                    "Top-Left", "Top-Right", "Bottom-Left", "Bottom-Right",
                                    "X&Y Axis", "X Axis",    "Y Axis",      "X&Y Axis",
                                    "X Axis",   "Y Axis"};
    for (int code = 0; code < 14; ++code)
        EXPECT_EQ(Probe3DTaskManager::recognitionPointLabel(code), QLatin1String(labels[code]))
            << code;
    // One step beyond each end of the table must give an empty string and not a read outside it.
    EXPECT_TRUE(Probe3DTaskManager::recognitionPointLabel(14).isEmpty());
    EXPECT_TRUE(Probe3DTaskManager::recognitionPointLabel(-1).isEmpty());
}

TEST_F(Probe3DRecognition, ResultsReachTheAttachedDialogAndADialogThatWentAwayIsNotTouched)
{
    // Held by a plain pointer, because the test itself deletes the dialog halfway through.
    auto *dialog = new MachineRecognitionDialog;
    wizard->setRecognitionDialog(dialog);
    // X = 500 lies beyond the 400 wide picture, so the filter leaves nothing. The dialog must then
    // show its empty note, while the message still arrives.
    MachineRecognitionPoint outside = pointAt(500, 5, 0);
    wizard->setMachineRecognitionResult(picture(), {outside}, QStringLiteral("done"), {});
    EXPECT_EQ(listed(*dialog), QStringList{QStringLiteral("No recognition points")});
    EXPECT_FALSE(dialog->confirmButton()->isEnabled());
    EXPECT_EQ(dialog->noteLabel()->text(), QStringLiteral("done"));

    wizard->setMachineRecognitionResult(picture(), {pointAt(5, 5, 0)}, QStringLiteral("done"), {});
    EXPECT_EQ(listed(*dialog), QStringList{QStringLiteral("P1. Top-Left")});

    wizard->clearMachineRecognition(QStringLiteral("failed"));
    EXPECT_EQ(dialog->noteLabel()->text(), QStringLiteral("failed"));
    EXPECT_TRUE(wizard->recognitionImage().isNull());

    // Deleted without telling the wizard, which must notice by itself that the dialog is gone when
    // the next results come in.
    delete dialog;
    wizard->setMachineRecognitionResult(picture(), {pointAt(5, 5, 0)}, QStringLiteral("again"), {});
    wizard->clearMachineRecognition(QStringLiteral("gone"));
    EXPECT_EQ(wizard->recognitionPoints().size(), 0);
}

TEST_F(Probe3DRecognition, AResultFromAWorkerIsTakenOnlyWhenTheWizardsThreadRunsIt)
{
    MachineRecognitionDialog dialog;
    wizard->setRecognitionDialog(&dialog);
    // Calls from another thread must be queued for the wizard's thread and not run in place, since
    // they touch widgets.
    QThread *worker = QThread::create([this] {
        wizard->setMachineRecognitionResult(picture(), {pointAt(5, 5, 9)},
                                            QStringLiteral("from worker"), {});
        wizard->clearMachineRecognition(QStringLiteral("then cleared"));
        wizard->setMachineRecognitionResult(picture(), {pointAt(6, 6, 10)}, QStringLiteral("last"),
                                            {});
    });
    worker->start();
    // Waiting here runs no event loop on the main thread, so the calls are still pending and the
    // checks below must find the wizard and the dialog unchanged.
    worker->wait();
    delete worker;
    EXPECT_TRUE(wizard->recognitionPoints().isEmpty());
    EXPECT_TRUE(dialog.noteLabel()->text().isEmpty());
    // Delivers the wizard's queued calls in the order they were posted: result, clear, result.
    // Only the last one may remain, which is code 10 and the text "Y Axis".
    QCoreApplication::sendPostedEvents(wizard.get(), QEvent::MetaCall);
    ASSERT_EQ(wizard->recognitionPoints().size(), 1);
    EXPECT_EQ(wizard->recognitionPoints().first().code, 10);
    EXPECT_EQ(dialog.noteLabel()->text(), QStringLiteral("last"));
    EXPECT_EQ(listed(dialog), QStringList{QStringLiteral("P1. Y Axis")});
}

TEST_F(Probe3DRecognition, AppliedCentrePointSelectsItsCardAndAsksToMoveThere)
{
    QSignalSpy moves(wizard.get(), &Probe3DTaskManager::sigMoveToMachineRecognitionPoint);
    const MachineRecognitionPoint point = pointAt(5, 5, 9);

    // Code 9 belongs to BossCentre. With no type set, or with a corner type, the point must be
    // turned away before the user is asked about the tool.
    for (int probeType : {-1, int(BossCorner)}) {
        wizard->setRecognitionProbeType(probeType);
        wizard->applyRecognitionPoint(point);
        EXPECT_EQ(confirmations, 0) << probeType;
    }
    EXPECT_EQ(moves.count(), 0);

    wizard->setRecognitionProbeType(BossCentre);
    wizard->applyRecognitionPoint(point);
    EXPECT_EQ(confirmations, 1);
    ASSERT_EQ(moves.count(), 1);
    const auto moved = moves.takeFirst();
    EXPECT_EQ(moved.at(0).value<MachineRecognitionPoint>().code, 9);
    EXPECT_EQ(moved.at(1).toInt(), SpecialTool::Probe);
    // Both states hold from here until the move is answered: the wizard is waiting, and the point
    // counts as chosen.
    EXPECT_TRUE(wizard->isMovingToPoint());
    EXPECT_TRUE(wizard->isRecognitionDriven());
    MachineRecognitionPoint chosen;
    ASSERT_TRUE(wizard->chosenRecognitionPoint(&chosen));
    EXPECT_EQ(chosen.code, 9);
    // A null target gives false even though a point is chosen, so the call must not write through
    // it.
    EXPECT_FALSE(wizard->chosenRecognitionPoint(nullptr));
    EXPECT_TRUE(infos.isEmpty());
}

// The panel's answer to the move: reached goes on to the preparation step; not reached drops
// the chosen point and stays; an answer nobody waits for changes nothing.
TEST_F(Probe3DRecognition, TheMovesAnswerLeadsOnOrDropsThePoint)
{
    const int preparationStep = 3;
    struct Case
    {
        const char *name;
        bool reached;
        bool onToPreparation;
    };
    for (const Case &c : {Case{"reached", true, true}, Case{"not reached", false, false}}) {
        SCOPED_TRACE(c.name);
        // Clears what the previous row left behind. The reset also returns the probe type to -1,
        // with which the point would be ignored, so the type has to be set again.
        wizard->resetMachineRecognition();
        wizard->setRecognitionProbeType(BossCentre);
        wizard->applyRecognitionPoint(pointAt(5, 5, 9));
        ASSERT_TRUE(wizard->isMovingToPoint());
        // Taken while the move is pending, so that the "not reached" row can show that the wizard
        // stays on its step.
        const int before = wizard->currentStep();
        wizard->machineRecognitionPointMoveFinished(c.reached);
        EXPECT_FALSE(wizard->isMovingToPoint());
        EXPECT_EQ(wizard->currentStep(), c.onToPreparation ? preparationStep : before);
        MachineRecognitionPoint chosen;
        EXPECT_EQ(wizard->chosenRecognitionPoint(&chosen), c.reached);
        EXPECT_EQ(wizard->isRecognitionDriven(), c.reached);
    }
    // Not waiting: a late answer does nothing.
    wizard->resetMachineRecognition();
    // After the reset no move is pending, so even an answer of "reached" must neither change the
    // step nor start a recognition-driven run.
    const int step = wizard->currentStep();
    wizard->machineRecognitionPointMoveFinished(true);
    EXPECT_EQ(wizard->currentStep(), step);
    EXPECT_FALSE(wizard->isRecognitionDriven());
}

// The recognition is offered for the four probe types of the camera models only, and not in
// the manual tool setting.
TEST_F(Probe3DRecognition, RecognitionIsOfferedForTheProbeTypesOfTheCameraModels)
{
    struct Case
    {
        MachineModel model;
        bool offered;
    };
    for (const Case &c : {Case{MachineModel::V3KATC, true}, Case{MachineModel::V3K, true},
                          Case{MachineModel::Q5, false}, Case{MachineModel::Q7Pro, false}}) {
        SCOPED_TRACE(int(c.model));
        // The callback hands out the new model from here on; the wizard itself is reused for all
        // rows.
        machine.info.modelCode = int(c.model);
        wizard->sltWgt0Clicked(0);
        EXPECT_FALSE(wizard->recognitionOffered()) << "before a probe type is chosen";
        // These are the four types that recognition supports. On a model without a camera each of
        // them must still be refused.
        for (int type = 3; type <= 6; ++type) {
            wizard->sltWgt1Clicked(type);
            EXPECT_EQ(wizard->recognitionOffered(), c.offered) << type;
        }
        // Walks the reused wizard back, so that the next model starts again from the first choice.
        wizard->sltBtnBack();
        wizard->sltBtnBack();
    }
    QSignalSpy prepare(wizard.get(), &Probe3DTaskManager::sigPrepareMachineRecognition);
    // The start is called directly, past whatever the page offers, so the wizard must check the
    // model itself before it emits the request.
    machine.info.modelCode = int(MachineModel::Q5);
    wizard->startMachineRecognition();
    EXPECT_EQ(prepare.count(), 0) << "nothing starts where it is not offered";
}

TEST_F(Probe3DRecognition, CancelledToolCheckLeavesNoPointChosen)
{
    cancelToolCheck = true;
    QSignalSpy moves(wizard.get(), &Probe3DTaskManager::sigMoveToMachineRecognitionPoint);
    wizard->setRecognitionProbeType(PocketCorner);
    // Code 6 fits PocketCorner and the point has all its coordinates, so only the cancelled tool
    // check can stop it. No move goes out and the point must not stay chosen.
    wizard->applyRecognitionPoint(pointAt(5, 5, 6));
    EXPECT_EQ(confirmations, 1);
    EXPECT_EQ(moves.count(), 0);
    EXPECT_FALSE(wizard->isRecognitionDriven());
    MachineRecognitionPoint chosen;
    EXPECT_FALSE(wizard->chosenRecognitionPoint(&chosen));
}

TEST_F(Probe3DRecognition, PointsThatCannotBeProbedAreNotApplied)
{
    wizard->setRecognitionProbeType(BossCorner);
    MachineRecognitionPoint unverified = pointAt(5, 5, 1);
    // measuredZ is optional. Without it the point counts as unverified, although its X and Y are
    // still marked valid.
    unverified.measuredZ.reset();
    const MachineRecognitionPoint demo =
        with(pointAt(5, 5, 1), &MachineRecognitionPoint::regionFlag3);
    const MachineRecognitionPoint unconfirmed =
        with(pointAt(5, 5, 1), &MachineRecognitionPoint::regionUnconfirmed);
    const MachineRecognitionPoint boundary =
        with(pointAt(5, 5, 1), &MachineRecognitionPoint::ownFlag);
    const QString noCoordinates =
        QStringLiteral("Machine Recognition: The selected recognition point has no verified "
                       "machine X, Y and Z coordinates.");

    wizard->applyRecognitionPoint(unverified);
    wizard->applyRecognitionPoint(demo);
    // A missing Z and regionFlag3 lead to the same message, once for each attempt.
    EXPECT_EQ(infos, (QStringList{noCoordinates, noCoordinates}));
    infos.clear();
    // Unconfirmed or boundary points, and unknown types, are ignored without a word.
    wizard->applyRecognitionPoint(unconfirmed);
    wizard->applyRecognitionPoint(boundary);
    // With no probe type set, code 14 has no type to fall back on.
    wizard->setRecognitionProbeType(-1);
    wizard->applyRecognitionPoint(pointAt(5, 5, 14));
    EXPECT_TRUE(infos.isEmpty());
    EXPECT_EQ(confirmations, 0);
    EXPECT_FALSE(wizard->chosenRecognitionPoint(&unverified));
}

// The dialog on its own, as the user sees it.
class RecognitionDialog : public ::testing::Test
{
protected:
    // The button ids are indexes into the point list and start at 0, so button(0) is the one
    // listed as "P1.".
    QRadioButton *button(int id) const
    {
        return qobject_cast<QRadioButton *>(dialog.pointGroup()->button(id));
    }

    MachineRecognitionDialog dialog;
};

TEST_F(RecognitionDialog, StartsEmptyWithConfirmDisabled)
{
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Machine Recognition"));
    EXPECT_TRUE(dialog.isModal());
    EXPECT_TRUE(listed(dialog).isEmpty());
    EXPECT_FALSE(dialog.confirmButton()->isEnabled());
    MachineRecognitionPoint point;
    EXPECT_FALSE(dialog.selectedPoint(&point));
    dialog.showRecognizing();
    EXPECT_EQ(dialog.noteLabel()->text(), QStringLiteral("Recognizing workpieces..."));
}

TEST_F(RecognitionDialog, AnAmpersandInAPointNameIsShownNotTakenAsAShortcut)
{
    dialog.setRecognitionResult(picture(), {pointAt(50, 50, 8)}, QStringLiteral("Workpiece recognition completed."), {});
    // Qt reads a single ampersand in a button text as a shortcut marker. The label "X&Y Axis" must
    // therefore be doubled in the button to appear with one ampersand on screen.
    EXPECT_EQ(listed(dialog), QStringList{QStringLiteral("P1. X&&Y Axis")});
}

TEST_F(RecognitionDialog, SelectingAPointShowsItsNotesAndANewResultClearsTheSelection)
{
    MachineRecognitionPoint noted = pointAt(50, 50, 12);
    // The list shows the short name made from the code; this long label is used for the tooltip
    // only.
    noted.label = QStringLiteral("Groove / Workpiece 1 / Feature 2 / X Axis");
    // This flag and the three fields set after it each add one line to the notes, in the same
    // order as in the expected text below.
    noted.regionFlag1 = true;
    noted.referenceSurface = QStringLiteral("parent_top_rim");
    noted.rectangleCentre = true;
    noted.reason = QStringLiteral("edge is faint");
    // Code 14 has no label, so the listed text stops after the number. The point has no notes
    // either, which leaves its tooltip empty.
    const MachineRecognitionPoint bare = pointAt(80, 80, 14);
    dialog.setRecognitionResult(picture(), {bare, noted},
                                QStringLiteral("Workpiece recognition completed."), {});

    EXPECT_EQ(listed(dialog), (QStringList{QStringLiteral("P1. "), QStringLiteral("P2. X Axis")}));
    const QString notes =
        QStringLiteral("Experimental result\nPoints are located on the surrounding top rim.\n"
                       "Center derived from the rectangle corners.\nedge is faint");
    EXPECT_EQ(button(1)->statusTip(), notes);
    EXPECT_EQ(button(1)->toolTip(), noted.label + QLatin1Char('\n') + notes);
    EXPECT_TRUE(button(0)->toolTip().isEmpty());

    // Choosing the bare point keeps the general message alone, while choosing the noted one adds
    // its notes on a new line below it.
    button(0)->click();
    EXPECT_EQ(dialog.selectedIndex(), 0);
    EXPECT_TRUE(dialog.confirmButton()->isEnabled());
    EXPECT_EQ(dialog.noteLabel()->text(), QStringLiteral("Workpiece recognition completed."));
    button(1)->click();
    EXPECT_EQ(dialog.noteLabel()->text(),
              QStringLiteral("Workpiece recognition completed.\n") + notes);
    MachineRecognitionPoint selected;
    ASSERT_TRUE(dialog.selectedPoint(&selected));
    EXPECT_EQ(selected.code, 12);
    // The picture view must follow the list, so that the highlighted marker is the point that
    // would be confirmed.
    EXPECT_EQ(dialog.imageView()->selectedIndex(), 1);

    // The same points come in again, yet the selection must go: an index into the old list means
    // nothing for a new result.
    dialog.setRecognitionResult(picture(), {bare, noted}, QStringLiteral("again"), {});
    EXPECT_EQ(dialog.selectedIndex(), -1);
    EXPECT_EQ(dialog.imageView()->selectedIndex(), -1);
    EXPECT_FALSE(dialog.confirmButton()->isEnabled());
    EXPECT_FALSE(dialog.selectedPoint(&selected));
}

// A change of language while the dialog is open reaches every text it shows: its title, the
// buttons, the listed points with their notes and the note under the list.
TEST_F(RecognitionDialog, FollowsAChangeOfLanguageWhileOpen)
{
    MachineRecognitionPoint noted = pointAt(50, 50, 12);
    noted.regionFlag1 = true;
    dialog.setRecognitionResult(picture(), {noted}, QStringLiteral("done"), {});
    dialog.show();
    button(0)->click();
    const auto cancelText = [&] {
        return dialog.findChild<QPushButton *>(QStringLiteral("btnTxtCancelRecognition"))->text();
    };
    // A snapshot of the texts in the first language. The lambda below reads the same six again on
    // each call, in the same order, so the two can be compared after switching back.
    const QString english[] = {dialog.windowTitle(), dialog.confirmButton()->text(), cancelText(),
                               button(0)->text(), button(0)->statusTip(), dialog.noteLabel()->text()};
    const auto shown = [&] {
        return QStringList{dialog.windowTitle(), dialog.confirmButton()->text(), cancelText(),
                           button(0)->text(), button(0)->statusTip(), dialog.noteLabel()->text()};
    };
    const auto tr = [](const char *source) { return QCoreApplication::translate("Probe3DTaskManager", source); };
    {
        // The language holds for this block only; when the object goes out of scope, the former
        // one returns.
        fenrik::test::ScreenLanguage chinese(QStringLiteral("zh_CN"));
        ASSERT_TRUE(chinese.loaded(QStringLiteral("zh_CN")));
        // Widgets learn of the language change through posted events, so these must be processed
        // before the texts are read.
        QCoreApplication::processEvents();
        const QString experimental = tr("Experimental result");
        // If the translation were missing, the expected and the shown texts would both be English,
        // and the comparison below would pass without proving a thing.
        ASSERT_NE(experimental, QStringLiteral("Experimental result")) << "the table has the text";
        EXPECT_EQ(shown(), (QStringList{tr("Machine Recognition"), tr("Confirm"), tr("Cancel"),
                                        tr("P%1. %2").arg(1).arg(Probe3DTaskManager::recognitionPointLabel(12)),
                                        experimental, QStringLiteral("done\n") + experimental}));
        dialog.showRecognizing();
        EXPECT_EQ(dialog.noteLabel()->text(), tr("Recognizing workpieces..."));
        dialog.showRecognitionMessage(QStringLiteral("none"));
        EXPECT_EQ(listed(dialog), QStringList{tr("No recognition points")});
        // The calls above emptied the list. Result and selection are put back, so that the final
        // comparison meets the same state as the snapshot.
        dialog.setRecognitionResult(picture(), {noted}, QStringLiteral("done"), {});
        button(0)->click();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(shown(), QStringList(std::begin(english), std::end(english)));
}

TEST_F(RecognitionDialog, WithoutAnImageConfirmStaysDisabled)
{
    dialog.setRecognitionResult(QImage(), {pointAt(5, 5, 0)}, QString(), {});
    // The point can still be selected, but confirming needs a picture as well as a selection.
    button(0)->click();
    EXPECT_EQ(dialog.selectedIndex(), 0);
    EXPECT_FALSE(dialog.confirmButton()->isEnabled());
}

TEST_F(RecognitionDialog, MessageEmptiesTheListAndConfirmAcceptsCancelRejects)
{
    dialog.setRecognitionResult(picture(), {pointAt(5, 5, 0)}, QStringLiteral("old"), {});
    button(0)->click();
    // A message discards the earlier result together with its selection, so a failed recognition
    // cannot be confirmed with an old point.
    dialog.showRecognitionMessage(QStringLiteral("Workpiece recognition failed."));
    EXPECT_EQ(listed(dialog), QStringList{QStringLiteral("No recognition points")});
    EXPECT_EQ(dialog.noteLabel()->text(), QStringLiteral("Workpiece recognition failed."));
    EXPECT_FALSE(dialog.confirmButton()->isEnabled());

    dialog.setRecognitionResult(picture(), {pointAt(5, 5, 0)}, QString(), {});
    button(0)->click();
    // exec runs its own event loop and returns only when the dialog closes. The click is therefore
    // queued with a zero timer and fires inside that loop.
    QTimer::singleShot(0, &dialog, [&] { dialog.confirmButton()->click(); });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    auto *cancel = dialog.findChild<QPushButton *>(QStringLiteral("btnTxtCancelRecognition"));
    ASSERT_NE(cancel, nullptr);
    QTimer::singleShot(0, &dialog, [&] { cancel->click(); });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    // Closing the window must count as a rejection, just like the cancel button.
    QTimer::singleShot(0, &dialog, [&] { dialog.close(); });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
}

// Pixels of the picture pane: a 400 x 300 picture in a 400 x 400 pane sits 50 px down.
class RecognitionView : public ::testing::Test
{
protected:
    // Renders the view into an image without showing it. The pane is as wide as the default
    // picture, so that picture is drawn unscaled, and its point x, y appears at x, y + 50.
    QImage paint(const QList<MachineRecognitionPoint> &points, int selected,
                 const QList<MachineRecognitionOutline> &outlines, const QImage &image = picture())
    {
        view.resize(400, 400);
        view.setRecognitionData(image, points, selected, outlines);
        QImage out(view.size(), QImage::Format_RGB32);
        view.render(&out);
        return out;
    }

    RecognitionImageView view;
};

// Uses thresholds and not an exact colour, since the edge of a pen stroke may be blended with what
// lies beneath it.
bool orange(QRgb c)
{
    return qRed(c) > qGreen(c) + 30 && qBlue(c) < 90;
}
bool green(QRgb c)
{
    return qGreen(c) > qRed(c) + 40;
}

TEST_F(RecognitionView, MarkersAreBlueAndTheSelectedOneRedAndLarger)
{
    const QList<MachineRecognitionPoint> points = {pointAt(100, 100, 0), pointAt(300, 100, 1)};
    QImage out = paint(points, 1, {});
    EXPECT_EQ(view.targetRect(), QRect(0, 50, 400, 300));
    // The first marker, at 100, 100 in the picture, is centred at 100, 150 in the pane. The sample
    // is taken 6 pixels left of the centre, well within its fill.
    EXPECT_EQ(QColor(out.pixel(94, 150)), QColor(QStringLiteral("#1677ff")));
    EXPECT_EQ(QColor(out.pixel(294, 150)), QColor(QStringLiteral("#e5484d")));
    // Radius 10 reaches where radius 8 does not.
    EXPECT_EQ(QColor(out.pixel(300, 159)), QColor(Qt::white));
    // This spot is 10 pixels below the centre of the plain marker, so the grey picture must show
    // through.
    EXPECT_EQ(QColor(out.pixel(100, 160)), QColor(128, 128, 128));

    out = paint(points, -1, {});
    // With no selection the same marker must fall back to blue.
    EXPECT_EQ(QColor(out.pixel(294, 150)), QColor(QStringLiteral("#1677ff")));
}

TEST_F(RecognitionView, OutlinesDashedWhenUnconfirmedAndClippedToThePicture)
{
    MachineRecognitionOutline unconfirmed;
    // The upper edge at y = 100 appears at 150 in the pane, which is the row searched for dashes
    // below.
    unconfirmed.points = {{50, 100}, {350, 100}, {350, 200}, {50, 200}};
    unconfirmed.unconfirmed = true;
    MachineRecognitionOutline confirmed;
    // The lower edge at y = 250 appears at 300 in the pane. The sides run up to y = -40, or 10 in
    // the pane, which is above the picture's top at 50.
    confirmed.points = {{50, 250}, {350, 250}, {350, -40}, {50, -40}};
    const QImage out = paint({}, -1, {unconfirmed, confirmed});
    int dashes = 0;
    int gaps = 0;
    // Keeps 10 pixels away from the corners at 50 and 350. The dashed edge must show both colour
    // and gaps, while the confirmed one must be green at each pixel.
    for (int x = 60; x < 340; ++x) {
        const QRgb c = out.pixel(x, 150);
        orange(c) ? ++dashes : ++gaps;
        EXPECT_TRUE(green(out.pixel(x, 300))) << x;
    }
    EXPECT_GT(dashes, 0);
    EXPECT_GT(gaps, 0);
    // The part above the picture is not drawn.
    EXPECT_EQ(QColor(out.pixel(350, 20)), QColor(QStringLiteral("#f3f5f7")));
    // Just inside the picture the same side is drawn, so its absence higher up comes from clipping
    // and not from a missing line.
    EXPECT_TRUE(green(out.pixel(350, 60)));
}

TEST_F(RecognitionView, WaitsWithoutAPicture)
{
    // A point and a selected index are passed although the picture is null. The view must draw its
    // plain background and report a null target rectangle.
    const QImage out = paint({pointAt(10, 10, 0)}, 0, {}, QImage());
    EXPECT_EQ(QColor(out.pixel(5, 5)), QColor(QStringLiteral("#f3f5f7")));
    EXPECT_TRUE(view.targetRect().isNull());
}

} // namespace
