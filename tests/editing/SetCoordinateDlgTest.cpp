// The origin dialog: the origin and faces it reports, the four-axis origin, the warning
// without a face, and the faces the user can always choose again.

#include <editing/EditModals.h>
#include <editing/SetCoordinateDlg.h>

#include <project/ProjectManager.h>
#include <support/TempAppData.h>

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

class SetCoordinateDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ProjectManager::instance()->clearProject();
        EditModals::warning() = [this](QWidget *, const QString &, const QString &text) {
            warnings << text;
        };
    }
    void TearDown() override
    {
        EditModals::warning() = nullptr;
        ProjectManager::instance()->projectData().b4DType = false;
        ProjectManager::instance()->clearProject();
    }
    static void ok(SetCoordinateDlg &dlg)
    {
        dlg.findChild<QPushButton *>(QStringLiteral("btnOKChange"))->click();
    }

    fenrik::test::TempAppData appData;
    QStringList warnings;
};

TEST_F(SetCoordinateDlgTest, ThreeAxisCentreWithTopOnly)
{
    SetCoordinateDlg dlg(false);
    QSignalSpy spy(&dlg, &SetCoordinateDlg::sigEditCoordinate);
    EXPECT_TRUE(dlg.originButton(OriginPoint::TopFrontLeft)->isChecked());
    EXPECT_TRUE(dlg.faceBox(2)->isHidden());
    dlg.originButton(OriginPoint::TopCenter)->setChecked(true);
    ok(dlg);
    ASSERT_EQ(spy.count(), 1);
    const QList<QVariant> args = spy.at(0);
    EXPECT_TRUE(args.at(0).toBool());
    EXPECT_FALSE(args.at(1).toBool());
    EXPECT_FALSE(args.at(2).toBool());
    EXPECT_FALSE(args.at(3).toBool());
    EXPECT_EQ(args.at(4).value<OriginPoint>(), OriginPoint::TopCenter);
}

TEST_F(SetCoordinateDlgTest, FourAxisProjectsTakeTheLeftEndCentre)
{
    ProjectManager::instance()->projectData().b4DType = true;
    SetCoordinateDlg dlg(true);
    QSignalSpy spy(&dlg, &SetCoordinateDlg::sigEditCoordinate);
    EXPECT_FALSE(dlg.faceBox(3)->isHidden());
    dlg.faceBox(3)->setChecked(true);
    ok(dlg);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_TRUE(spy.at(0).at(3).toBool());
    EXPECT_EQ(spy.at(0).at(4).value<OriginPoint>(), OriginPoint::LeftCenter);
}

// Top used to stay unchecked and disabled after the owner cleared it, so no face could be
// chosen any more; hidden front and back boxes were reported as chosen in three-axis projects.
TEST_F(SetCoordinateDlgTest, NoFaceWarnsAndTopCanBeChosenAgain)
{
    SetCoordinateDlg dlg(false);
    QSignalSpy spy(&dlg, &SetCoordinateDlg::sigEditCoordinate);
    dlg.setVisibleFaces(false, false, true, true);
    EXPECT_TRUE(dlg.faceBox(0)->isEnabled());
    ok(dlg);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(warnings.size(), 1);
    dlg.faceBox(0)->click();
    EXPECT_TRUE(dlg.faceBox(0)->isChecked());
    EXPECT_FALSE(dlg.faceBox(0)->isEnabled());
    ok(dlg);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_FALSE(spy.at(0).at(2).toBool());
    EXPECT_FALSE(spy.at(0).at(3).toBool());
    dlg.resetToDefaults();
    EXPECT_FALSE(dlg.faceBox(2)->isChecked());
}
