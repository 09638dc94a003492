// The choose-objects button: what it stores, writes into its record and relays, which
// chooser it gets for a record and mode, and the face-match state a choice starts with.

#include "ChooserScene.h"
#include "RecordingWorkArea.h"
#include "../project/ProjectTestSupport.h"

#include <selection/internal/ChooseObj3DChamferDlg.h>
#include <selection/internal/ChooseObj3DChamferSchemeDlg.h>
#include <selection/internal/ChooseObj3DContourDlg.h>
#include <selection/internal/SelectObject3DCard.h>
#include <selection/internal/SelectionKeys.h>

#include <geometry/features/FaceChoice.h>
#include <project/PathType.h>
#include <project/Paths.h>
#include <project/ProjectManager.h>
#include <project/operation/Chamfer3DPath.h>

#include <QApplication>
#include <QMainWindow>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace ChooseObjBtnWgtCases {

using Ids = std::vector<std::string>;

// Looks the button up by its Qt object name, so renaming it in the widget makes this return null.
QPushButton *chooseButton(ChooseObjBtnWgt &b)
{
    return b.findChild<QPushButton *>(QStringLiteral("btnChooseObj"));
}

} // namespace ChooseObjBtnWgtCases
using namespace ChooseObjBtnWgtCases;

TEST(ChooseObjBtnWgt, CountTextShowsTheWorkAreasCountAndEndWritesTheRecord)
{
    auto record = Paths::createForType(PathType::kDrill3D);
    ChooseObjBtnWgt button;
    button.setPathInfo(record.get());
    // No mode was set on the button, so the 4 comes with the drill record.
    EXPECT_EQ(button.chooseMode(), 4);
    RecordingWorkArea area(button);
    button.setMatchFamily(2);
    chooseButton(button)->click();
    ASSERT_EQ(area.current, &button);
    EXPECT_EQ(area.log, QStringList({"menu 0", "start 1"}));

    // The count is independent of the number of ids: two ids with a count of 5 show 5. pick()
    // reports an unfinished choice, so the record stays empty for now.
    area.pick({"a", "b"}, 5);
    EXPECT_EQ(chooseButton(button)->text(), QStringLiteral("5") + ChooseObjBtnWgt::tr(" Objects"));
    EXPECT_TRUE(record->getSelectedMeshes().empty());

    // The last argument marks the choice as finished. Only then do the ids and the count reach the
    // record and the button becomes unchecked.
    button.setChooseObjList({"a", "b"}, 3, true);
    EXPECT_EQ(record->getSelectedMeshes(), Ids({"a", "b"}));
    EXPECT_EQ(record->getSelectObjCount(), 3);
    EXPECT_EQ(chooseButton(button)->text(), QStringLiteral("3") + ChooseObjBtnWgt::tr(" Objects"));
    EXPECT_TRUE(button.isChooseEnded());
    EXPECT_FALSE(chooseButton(button)->isChecked());
}

// Ids with a count of 0 used to reach the record before the empty rule, so the record kept
// ids the button did not show.
TEST(ChooseObjBtnWgt, ARecordNeverKeepsIdsWithCountZero)
{
    auto record = Paths::createForType(PathType::kDrill3D);
    ChooseObjBtnWgt button;
    button.setPathInfo(record.get());
    // A finished choice with a count of 0 counts as empty, whatever ids come with it, and the ids
    // are dropped from the button as well as the record.
    button.setChooseObjList({"a", "b"}, 0, true);
    EXPECT_TRUE(record->getSelectedMeshes().empty());
    EXPECT_EQ(record->getSelectObjCount(), 0);
    EXPECT_TRUE(button.selectedObjectIds().empty());
    // A negative count follows the same rule: -2 is stored as 0 and the text falls back to the one
    // for no selection.
    button.sltChooseDlgFinished({"c"}, -2);
    EXPECT_TRUE(record->getSelectedMeshes().empty());
    EXPECT_EQ(record->getSelectObjCount(), 0);
    EXPECT_EQ(chooseButton(button)->text(), ChooseObjBtnWgt::tr("Select"));
}

TEST(ChooseObjBtnWgt, InnerButtonRestartsOnSecondClickAndNeverWritesTheRecord)
{
    auto record = Paths::createForType(PathType::kPocket3D);
    ChooseObjBtnWgt button;
    // An inner button has no pop-up of its own and keeps its ids to itself, even when a finished
    // choice arrives. Writing the record is left to others.
    button.setInnerMode(true);
    button.setPathInfo(record.get());
    RecordingWorkArea area(button);
    chooseButton(button)->click();
    chooseButton(button)->click(); // a click on the checked button starts again
    EXPECT_TRUE(chooseButton(button)->isChecked());
    EXPECT_EQ(area.log, QStringList({"menu 0", "start 0", "menu 0", "start 0"}));
    EXPECT_EQ(button.popup(), nullptr);
    area.pick({"x"}, 1);
    button.setChooseObjList({"x"}, 1, true);
    EXPECT_TRUE(record->getSelectedMeshes().empty());
}

