// The three contour choosers through their outer button and a recording work area: objects,
// then generated contour lines, then the record holds both and survives its JSON round trip.
// One table over the 3D contour, 3D chamfer and scheme chamfer choosers.

#include "RecordingWorkArea.h"

#include <selection/internal/TwoStageChooser.h>

#include <project/PathType.h>
#include <project/Paths.h>

#include <QApplication>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace ContourChoosersCases {

using Ids = std::vector<std::string>;

// One row per chooser. Type and mode together select the class, and the remaining fields are what
// the tests expect from it.
struct ChooserCase
{
    const char *name;
    int type;
    int mode;
    const char *className;
    bool radiosVisible;
    int objectChooseType; // what the object stage asks for on a fresh record
};

class ContourChoosers : public ::testing::TestWithParam<ChooserCase>
{
protected:
    // The mode is set before the record, so the pop-up is built for both. The area is attached
    // afterwards and its log therefore starts without any signals from the setup. The cast leaves
    // chooser null if the pop-up is of another kind.
    void SetUp() override
    {
        window.resize(1600, 900);
        window.show();
        QApplication::setActiveWindow(&window);
        record = Paths::createForType(GetParam().type);
        button = std::make_unique<ChooseObjBtnWgt>();
        button->setChooseMode(GetParam().mode);
        button->setPathInfo(record.get());
        area = std::make_unique<RecordingWorkArea>(*button);
        area->generated = {"line1", "line2", "line3"};
        chooser = qobject_cast<selection::TwoStageChooser *>(button->popup());
    }
    // The area refers to the button and the button works on the record, so they are released in
    // that order, while the record and the window still exist.
    void TearDown() override
    {
        area.reset();
        button.reset();
    }

    // Clicks the OK button inside the given stage button, found by its object name, as a user
    // would to finish that stage.
    static void confirm(ChooseObjBtnWgt *inner)
    {
        inner->findChild<QPushButton *>(QStringLiteral("btnImgOkObj"))->click();
    }

    // Opens the chooser, picks two objects and confirms them; the contour stage starts after
    // one turn of the event loop.
    void chooseObjects()
    {
        button->startChoose();
        ASSERT_TRUE(chooser->isPopupShown());
        chooser->objectButton()->startChoose();
        // The area listens to the outer button alone, so this also shows that the inner button's
        // start is relayed with the inner button as its widget. A failed ASSERT leaves only this
        // helper, not the test that called it.
        ASSERT_EQ(area->current, chooser->objectButton());
        area->pick({"m1", "m2"}, 2);
        confirm(chooser->objectButton());
    }

    // Declared first and so destroyed last, after the button and its pop-up.
    QMainWindow window;
    std::unique_ptr<Paths> record;
    std::unique_ptr<ChooseObjBtnWgt> button;
    std::unique_ptr<RecordingWorkArea> area;
    selection::TwoStageChooser *chooser = nullptr;
};

} // namespace ContourChoosersCases
using namespace ContourChoosersCases;

TEST_P(ContourChoosers, ObjectsThenContoursFillTheRecord)
{
    const ChooserCase c = GetParam();
    ASSERT_TRUE(chooser);
    EXPECT_STREQ(chooser->metaObject()->className(), c.className);
    EXPECT_EQ(chooser->solidButton()->isVisibleTo(chooser), c.radiosVisible);
    EXPECT_FALSE(chooser->contourButton()->isEnabled());

    chooseObjects();
    EXPECT_TRUE(area->log.contains(QStringLiteral("start -1")));
    EXPECT_TRUE(area->log.contains(QStringLiteral("start %1").arg(c.objectChooseType)));
    // Gives the same access to the model and contour ids of contour and chamfer records, so one
    // test body serves the whole table.
    selection::ContourRecordFields fields(record.get());
    EXPECT_EQ(fields.modelIds(), Ids({"m1", "m2"}));
    EXPECT_EQ(fields.modelCount(), 2);
    // Confirming the objects asks for the contours exactly once. The area answers by storing its
    // three lines in the record, before any of them is picked.
    EXPECT_EQ(area->log.count(QStringLiteral("generate")), 1);
    EXPECT_EQ(fields.contourIds(), area->generated);
    // Not yet: the contour stage waits for the event loop.
    EXPECT_FALSE(chooser->isContourStage());
    // Delivers the posted start of the contour stage.
    QCoreApplication::processEvents();
    ASSERT_TRUE(chooser->isContourStage());
    EXPECT_EQ(area->current, chooser->contourButton());
    EXPECT_EQ(area->log.last(), QStringLiteral("start 2"));

    area->pick({"line2"}, 1);
    // Cleared so that the order below covers only the confirmation of the contours.
    area->log.clear();
    confirm(chooser->contourButton());
    EXPECT_EQ(record->getSelectedMeshes(), Ids({"line2"}));
    EXPECT_EQ(record->getSelectObjCount(), 1);
    // The area must hand over its final picks before the result is announced as committed, and
    // closing comes after both.
    EXPECT_EQ(area->log.indexOf(QStringLiteral("end 1")) < area->log.indexOf("committed 1"), true);
    EXPECT_EQ(area->log.last(), QStringLiteral("closeDlg"));
    EXPECT_FALSE(chooser->isPopupShown());
    EXPECT_EQ(area->committed, Ids({"line2"}));

    // The reopened record starts fresh, so its lists can only come from the JSON. All three
    // generated lines must return, not just the chosen line2.
    auto reopened = Paths::createForType(c.type);
    reopened->fromJson(record->toJson());
    selection::ContourRecordFields again(reopened.get());
    EXPECT_EQ(again.modelIds(), Ids({"m1", "m2"}));
    EXPECT_EQ(again.contourIds(), area->generated);
    EXPECT_EQ(reopened->getSelectedMeshes(), Ids({"line2"}));
}

