// The origin dialog: what OK reports on three- and four-axis projects, the refusal of no
// face at all, and the operations list acting on the choice.
#include "OperationsTestSupport.h"
#include "../project/ProjectTestSupport.h"

#include <operations/KnifePathControl.h>
#include <operations/internal/SetCoordinateDlg.h>

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

#include <tuple>

namespace opstest {
namespace {

using Choice = std::tuple<bool, bool, bool, bool, OriginPoint>;

// Collects each report of the dialog as one Choice: top, bottom, front and back as flags, then the
// origin. The list is a member, so it outlives the dialogs, which are locals of the tests.
class SetCoordinateDlgTest : public ProjectFixture
{
protected:
    // Call it once per dialog: a second connection would add each report twice. Showing matters
    // too, because the tests use isVisible(), which is false for children of a window that is not
    // shown.
    void open(SetCoordinateDlg &dialog)
    {
        QObject::connect(&dialog, &SetCoordinateDlg::sigEditCoordinate,
                         [this](bool t, bool b, bool f, bool k, OriginPoint o) {
                             reported.append(Choice{t, b, f, k, o});
                         });
        dialog.show();
    }
    // Finds a child by both type and name. An ASSERT cannot be used in a function that returns a
    // value, so a missing child is reported by name and the null pointer still goes back to the
    // caller.
    template <class W> W *child(QWidget &w, const char *name)
    {
        auto *c = w.findChild<W *>(QLatin1String(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }

    QList<Choice> reported;
};

TEST_F(SetCoordinateDlgTest, ThreeAxisReportsTheChosenCorner)
{
    SetCoordinateDlg dialog(*manager, false);
    open(dialog);
    EXPECT_TRUE(child<QWidget>(dialog, "widget_3")->isVisible());
    EXPECT_FALSE(child<QCheckBox>(dialog, "chkFront")->isVisible());
    // The user cannot untick the top face, which is why the reports below have true in first
    // place.
    EXPECT_FALSE(child<QCheckBox>(dialog, "chkTop")->isEnabled());
    const struct
    {
        const char *button;
        OriginPoint origin;
    } corners[] = {{"radioButton_leftBottom", OriginPoint::TopFrontLeft},
                   {"radioButton_rightBottom", OriginPoint::TopFrontRight},
                   {"radioButton_center", OriginPoint::TopCenter},
                   {"radioButton_leftTop", OriginPoint::TopBackLeft},
                   {"radioButton_rightTop", OriginPoint::TopBackRight}};
    // OK hides the dialog, so each round shows it again. The button names give places on the
    // screen, where bottom stands for the front edge: leftBottom reports TopFrontLeft and rightTop
    // reports TopBackRight.
    for (const auto &c : corners) {
        dialog.show();
        child<QRadioButton>(dialog, c.button)->click();
        child<QPushButton>(dialog, "btnOKChange")->click();
        ASSERT_FALSE(reported.isEmpty());
        EXPECT_EQ(reported.last(), (Choice{true, false, false, false, c.origin})) << c.button;
        EXPECT_FALSE(dialog.isVisible());
    }
    // A face checked while hidden still counts.
    dialog.setVisibleFaces(true, true, false, true);
    // The dialog is hidden since the last round, but click() still reaches the button. The corner
    // chosen last, TopBackRight, is still set and goes out with the new faces.
    child<QPushButton>(dialog, "btnOKChange")->click();
    EXPECT_EQ(reported.last(), (Choice{true, true, false, true, OriginPoint::TopBackRight}));
}

TEST_F(SetCoordinateDlgTest, FourAxisAlwaysReportsTheLeftCentre)
{
    // Set before the dialog is built, so that it finds a four-axis project from the start.
    manager->projectData().b4DType = true;
    SetCoordinateDlg dialog(*manager, true);
    open(dialog);
    EXPECT_FALSE(child<QWidget>(dialog, "widget_3")->isVisible());
    EXPECT_TRUE(child<QCheckBox>(dialog, "chkBack")->isVisible());
    child<QCheckBox>(dialog, "chkBack")->click();
    child<QPushButton>(dialog, "btnOKChange")->click();
    // The top is reported without a click, the back because of the click just made. No corner was
    // chosen, as widget_3 is hidden for this kind of project.
    EXPECT_EQ(reported, QList<Choice>{(Choice{true, false, false, true, OriginPoint::LeftCenter})});
    manager->projectData().b4DType = false;
}

// A four-axis project the dialog was given takes the left centre, whatever another holds.
TEST_F(SetCoordinateDlgTest, TheGivenProjectsKindDecidesTheOrigin)
{
    // The two managers hold opposite kinds, so a dialog that asked the shared instance instead of
    // the given one would not report the left centre.
    fenrik::test::FreshProjectManager own;
    own.projectData().b4DType = true;
    manager->projectData().b4DType = false;
    SetCoordinateDlg dialog(own, true);
    open(dialog);
    child<QPushButton>(dialog, "btnOKChange")->click();
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(std::get<4>(reported.last()), OriginPoint::LeftCenter);
}

TEST_F(SetCoordinateDlgTest, NoFaceIsRefusedAndTheDialogStays)
{
    SetCoordinateDlg dialog(*manager, false);
    open(dialog);
    // Done from code, because clicking cannot lead here: the top box is disabled for the user.
    dialog.setVisibleFaces(false, false, false, false);
    EXPECT_FALSE(child<QCheckBox>(dialog, "chkTop")->isEnabled());
    child<QPushButton>(dialog, "btnOKChange")->click();
    EXPECT_TRUE(reported.isEmpty());
    // The fixture replaced the message box by a function that appends its text to warnings, so
    // nothing blocks and the wording can be compared.
    EXPECT_EQ(warnings, QStringList{QStringLiteral("At least one perspective is required!")});
    EXPECT_TRUE(dialog.isVisible());
    dialog.resetToDefaults();
    EXPECT_TRUE(child<QCheckBox>(dialog, "chkTop")->isChecked());
    EXPECT_TRUE(child<QRadioButton>(dialog, "radioButton_leftBottom")->isChecked());
}

TEST_F(SetCoordinateDlgTest, PanelShowsTheChosenFacesAndFallsBackToTheTop)
{
    KnifePathControl panel{*manager};
    QList<std::tuple<bool, bool, bool, bool, OriginPoint, bool>> edits;
    QObject::connect(&panel, &KnifePathControl::sigEditCoordinate,
                     [&](bool t, bool b, bool f, bool k, OriginPoint o, bool four) {
                         edits.append({t, b, f, k, o, four});
                     });
    QList<int> faces;
    QObject::connect(&panel, &KnifePathControl::sigCurMachiningAngleChanged,
                     [&](int face) { faces.append(face); });
    // Takes the place of the modal loop: the panel hands over its dialog, and this function works
    // the controls as a user would. It returns 0 and the edit still arrives, so the choice travels
    // by the dialog's signal and not by the result code.
    SectionModals::execDialog() = [](QDialog *d) {
        d->findChild<QCheckBox *>("chkBottom")->setChecked(true);
        d->findChild<QRadioButton *>("radioButton_center")->click();
        d->findChild<QPushButton *>("btnOKChange")->click();
        return 0;
    };
    panel.findChild<QPushButton *>("btnImgCoordinateEdit")->click();
    ASSERT_EQ(edits.size(), 1);
    // The last value is the four-axis flag, false because the fixture sets up a three-axis
    // project.
    EXPECT_EQ(edits.first(), std::make_tuple(true, true, false, false, OriginPoint::TopCenter, false));
    auto *bottom = panel.findChild<QPushButton *>("btnBottom");
    EXPECT_FALSE(bottom->isHidden());
    EXPECT_TRUE(panel.findChild<QPushButton *>("btnFront")->isHidden());

    // Clicking the face button makes the bottom, number 1, the current face.
    bottom->click();
    EXPECT_EQ(manager->projectData().emCurMachiningAngle, 1);
    // The bottom is still among the chosen faces, so it stays current. The next call leaves it
    // out, and the panel goes back to the top, number 0.
    panel.sltEditCoordinateFinshed(true, true, false, false);
    EXPECT_EQ(manager->projectData().emCurMachiningAngle, 1);
    panel.sltEditCoordinateFinshed(true, false, false, false);
    EXPECT_EQ(manager->projectData().emCurMachiningAngle, 0);
    // Two signals for three steps: the call that left the face unchanged must not emit one.
    EXPECT_EQ(faces, (QList<int>{1, 0}));
}

} // namespace
} // namespace opstest