TEST(ChooseObjBtnWgt, ConfirmEndsInOrder)
{
    ChooseObjBtnWgt button;
    button.setInnerMode(true);
    RecordingWorkArea area(button);
    QStringList order;
    // The confirmation goes into the same log as the relayed signals, so that a single list shows
    // the order of them all.
    QObject::connect(&button, &ChooseObjBtnWgt::sigSelectionExplicitlyConfirmed, &button,
                     [&](Ids, int n) { area.log << QStringLiteral("confirmed %1").arg(n); });
    // The start signal makes this button the area's current one. Without it the picks below would
    // go nowhere.
    button.startChoose();
    area.pick({"p", "q"}, 2);
    auto *ok = button.findChild<QPushButton *>(QStringLiteral("btnImgOkObj"));
    ASSERT_TRUE(ok);
    EXPECT_FALSE(ok->isHidden());
    // Drops the entries from the start, so the comparison covers the confirm click alone.
    area.log.clear();
    ok->click();
    // The area answers the end with its two picks before that signal returns, so the button
    // already holds the finished choice when the confirmation with count 2 goes out.
    EXPECT_EQ(area.log, QStringList({"menu 1", "end 0", "confirmed 2"}));
}

TEST(ChooseObjBtnWgt, DeletingAChamferChoiceEmptiesEveryList)
{
    auto record = Paths::createForType(PathType::kChamfer3D);
    // The model and contour lists are reached through the derived type, while the selected meshes
    // belong to the base record.
    auto *chamfer = dynamic_cast<Chamfer3DPath *>(record.get());
    chamfer->setModelMeshIds({"m"});
    chamfer->setModelObjCount(1);
    chamfer->setContourMeshIds({"c1", "c2"});
    record->setSelectedMeshes({"c1"});
    record->setSelectObjCount(1);
    ChooseObjBtnWgt button;
    button.setPathInfo(record.get());
    RecordingWorkArea area(button);
    // The recording area empties the contour ids when clearContour arrives. It does nothing of the
    // kind for the model ids, the selected meshes or the two counts, so those have to be emptied
    // by the button.
    button.clickDelete();
    EXPECT_TRUE(area.log.contains("clear"));
    EXPECT_TRUE(area.log.contains("clearContour"));
    EXPECT_TRUE(record->getSelectedMeshes().empty());
    EXPECT_TRUE(chamfer->getModelMeshIds().empty());
    EXPECT_TRUE(chamfer->getContourMeshIds().empty());
    EXPECT_EQ(chamfer->getModelObjCount(), 0);
    EXPECT_EQ(record->getSelectObjCount(), 0);
}

struct PopupCase
{
    int type; // -1: no record
    int mode;
    // Compared with the name in the Qt meta-object, which is that of the object's own class and
    // not of a base it could also be cast to.
    const char *expected;
};

class PopupFactory : public ::testing::TestWithParam<PopupCase>
{
};

TEST_P(PopupFactory, GivesTheChooserOfRecordAndMode)
{
    const PopupCase c = GetParam();
    std::unique_ptr<Paths> record = c.type < 0 ? nullptr : Paths::createForType(c.type);
    // The pop-up is created without a parent, so the unique_ptr is its only owner.
    std::unique_ptr<QWidget> popup(
        SelectObject3DCard::createSelectObjectPopup(record.get(), c.mode, nullptr));
    ASSERT_TRUE(popup);
    EXPECT_STREQ(popup->metaObject()->className(), c.expected);
    // Only the card is asked for its mode. It must agree with the static lookup, so the mode shown
    // and the mode computed from the record cannot drift apart.
    if (auto *card = qobject_cast<SelectObject3DCard *>(popup.get())) {
        EXPECT_EQ(card->chooseMode(), SelectObject3DCard::chooseModeForPath(record.get(), c.mode));
    }
}

