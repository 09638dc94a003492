// The five edit dialogs and the menu in English and in Simplified Chinese: no text is cut off
// and, in Chinese, none is left English. With FENRIK_SCREENSHOT_DIR set the pictures are
// written there.

#include <editing/ArrayDlg.h>
#include <editing/CreateDlg.h>
#include <editing/MirrorDlg.h>
#include <editing/MoveDlg.h>
#include <editing/RotateDlg.h>
#include <editing/ScaleDlg.h>
#include <editing/TraceDlg.h>

#include <support/LanguageScreens.h>

#include <QApplication>
#include <QPushButton>

#include <gtest/gtest.h>

class EditScreens : public fenrik::test::LanguageScreens
{
protected:
    void shoot(QWidget *w, const QString &name)
    {
        static const QRegularExpression neutral(QStringLiteral("^([-+0-9.°]*|X|Y|Z|mm|°|[-+]90°|0\\.00°)$"));
        LanguageScreens::shoot(w, name, neutral);
    }
};

TEST_P(EditScreens, EveryDialog)
{
    MoveDlg move;
    move.setPosition(12.5f, -3.25f, 0.0f);
    shoot(&move, QStringLiteral("move"));
    RotateDlg rotate;
    rotate.setGlobalAngles(0, 45, 90);
    shoot(&rotate, QStringLiteral("rotate"));
    ScaleDlg scale;
    scale.setHasSelection(true);
    scale.setSizes(10, 20, 30);
    shoot(&scale, QStringLiteral("scale"));
    MirrorDlg mirror;
    shoot(&mirror, QStringLiteral("mirror"));
    ArrayDlg array;
    shoot(&array, QStringLiteral("array"));
    CreateDlg create;
    shoot(&create, QStringLiteral("create_cube"));
    create.button("btn_2DShape")->click();
    create.button("btn_2D_Rectangle")->click();
    shoot(&create, QStringLiteral("create_rectangle"));
    TraceDlg trace;
    trace.startImageTrace({});
    shoot(&trace, QStringLiteral("trace_image"));
    trace.startModelTrace();
    shoot(&trace, QStringLiteral("trace_model"));
}

INSTANTIATE_TEST_SUITE_P(Languages, EditScreens,
                         ::testing::Values(QStringLiteral("en"), QStringLiteral("zh_CN")),
                         &fenrik::test::LanguageScreens::languageName);
