// The selection card in its modes, the three contour choosers and the choose-objects row, in
// English and in Simplified Chinese: no text is cut off and, in Chinese, none is left
// English. With FENRIK_SCREENSHOT_DIR set the pictures are written there.

#include <selection/internal/ChooseObj3DChamferDlg.h>
#include <selection/internal/ChooseObj3DChamferSchemeDlg.h>
#include <selection/internal/ChooseObj3DContourDlg.h>
#include <selection/ChooseObjBtnWgt.h>
#include <selection/internal/SelectObject3DCard.h>

#include <project/PathType.h>
#include <project/Paths.h>
#include <support/LanguageScreens.h>

#include <QApplication>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace SelectionScreensCases {

class SelectionScreens : public fenrik::test::LanguageScreens
{
protected:
    void shoot(QWidget *w, const QString &name)
    {
        static const QRegularExpression neutral(QStringLiteral("^[-0-9 ×x]*$"));
        LanguageScreens::shoot(w, name, neutral);
    }
};

} // namespace SelectionScreensCases
using namespace SelectionScreensCases;

TEST_P(SelectionScreens, CardInEveryKindOfMode)
{
    for (int mode : {1, 2, 3, 4, 9, 12, 13}) {
        SelectObject3DCard card;
        card.setChooseMode(mode);
        card.setChooseObjList({"a", "b"}, 2, true);
        card.showPopup(false); // shown and fitted as the button shows it
        shoot(&card, QStringLiteral("card_mode%1").arg(mode));
    }
}

TEST_P(SelectionScreens, ContourChoosers)
{
    auto contour = Paths::createForType(PathType::kContour3D);
    auto chamfer = Paths::createForType(PathType::kChamfer3D);
    ChooseObj3DContourDlg a;
    a.setPathInfo(contour.get());
    shoot(&a, QStringLiteral("contour_chooser"));
    ChooseObj3DChamferDlg b;
    b.setPathInfo(chamfer.get());
    shoot(&b, QStringLiteral("chamfer_chooser"));
    ChooseObj3DChamferSchemeDlg c;
    c.setPathInfo(chamfer.get());
    shoot(&c, QStringLiteral("scheme_chamfer_chooser"));
}

TEST_P(SelectionScreens, ChooseRow)
{
    ChooseObjBtnWgt button;
    button.setInnerMode(true);
    button.resize(300, 32);
    shoot(&button, QStringLiteral("choose_row_idle"));
    button.startChoose();
    button.setChooseObjList({"a", "b", "c"}, 3, false);
    shoot(&button, QStringLiteral("choose_row_choosing"));
}

INSTANTIATE_TEST_SUITE_P(Languages, SelectionScreens,
                         ::testing::Values(QStringLiteral("en"), QStringLiteral("zh_CN")),
                         &fenrik::test::LanguageScreens::languageName);