// A special chooser needs the right type and the right mode together: contour records with mode 0,
// chamfer records with mode 0 or 11. The same types with other modes, the remaining types and a
// missing record get the plain card.
INSTANTIATE_TEST_SUITE_P(
    Table, PopupFactory,
    ::testing::Values(PopupCase{-1, 0, "SelectObject3DCard"},
                      PopupCase{PathType::kContour3D, 0, "ChooseObj3DContourDlg"},
                      PopupCase{PathType::kContour3D, 10, "SelectObject3DCard"},
                      PopupCase{PathType::kContour3D, 1, "SelectObject3DCard"},
                      PopupCase{PathType::kChamfer3D, 0, "ChooseObj3DChamferDlg"},
                      PopupCase{PathType::kChamfer3D, 11, "ChooseObj3DChamferSchemeDlg"},
                      PopupCase{PathType::kChamfer3D, 1, "SelectObject3DCard"},
                      PopupCase{PathType::kPocket3D, 0, "SelectObject3DCard"},
                      PopupCase{PathType::kThread3D, 0, "SelectObject3DCard"}),
    [](const ::testing::TestParamInfo<PopupCase> &i) {
        // Test names may hold only letters, digits and underscores, so the -1 of a missing record
        // cannot be printed and becomes "none", as in none_mode0.
        return (i.param.type < 0 ? std::string("none") : "type" + std::to_string(i.param.type)) +
               "_mode" + std::to_string(i.param.mode);
    });

TEST(ChooseObjBtnWgt, KeepsTheCardAcrossThreadRecordsAndSwapsItForAContourRecord)
{
    auto a = Paths::createForType(PathType::kThread3D);
    auto b = Paths::createForType(PathType::kThread3D);
    auto contour = Paths::createForType(PathType::kContour3D);
    ChooseObjBtnWgt button;
    button.setPathInfo(a.get());
    // A QPointer turns null when its object is destroyed, which lets the test see both that the
    // pop-up is reused and that it is deleted later.
    QPointer<SelectObjectPopupBase> first = button.popup();
    ASSERT_TRUE(qobject_cast<SelectObject3DCard *>(first));
    button.setPathInfo(b.get());
    // Both thread records need the same kind of chooser, so the pop-up is kept and only the record
    // changes.
    EXPECT_EQ(button.popup(), first);
    button.setPathInfo(contour.get());
    EXPECT_NE(button.popup(), first);
    EXPECT_TRUE(qobject_cast<ChooseObj3DContourDlg *>(button.popup()));
    // Deferred deletions wait for an event loop, and this test runs none, so they are delivered by
    // hand before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
}

// The main window becomes the pop-up's parent when it is shown; the pop-up must still go with
// its button rather than dangle or outlive it.
TEST(ChooseObjBtnWgt, PopupShownInTheMainWindowGoesWithItsButton)
{
    QMainWindow window;
    window.resize(1600, 900);
    window.show();
    QApplication::setActiveWindow(&window);
    auto record = Paths::createForType(PathType::kContour3D);
    QPointer<SelectObjectPopupBase> popup;
    {
        // The button lives only in this block while the window outlives it. A pop-up that depended
        // on its parent window alone would still exist after the closing brace.
        ChooseObjBtnWgt button;
        button.setPathInfo(record.get());
        popup = button.popup();
        ASSERT_TRUE(popup);
        button.startChoose();
        EXPECT_EQ(popup->parentWidget(), &window);
        // The position is relative to the window: 362 pixels are left free to the right of the
        // pop-up and 60 above it. A pop-up 300 wide would sit at x = 938.
        EXPECT_EQ(popup->pos(), QPoint(1600 - popup->width() - 362, 60));
    }
    EXPECT_TRUE(popup.isNull());
}

struct MatchCase
{
    int type;
    int family;
    // Non-zero for a choice started from the operations list, 0 for one from the scheme steps.
    int fromList;
    int chooseType;
    features::FaceSelectionMode mode;
    bool threadWalls;
    int countMode; // featureMatchMode after the start
};

class MatchSettings : public ::testing::TestWithParam<MatchCase>
{
};

TEST_P(MatchSettings, StartAChoiceInTheRightPickMode)
{
    const MatchCase c = GetParam();
    // The settings are written to the scene that the shared source returns, so this holder must
    // exist before they are applied.
    ChooserScene chooser;
    auto record = Paths::createForType(c.type);
    ChooseObjBtnWgt button;
    button.setInnerMode(true);
    button.setPathInfo(record.get());
    button.setMatchFamily(c.family);
    // Match family and record are set on the button beforehand, because the pick mode is worked
    // out from both of them.
    ChooseObjBtnWgt::applyMatchSettings(*ProjectManager::instance(), &button, c.chooseType,
                                        c.fromList);
    EXPECT_EQ(chooser.choice().mode, c.mode);
    EXPECT_EQ(button.property(SelectionKeys::kCustomThreadWallChoose).toBool(), c.threadWalls);
    EXPECT_EQ(ChooseObjBtnWgt::featureMatchMode(&button, nullptr), c.countMode);
}

