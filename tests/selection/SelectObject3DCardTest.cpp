// The selection card: its sections per choose mode, the switches that exclude each other and
// what they write into the face-match settings and onto the inner button.

#include "ChooserScene.h"

#include <selection/ChooseObjBtnWgt.h>
#include <selection/internal/SelectObject3DCard.h>
#include <selection/internal/SelectionKeys.h>

#include <geometry/features/FaceChoice.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace SelectObject3DCardCases {

// Puts the card through setChooseMode and its switches, then reads the outcome in the places it
// lands: the card's own widgets, the face-match settings, the properties on the inner button and
// the emitted signals. A table fixes, for each listed mode, the section, the visible aids and the
// match family. The other tests build a fresh card and spy on its signals while switching, opening
// and finishing. The switch test also needs a ChooserScene, whose choice holds the settings that
// the card writes.
struct SectionCase
{
    int mode;
    int section;
    bool fine;
    bool pocket;
    bool thread;
    bool drill;
    int family;
};

class CardSections : public ::testing::TestWithParam<SectionCase>
{
};

// Searches by object name through all levels below the card. The name has to exist: findChild
// gives null otherwise, and the callers dereference the result at once.
QWidget *child(QWidget &card, const char *name)
{
    return card.findChild<QWidget *>(QString::fromLatin1(name));
}

} // namespace SelectObject3DCardCases
using namespace SelectObject3DCardCases;

TEST_P(CardSections, ShowTheAidsOfTheMode)
{
    const SectionCase c = GetParam();
    SelectObject3DCard card;
    card.setChooseMode(c.mode);
    EXPECT_EQ(card.section(), c.section);
    // The static mapping and the card's own state must agree, so a caller can ask for the section
    // without a card.
    EXPECT_EQ(SelectObject3DCard::sectionForMode(c.mode), c.section);
    // The card is never shown here, so isVisible() would be false for everything. isVisibleTo asks
    // whether the widget would appear once the card does.
    EXPECT_EQ(child(card, "widget_3D_Fine")->isVisibleTo(&card), c.fine);
    EXPECT_EQ(card.pocketOptions()->isVisibleTo(&card), c.fine && c.pocket);
    EXPECT_EQ(child(card, "widget_3D_Thread")->isVisibleTo(&card), c.thread);
    EXPECT_EQ(child(card, "widget_3D_Drill")->isVisibleTo(&card), c.drill);
    EXPECT_EQ(card.innerButton()->matchFamily(), c.family);
}

// Modes 5, 7 and 11 share section 1 with mode 1, and modes 8 and 9 share section 2 with mode 2 but
// add the pocket options. Modes 12 and 14 show the thread aids like mode 3, yet keep family 0
// where mode 3 has 2.
INSTANTIATE_TEST_SUITE_P(Table, CardSections,
                         ::testing::Values(SectionCase{1, 1, false, false, false, false, 0},
                                           SectionCase{2, 2, true, false, false, false, 1},
                                           SectionCase{3, 3, false, false, true, false, 2},
                                           SectionCase{4, 4, false, false, false, true, 2},
                                           SectionCase{5, 1, false, false, false, false, 0},
                                           SectionCase{7, 1, false, false, false, false, 0},
                                           SectionCase{8, 2, true, true, false, false, 1},
                                           SectionCase{9, 2, true, true, false, false, 1},
                                           SectionCase{11, 1, false, false, false, false, 0},
                                           SectionCase{12, 12, false, false, true, false, 0},
                                           SectionCase{14, 14, false, false, true, false, 0}),
                         [](const ::testing::TestParamInfo<SectionCase> &i) {
                             return "mode" + std::to_string(i.param.mode);
                         });

