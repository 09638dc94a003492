// The laser image dialog's Adjust Image block: boxes and sliders follow each other, every
// change selects the operation's pictures and applies the tone to them, a selection that is
// no picture is refused, and a step applied or undone in the view shows in the boxes. Calculate
// always dithers.
#include "OperationsTestSupport.h"

#include <operations/ImageAdjustHooks.h>
#include <operations/OperationCatalogue.h>
#include <operations/dialogs/internal/LaserImagePathWgt.h>
#include <project/operation/LaserImagePath.h>

#include <project/PathType.h>
#include <render/scene/Sigs.h>
#include <widgets/UnitClickableSlider.h>
#include <widgets/UnitDoubleSpinBox.h>
#include <widgets/UnitSpinBox.h>

#include <QPushButton>
#include <QSlider>

#include <tuple>

namespace opstest {
namespace {

using Tone = std::tuple<double, double, double>;

class LaserImageAdjust : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        savedSelect = ImageAdjustHooks::selectImages();
        savedApply = ImageAdjustHooks::apply();
        ImageAdjustHooks::selectImages() = [this](const std::vector<std::string> &ids) {
            selected.push_back(ids);
            return pictures;
        };
        ImageAdjustHooks::apply() = [this](double b, double c, double g) {
            applied.append(Tone{b, c, g});
        };
    }
    void TearDown() override
    {
        ImageAdjustHooks::selectImages() = savedSelect;
        ImageAdjustHooks::apply() = savedApply;
        ProjectFixture::TearDown();
    }

    bool pictures = true;
    std::vector<std::vector<std::string>> selected;
    QList<Tone> applied;
    std::function<bool(const std::vector<std::string> &)> savedSelect;
    std::function<void(double, double, double)> savedApply;
};

TEST_F(LaserImageAdjust, EveryChangeAppliesTheToneToTheOperationsPictures)
{
    LaserImagePathWgt dialog{*ProjectManager::instance()};
    // Nothing before a record is loaded.
    dialog.brightnessBox()->setValue(10);
    EXPECT_TRUE(applied.isEmpty());
    EXPECT_EQ(dialog.brightnessSlider()->value(), 0);

    Paths *record = addRecord(OperationCatalogue::createFromTemplate(
        manager->projectData(), PathType::kLaserImage, {"img"}, 0));
    const QJsonObject before = record->toJson();
    dialog.setPathInfo(record);
    dialog.show();
    EXPECT_TRUE(dialog.adjustPanel()->isHidden());
    dialog.findChild<QPushButton *>("pushButton_fold_adjust_image")->click();
    EXPECT_FALSE(dialog.adjustPanel()->isHidden());

    dialog.brightnessBox()->setValue(20);
    EXPECT_EQ(dialog.brightnessSlider()->value(), 20);
    ASSERT_FALSE(applied.isEmpty());
    EXPECT_EQ(applied.last(), (Tone{20, 0, 1.0}));
    EXPECT_EQ(selected.back(), std::vector<std::string>{"img"});
    dialog.brightnessSlider()->setValue(-35);
    EXPECT_EQ(dialog.brightnessBox()->value(), -35);
    dialog.gammaSlider()->setValue(250);
    EXPECT_DOUBLE_EQ(dialog.gammaBox()->value(), 2.5);
    EXPECT_EQ(applied.last(), (Tone{-35, 0, 2.5}));
    dialog.gammaBox()->setValue(0.8);
    EXPECT_EQ(dialog.gammaSlider()->value(), 80);

    // A step undone in the view shows its tone.
    Image_Attr shown;
    shown.brightness = 5.7;
    shown.contrast = -12.0;
    shown.gamma = 1.25;
    Sigs::instance()->imageTransformed(shown);
    EXPECT_EQ(dialog.brightnessBox()->value(), 5);
    EXPECT_EQ(dialog.contrastBox()->value(), -12);
    EXPECT_DOUBLE_EQ(dialog.gammaBox()->value(), 1.25);

    dialog.findChild<QPushButton *>("pushButton_cancel_adjust_image")->click();
    EXPECT_EQ(applied.last(), (Tone{0, 0, 1.0}));
    EXPECT_EQ(dialog.brightnessSlider()->value(), 0);
    EXPECT_TRUE(warnings.isEmpty());
    // The tone is no part of the record.
    EXPECT_EQ(record->toJson(), before);
}

TEST_F(LaserImageAdjust, ASelectionThatIsNoPictureIsRefused)
{
    LaserImagePathWgt dialog{*ProjectManager::instance()};
    Paths *record = addRecord(OperationCatalogue::createFromTemplate(
        manager->projectData(), PathType::kLaserImage, {"curve"}, 0));
    dialog.setPathInfo(record);
    pictures = false;
    dialog.contrastBox()->setValue(40);
    EXPECT_TRUE(applied.isEmpty());
    EXPECT_EQ(warnings, QStringList{QStringLiteral("no image selected")});
    dialog.gammaSlider()->setValue(150);
    EXPECT_EQ(warnings.last(), QStringLiteral("No image has been selected!"));
    EXPECT_TRUE(applied.isEmpty());
}

// The dialog has no Branch choice: Calculate always dithers, or a photo would burn as a solid
// rectangle (the writer burns every pixel that is not white).
TEST_F(LaserImageAdjust, CalculateAlwaysDithersThePicture)
{
    LaserImagePathWgt dialog{*ProjectManager::instance()};
    auto *record = static_cast<LaserImagePath *>(addRecord(OperationCatalogue::createFromTemplate(
        manager->projectData(), PathType::kLaserImage, {"img"}, 0)));
    record->setBranches(false);
    dialog.setPathInfo(record);
    dialog.findChild<QPushButton *>("btnMainCalculate")->click();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    EXPECT_TRUE(record->getBranches());
}

} // namespace
} // namespace opstest