using M = features::FaceSelectionMode;
// A choose type of 0 turns picking off but changes neither the count mode nor the thread wall
// flag: the last thread row still expects true and 4. For a drill record without a family the
// origin decides, with Off from the list and Hole from the scheme.
INSTANTIATE_TEST_SUITE_P(
    Table, MatchSettings,
    ::testing::Values(
        // Thread walls from the operations list, holes from the scheme steps.
        MatchCase{PathType::kThread3D, 2, 1, 1, M::ThreadWall, true, 4},
        MatchCase{PathType::kThread3D, 2, 0, 1, M::Hole, false, 3},
        MatchCase{PathType::kDrill3D, 2, 1, 1, M::Hole, false, 3},
        MatchCase{PathType::kDrill3D, 0, 1, 1, M::Off, false, 3},
        MatchCase{PathType::kDrill3D, 0, 0, 1, M::Hole, false, 3},
        MatchCase{PathType::kPocket3D, 1, 0, 1, M::Surface, false, 2},
        MatchCase{PathType::kPocket3D, 1, 0, 0, M::Off, false, 2},
        MatchCase{PathType::kPocket3D, 0, 0, 1, M::Surface, false, 2},
        MatchCase{PathType::kContour3D, 0, 1, 1, M::Off, false, 0},
        MatchCase{PathType::kRelief3D, 0, 0, 1, M::Off, false, 0},
        MatchCase{PathType::kThread3D, 2, 1, 0, M::Off, true, 4}),
    [](const ::testing::TestParamInfo<MatchCase> &i) {
        const MatchCase &c = i.param;
        // All four inputs go into the name because rows may differ in just one of them, and
        // GoogleTest rejects duplicate names.
        return "type" + std::to_string(c.type) + "_family" + std::to_string(c.family) +
               (c.fromList ? "_list" : "_scheme") + "_choose" + std::to_string(c.chooseType);
    });

// Without a record on the button, the choice is for the record being edited in the project
// it is given, not in the shared one.
TEST(ChooseObjBtnWgt, WithoutARecordTheProjectsCurrentRecordSetsTheMode)
{
    ChooserScene chooser;
    ProjectManager &shared = *ProjectManager::instance();
    // The shared project's record is put aside and cleared, so a Hole mode can only come from the
    // record in the separate project.
    Paths *const kept = shared.currentPath();
    shared.setCurrentPath(nullptr);
    auto record = Paths::createForType(PathType::kDrill3D);
    fenrik::test::FreshProjectManager own;
    own.setCurrentPath(record.get());
    ChooseObjBtnWgt::applyMatchSettings(own, nullptr, 1, 0);
    // The mode is copied first, then the shared project gets its record back before anything is
    // checked. Later tests therefore find the state they expect.
    const features::FaceSelectionMode mode = chooser.choice().mode;
    shared.setCurrentPath(kept);
    own.setCurrentPath(nullptr);
    EXPECT_EQ(mode, features::FaceSelectionMode::Hole);
}

TEST(ChooseObjBtnWgt, PocketOptionsReachTheSettingsOnlyForFaces)
{
    auto record = Paths::createForType(PathType::kPocket3D);
    ChooseObjBtnWgt button;
    button.setInnerMode(true);
    button.setPathInfo(record.get());
    button.setMatchFamily(1);
    // The options travel as dynamic properties on the button. The one for equal size is left
    // unset, and an unset property reads as false.
    button.setProperty(SelectionKeys::kPocketSameBoundsCenterZ, true);
    button.setProperty(SelectionKeys::kSchemePocketFinishing, true);
    ChooserScene chooser;
    features::FeatureCache &cache = chooser.choice();
    ChooseObjBtnWgt::applyMatchSettings(*ProjectManager::instance(), &button, 1, 0);
    EXPECT_TRUE(cache.settings.sameBoundsCenterZ);
    EXPECT_FALSE(cache.settings.sameBoundsSize);
    EXPECT_TRUE(cache.finishingWallFilter);
    // The properties are still true on the button, yet a choose type of 0 must clear what the
    // first call wrote. Otherwise the pocket filters would carry over into a choice that is not
    // about faces.
    ChooseObjBtnWgt::applyMatchSettings(*ProjectManager::instance(), &button, 0, 0);
    EXPECT_FALSE(cache.settings.sameBoundsCenterZ);
    EXPECT_FALSE(cache.finishingWallFilter);
    ChooseObjBtnWgt::resetMatchSettings();
    EXPECT_EQ(cache.mode, features::FaceSelectionMode::Off);
}
