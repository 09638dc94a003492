// The five edit dialogs and the menu in English and in Simplified Chinese: no text is cut off
// and, in Chinese, none is left English. With FENRIK_SCREENSHOT_DIR set the pictures are
// written there.

#include <editing/internal/ArrayDlg.h>
#include <editing/internal/CreateDlg.h>
#include <editing/internal/MirrorDlg.h>
#include <editing/MoveDlg.h>
#include <editing/ObjectDlg.h>
#include <editing/RotateDlg.h>
#include <editing/internal/ScaleDlg.h>
#include <editing/internal/TraceDlg.h>

#include <support/LanguageScreens.h>
#include <workarea/CutterPathDesignArea.h>
#include <workarea/board/PCBAlignmentWidget.h>

#include <QApplication>
#include <QMenu>
#include <QPushButton>

#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <project/PcbProjectState.h>
#include <project/ProjectData.h>
#include <project/ProjectManager.h>

#include <memory>

#include <gtest/gtest.h>

// Puts the edit dialogs, the object list, the board alignment pages and the view's right-click
// menu through shoot, which passes each widget with a pattern of language-neutral texts to the
// LanguageScreens base. The suite runs once per language listed in the instantiation at the end,
// and tests that make up layer names pick them by GetParam so that the user's part of the picture
// is in that language too. The object list and menu tests write into the one shared
// ProjectManager, so they clear its items before they start and again when they finish.
class EditScreens : public fenrik::test::LanguageScreens
{
protected:
    void shoot(QWidget *w, const QString &name)
    {
        // The anchors make the whole text match or not at all: "12.50", "-90°" and a lone "mm" are
        // neutral, while a word next to a number is not. The star lets an empty text match too.
        // Being static, the expression is built once and reused by later calls.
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
    CreateDlg create{*ProjectManager::instance()};
    shoot(&create, QStringLiteral("create_cube"));
    // The rectangle is a choice within the shape tab, so the tab is clicked first. The same dialog
    // is shot twice, which also covers the change of page after it has been shown as a cube.
    create.button("btn_2DShape")->click();
    create.button("btn_2D_Rectangle")->click();
    shoot(&create, QStringLiteral("create_rectangle"));
    TraceDlg trace;
    trace.startImageTrace({});
    shoot(&trace, QStringLiteral("trace_image"));
    // One dialog serves both kinds of trace; starting the second on the same object shows the
    // texts that change between them.
    trace.startModelTrace();
    shoot(&trace, QStringLiteral("trace_model"));
}

TEST_P(EditScreens, ObjectList)
{
    ProjectData &project = ProjectManager::instance()->projectData();
    project.designItems.clear();
    project.lst3DModels.clear();
    project.emCurMachiningAngle = 0;
    // The layers belong to the design item under key 0, the same value just given to
    // emCurMachiningAngle.
    project.designItems[0] = std::make_unique<DesignItem>();
    // The user's own names, as a user of that language gives them.
    const bool zh = GetParam() == QLatin1String("zh_CN");
    QList<Graphics *> layers;
    for (int id : {1, 2, 3}) {
        auto *g = new Graphics;
        g->setId(id);
        // The arg call binds to the second branch only, so layer 1 has a plain name and the others
        // are numbered: "holes 2" and "holes 3".
        g->setName(id == 1 ? (zh ? QStringLiteral("\u8f6e\u5ed3") : QStringLiteral("outline"))
                           : (zh ? QStringLiteral("\u5b54 %1") : QStringLiteral("holes %1")).arg(id));
        // The three layers differ on purpose: 1 is active, 2 has another colour and 3 is hidden,
        // so one picture holds a row in each state.
        g->setColor(id == 2 ? QColor(220, 60, 40) : QColor(40, 120, 220));
        g->setShowState(id != 3);
        g->setActiveState(id == 1);
        layers << g;
    }
    project.designItems[0]->setGraphicsList(layers);
    auto model = std::make_unique<Graphics>();
    model->setId(9);
    model->setName(zh ? QStringLiteral("/parts/\u652f\u67b6") : QStringLiteral("/parts/bracket.stl"));
    model->setShowState(true);
    model->setColor(QColor(150, 150, 150));
    project.lst3DModels.push_back(std::move(model));
    ObjectDlg objects{*ProjectManager::instance()};
    objects.refreshAndShowModels();
    shoot(&objects, QStringLiteral("object_list_models"));
    objects.showPage(1);
    objects.markActiveLayer();
    shoot(&objects, QStringLiteral("object_list_layers"));
    // While an operation's objects are chosen: no new layers, the rows only choose.
    objects.setListsChooseMode(true);
    EXPECT_FALSE(objects.addLayerButton()->isEnabled());
    shoot(&objects, QStringLiteral("object_list_choosing"));
    project.designItems.clear();
    project.lst3DModels.clear();
}

// The two alignment pages of a two-sided board, as wide as the side panel holds them.
TEST_P(EditScreens, BoardAlignmentPages)
{
    // Kind 1 is the top page and kind 2 the bottom one, as the picture names show. Only the bottom
    // page gets centre alignment switched on.
    for (int kind : {1, 2}) {
        PCBAlignmentWidget page(*ProjectManager::instance(), kind);
        page.setFixedWidth(364);
        page.resize(364, 900);
        page.setPageContext(3, kind, kind == 1);
        page.setStockValid(true);
        PcbRegistrationPins pins;
        pins.enabled = true;
        pins.datumX = 5;
        pins.datumY = 5;
        page.setPinValues(pins);
        page.setCenterAlignmentActive(kind == 2);
        PcbFace face;
        // The manual-correction state comes with a long sentence, the kind of text most easily cut
        // off at this fixed width.
        face.alignmentState = PcbAlignmentState::NeedsManualCorrection;
        // The page takes a finished message, so the text is translated here, under the context it
        // is filed in. A bare literal would leave English on the Chinese page.
        face.alignmentMessage = QCoreApplication::translate(
            "PCBWorkflowController",
            "Automatic alignment requires PCB objects on both sides. Please align manually.");
        page.showAlignmentStatus(face);
        shoot(&page, kind == 1 ? QStringLiteral("board_top_alignment")
                               : QStringLiteral("board_bottom_alignment"));
    }
}

// The 3D view's right-click menu with its layer submenu, as the page builds it.
TEST_P(EditScreens, ViewMenu)
{
    ProjectManager *manager = ProjectManager::instance();
    ProjectData &project = manager->projectData();
    project.designItems.clear();
    project.emCurMachiningAngle = 0;
    project.designItems[0] = std::make_unique<DesignItem>();
    const bool zh = GetParam() == QLatin1String("zh_CN");
    QList<Graphics *> layers;
    for (int id : {1, 2}) {
        auto *g = new Graphics;
        g->setId(id);
        g->setName(id == 1 ? (zh ? QStringLiteral("\u8f6e\u5ed3") : QStringLiteral("outline"))
                           : (zh ? QStringLiteral("\u5bfc\u5165/\u5b54") : QStringLiteral("imports/holes")));
        layers << g;
    }
    project.designItems[0]->setGraphicsList(layers);
    manager->setProjectOpen(true);
    {
        // The inner block ends the life of the menu, then of the area, before the project is
        // closed and the layers they were built from are cleared.
        CutterPathDesignArea area(1.0);
        std::unique_ptr<QMenu> menu(area.buildEditMenu());
        shoot(menu.get(), QStringLiteral("view_menu"));
        QMenu *layerMenu = menu->findChild<QMenu *>(QStringLiteral("menuMoveToLayer"));
        ASSERT_NE(layerMenu, nullptr);
        // One entry per layer made above, including the one whose name contains a slash.
        EXPECT_EQ(layerMenu->actions().size(), 2);
        shoot(layerMenu, QStringLiteral("view_menu_layers"));
    }
    manager->setProjectOpen(false);
    project.designItems.clear();
}

INSTANTIATE_TEST_SUITE_P(Languages, EditScreens,
                         ::testing::Values(QStringLiteral("en"), QStringLiteral("zh_CN")),
                         &fenrik::test::LanguageScreens::languageName);