TEST_P(ContourChoosers, PicksDuringTheContourStageReachOnlyTheContourButton)
{
    chooseObjects();
    QCoreApplication::processEvents();
    ASSERT_TRUE(chooser->isContourStage());
    // The call goes to the chooser, which passes it on by stage. The object button must keep m1
    // and m2, since its own choice is already finished.
    chooser->setChooseObjList({"line1", "line3"}, 2, false);
    EXPECT_EQ(chooser->contourButton()->chosenCount(), 2);
    EXPECT_EQ(chooser->objectButton()->selectedObjectIds(), Ids({"m1", "m2"}));
}

TEST_P(ContourChoosers, ANewObjectStageDropsTheGeneratedContours)
{
    chooseObjects();
    QCoreApplication::processEvents();
    chooser->contourButton()->clickDelete();
    // Cleared after the delete, so the clearContour found first belongs to the new object stage.
    area->log.clear();
    chooser->objectButton()->startChoose();
    EXPECT_EQ(area->log.first(), QStringLiteral("clearContour"));
    EXPECT_TRUE(selection::ContourRecordFields(record.get()).contourIds().empty());
    EXPECT_TRUE(record->getSelectedMeshes().empty());
}

// The objects are confirmed but no contour is picked, so closing counts as a cancel. The model ids
// already stored are dropped too, and listeners are told with a commit of count 0.
TEST_P(ContourChoosers, CloseButtonWithoutContoursCancelsTheChoice)
{
    chooseObjects();
    QCoreApplication::processEvents();
    area->log.clear();
    chooser->closeButton()->click();
    EXPECT_EQ(area->log.mid(0, 2), QStringList({"clearContour", "closeDlg"}));
    EXPECT_TRUE(area->log.contains(QStringLiteral("committed 0")));
    selection::ContourRecordFields fields(record.get());
    EXPECT_TRUE(fields.modelIds().empty());
    EXPECT_TRUE(fields.contourIds().empty());
    EXPECT_TRUE(record->getSelectedMeshes().empty());
    EXPECT_FALSE(chooser->isPopupShown());
}

// A press on another control used to discard a stored choice as a cancel does; it only closes
// the chooser now, and the record keeps what it held.
TEST_P(ContourChoosers, AClickElsewhereKeepsTheStoredChoice)
{
    chooseObjects();
    QCoreApplication::processEvents();
    area->pick({"line1"}, 1);
    confirm(chooser->contourButton());
    button->startChoose();
    ASSERT_TRUE(chooser->isPopupShown());
    chooser->objectButton()->clickDelete();
    // m9 is written straight into the record and never picked anywhere. If it is still there after
    // closing, the chooser has neither cleared the record nor written its own lists over it.
    selection::ContourRecordFields(record.get()).setModelIds({"m9"}, 1);
    area->log.clear();
    button->closeChoose();
    EXPECT_FALSE(chooser->isPopupShown());
    EXPECT_FALSE(area->log.contains(QStringLiteral("clearContour")));
    EXPECT_EQ(selection::ContourRecordFields(record.get()).modelIds(), Ids({"m9"}));
}

// The last two rows share a record type and differ by mode, 0 against 11. Only the plain chamfer
// chooser hides its radio buttons.
INSTANTIATE_TEST_SUITE_P(
    Table, ContourChoosers,
    ::testing::Values(
        ChooserCase{"contour", PathType::kContour3D, 0, "ChooseObj3DContourDlg", true, 0},
        ChooserCase{"chamfer", PathType::kChamfer3D, 0, "ChooseObj3DChamferDlg", false, 1},
        ChooserCase{"scheme", PathType::kChamfer3D, 11, "ChooseObj3DChamferSchemeDlg", true,
                    1}),
    [](const ::testing::TestParamInfo<ChooserCase> &i) { return std::string(i.param.name); });