TEST(SelectObject3DCard, ChainAndSameBoundsSwitchesExcludeEachOther)
{
    ChooserScene chooser;
    features::FaceMatchSettings &settings = chooser.choice().settings;
    SelectObject3DCard card;
    // Mode 9 is one of the modes that show the pocket options, which hold the same-bounds switches
    // used below.
    card.setChooseMode(9);
    QSignalSpy chainSignal(&card, &SelectObject3DCard::sig_chkSwitch_3DFine_AutoSelectObj);
    card.sameCenterZSwitch()->setChecked(true);
    EXPECT_FALSE(card.chainSwitch()->isChecked());
    // The spy was connected before the toggle, so a chain signal sent by the exclusion itself
    // would be counted here.
    EXPECT_EQ(chainSignal.count(), 0);
    EXPECT_TRUE(settings.sameBoundsCenterZ);
    EXPECT_FALSE(settings.chainSelection);
    EXPECT_TRUE(card.innerButton()->property(SelectionKeys::kPocketSameBoundsCenterZ).toBool());
    EXPECT_TRUE(card.innerButton()->property(SelectionKeys::kSchemePocketFinishing).toBool());

    // Now the other direction: turning the chain on clears the centre switch, and both the setting
    // and the button property have to follow it.
    card.chainSwitch()->setChecked(true);
    EXPECT_FALSE(card.sameCenterZSwitch()->isChecked());
    EXPECT_TRUE(settings.chainSelection);
    EXPECT_TRUE(settings.chainSameHeight);
    EXPECT_FALSE(settings.sameBoundsCenterZ);
    EXPECT_FALSE(card.innerButton()->property(SelectionKeys::kPocketSameBoundsCenterZ).toBool());
    EXPECT_TRUE(settings.allowShadedFace);

    // In mode 2 the pocket switches are hidden and not read.
    card.chainSwitch()->setChecked(false);
    card.sameSizeSwitch()->setChecked(true);
    card.setChooseMode(2);
    EXPECT_FALSE(card.sameSizeSwitch()->isChecked());
    // Switching the chain on and off runs its handling again in mode 2, so a leftover same-size
    // choice would show up in the settings checked next.
    card.chainSwitch()->setChecked(true);
    card.chainSwitch()->setChecked(false);
    EXPECT_FALSE(settings.sameBoundsSize);
    EXPECT_FALSE(card.innerButton()->property(SelectionKeys::kSchemePocketFinishing).toBool());
}

TEST(SelectObject3DCard, SurfaceButtonsOnlyWhileChoosingAndFacesForHoles)
{
    SelectObject3DCard card;
    card.setChooseMode(9);
    // Collects the type of each start in order, so one comparison at the end covers both the
    // number of starts and their types.
    std::vector<int> types;
    QObject::connect(&card, &SelectObjectPopupBase::sigStartChooseObj, &card,
                     [&](std::vector<std::string>, QWidget *w, int type) {
                         EXPECT_EQ(w, card.innerButton());
                         types.push_back(type);
                     });
    EXPECT_FALSE(card.curvedButton()->isEnabled());
    // With true the popup also starts choosing, which is what enables the surface buttons and
    // records the first type.
    card.showPopup(true);
    EXPECT_TRUE(card.curvedButton()->isEnabled());
    EXPECT_TRUE(card.inclinedButton()->isEnabled());
    QSignalSpy finished(&card, &SelectObjectPopupBase::sigChooseFinished);
    card.finishChoose();
    EXPECT_FALSE(card.curvedButton()->isEnabled());
    EXPECT_FALSE(card.isPopupShown());
    EXPECT_EQ(finished.count(), 1);
    card.finishChoose(); // not visible: nothing more
    EXPECT_EQ(finished.count(), 1);

    card.setChooseMode(3);
    card.showPopup(true);
    card.setChooseMode(13);
    card.innerButton()->startChoose();
    // One entry for each start: mode 9 and mode 3 give type 1 through showPopup, then mode 13
    // gives type 0 through the inner button.
    EXPECT_EQ(types, std::vector<int>({1, 1, 0}));
}

TEST(SelectObject3DCard, SameDiameterSetsBothSwitchesWithoutSignals)
{
    SelectObject3DCard card;
    QSignalSpy spy(&card, &SelectObject3DCard::sig_chkSwitch_3DThread_SameDiameter);
    // Set by program, the value reaches the thread and the drill switch together, and the thread
    // signal stays silent.
    card.setSameDiameter(true);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_TRUE(card.sameDiameterChecked());
    EXPECT_TRUE(card.findChild<QCheckBox *>(QStringLiteral("chkSwitch_3DDrill_Diameter"))->isChecked());
    // Toggling the checkbox itself takes the path of a user's click, so this time the signal comes
    // once and sameDiameterChecked follows.
    card.findChild<QCheckBox *>(QStringLiteral("chkSwitch_3DThread_Diameter"))->setChecked(false);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_FALSE(card.sameDiameterChecked());
}
