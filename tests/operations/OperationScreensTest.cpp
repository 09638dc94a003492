// Every operation dialog, the operations list and the add-operation dialog in English and in
// Simplified Chinese: no text is cut off and, in Chinese, no visible text is left English.
// With FENRIK_SCREENSHOT_DIR set the pictures are written there for a person to look at.
#include "OperationsTestSupport.h"

#include <operations/AddKnifeTypeDlg.h>
#include <operations/BasePathWgt.h>
#include <operations/ExportPathsWidget.h>
#include <operations/KnifePathControl.h>
#include <operations/internal/SetCoordinateDlg.h>
#include <operations/internal/ToolNumberAssignDialog.h>
#include <operations/internal/OperationsResources.h>
#include <operations/PathControlHeaderWgt.h>
#include <operations/PathDialogFactory.h>
#include <operations/PreviewWidget.h>
#include <operations/SimulationControls.h>
#include <simulation/dexel/DexelVisualizer.h>

#include <widgets/WidgetResources.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QToolButton>
#include <QTranslator>

namespace opstest {
namespace {

// Units, axis letters, numbers, codes and what the test itself typed read the same in both languages.
bool languageNeutral(const QString &text)
{
    // The anchors make the whole text match one alternative: "12.5" and "[T1]7" pass, while "12.5
    // mm" does not, since a number with its unit is no alternative of its own.
    static const QRegularExpression neutral(
        QStringLiteral("^(mm|mm/min|rpm|%|°|DPI|-?\\d+(\\.\\d+)?|#\\d+|\\[T\\d+\\]\\d+|T\\d+ +[A-Za-z]+|Cutter|[⧉…✕])$"));
    // One character from the Chinese block settles it, so a text that mixes Chinese with codes or
    // Latin words passes without reaching the pattern.
    for (const QChar c : text) {
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF)
            return true;
    }
    return neutral.match(text).hasMatch();
}

// Measures labels, buttons and combo box entries below root and returns one line for each finding;
// an empty list means none. It compares real widget widths, so the widget must have been shown and
// laid out first, as shoot() does. Other widgets, such as trees and line edits, are not looked at.
QStringList problems(QWidget *root, bool chinese)
{
    QStringList found;
    // isVisibleTo(root) skips what is explicitly hidden, such as a folded block, but still counts
    // what is merely scrolled out of sight. A text that needs exactly the width it has passes.
    const auto check = [&](QWidget *w, const QString &text, int need, int have) {
        if (!w->isVisibleTo(root) || text.isEmpty())
            return;
        if (need > have)
            found << QStringLiteral("cut off: %1 '%2' needs %3 has %4")
                         .arg(w->objectName(), text)
                         .arg(need)
                         .arg(have);
        // Not an else branch: a text that is both cut off and English is reported twice.
        if (chinese && !languageNeutral(text))
            found << QStringLiteral("English: %1 '%2'").arg(w->objectName(), text);
    };
    for (QLabel *label : root->findChildren<QLabel *>()) {
        // A wrapping label takes more lines instead of more width, so its need is 0 and only its
        // language is checked. The width is measured with the surrounding spaces, the report shows
        // the text without them.
        const int need = label->wordWrap() ? 0 : label->fontMetrics().horizontalAdvance(label->text());
        check(label, label->text().trimmed(), need, label->contentsRect().width());
    }
    for (QAbstractButton *button : root->findChildren<QAbstractButton *>()) {
        // Qt gives such names to the helper buttons it builds inside its own widgets; their texts
        // do not belong to the program.
        if (button->objectName().startsWith(QLatin1String("qt_")))
            continue;
        // The size hint includes the style's padding and icon, so it is a stricter measure than
        // the text's width alone.
        check(button, button->text(), button->sizeHint().width(), button->width());
    }
    for (QComboBox *combo : root->findChildren<QComboBox *>()) {
        // All entries are measured, not just the current one, because the user can pick any of
        // them. A box 120 pixels wide leaves 92 for the text, so an entry of 95 is reported.
        for (int i = 0; i < combo->count(); ++i) {
            // The arrow and the frame take about 28 pixels of the box.
            check(combo, combo->itemText(i), combo->fontMetrics().horizontalAdvance(combo->itemText(i)),
                  combo->width() - 28);
        }
    }
    return found;
}

// Runs each test once per language code. GetParam() decides whether the translation is installed,
// whether problems() looks for English, and how the picture files end.
class OperationScreens : public ProjectFixture, public ::testing::WithParamInterface<QString>
{
protected:
    void SetUp() override
    {
        // The base class comes first, as it provides the empty project and the answers to modal
        // boxes. The resources are registered before the style sheet and the translation are asked
        // for, the latter being loaded from a resource path.
        ProjectFixture::SetUp();
        registerWidgetResources();
        registerOperationsResources();
        qApp->setStyleSheet(programStyleSheet());
        // Installed before the test body builds any widget, so texts translated during
        // construction come out in Chinese. If loading fails, the assertion ends SetUp() and the
        // body is not run. English needs no translator, because the source texts are English.
        if (GetParam() == QLatin1String("zh_CN")) {
            ASSERT_TRUE(translator.load(QStringLiteral(":/translations/FenrikStudio_zh_CN.qm")));
            QCoreApplication::installTranslator(&translator);
        }
    }
    void TearDown() override
    {
        // Translator and style sheet belong to the whole application and would carry over into
        // later tests. In the English run nothing was installed, and removeTranslator() then just
        // returns false.
        QCoreApplication::removeTranslator(&translator);
        qApp->setStyleSheet(QString());
        ProjectFixture::TearDown();
    }
    // Shows the widget, takes its picture, stretches the scrolled bodies and only then checks the
    // texts. The widget stays shown afterwards, so a caller that wants another mode hides it
    // first.
    void shoot(QWidget &widget, const QString &name)
    {
        widget.show();
        // Handles the pending layout and polish events; before that the widths would not be the
        // final ones.
        QApplication::processEvents();
        const QString dir = qEnvironmentVariable("FENRIK_SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            // Taken before the bodies are stretched, so this picture shows what a user sees. The
            // name "operations_list" in English gives operations_list_en.png.
            widget.grab().save(dir + QStringLiteral("/%1_%2.png").arg(name, GetParam()));
        }
        // A scrolled body is checked at full height: what scrolling reveals counts too.
        for (QScrollArea *scroll : widget.findChildren<QScrollArea *>()) {
            // The width stays that of the viewport, so a text too wide for the visible column is
            // still found; only the height grows to what the content asks for.
            if (scroll->widget())
                scroll->widget()->resize(scroll->viewport()->width(),
                                         scroll->widget()->sizeHint().height());
        }
        QApplication::processEvents();
        // The whole scrolled body as well, to look at the rows below the fold.
        if (!dir.isEmpty()) {
            for (QScrollArea *scroll : widget.findChildren<QScrollArea *>()) {
                // A body that fits its viewport is already complete in the first picture and gets
                // no second one.
                if (scroll->widget() && scroll->widget()->height() > scroll->viewport()->height())
                    scroll->widget()->grab().save(
                        dir + QStringLiteral("/%1_body_%2.png").arg(name, GetParam()));
            }
        }
        const QStringList found = problems(&widget, GetParam() == QLatin1String("zh_CN"));
        // An expectation, not an assertion, so one faulty screen does not keep the later ones from
        // being checked. The name tells which screen the findings belong to.
        EXPECT_TRUE(found.isEmpty()) << name.toStdString() << ":\n"
                                     << found.join('\n').toStdString();
    }

    QTranslator translator;
};

TEST_P(OperationScreens, EveryDialogShowsAllItsTexts)
{
    for (int type : kDialogTypes) {
        SCOPED_TRACE(type);
        Paths *record = addRecord(Paths::createForType(type));
        // A bracketed tool number followed by the type code, such as "[T1]7", is a form
        // languageNeutral() accepts, so the name is not taken for English.
        record->setPathName(QStringLiteral("[T1]") + QString::number(type));
        std::unique_ptr<BasePathWgt> dialog = createPathDialog(type, *ProjectManager::instance());
        dialog->setPathInfo(record);
        // Type 15 and dialogs without a shared tool section stay without a tool. Types 9 and 12
        // get tool type 6, types 13 and 14 get 2, all others 1. "Cutter" is on the list of neutral
        // words.
        if (dialog->toolSection() && type != 15)
            pickTool(*dialog, makeTool("c", "Cutter", type == 9 || type == 12 ? 6
                                                                   : type == 13 || type == 14 ? 2 : 1, 1));
        dialog->setTitleText(QStringLiteral("123"));
        dialog->setWindowFlags(Qt::Widget);
        // With the width fixed, the dialog cannot grow to suit a long text, which then shows up as
        // cut off.
        dialog->setFixedWidth(356);
        dialog->resize(356, 900);
        // Type 7 gives "dialog_07_" and the class name; shoot() adds the language.
        shoot(*dialog, QStringLiteral("dialog_%1_%2").arg(type, 2, 10, QLatin1Char('0')).arg(dialog->metaObject()->className()));
        // The laser image's Adjust Image block opens on a click.
        if (auto *fold = dialog->findChild<QPushButton *>("pushButton_fold_adjust_image")) {
            // The first pass skipped the folded block's controls as hidden, so the dialog is
            // checked a second time with the block open.
            fold->click();
            shoot(*dialog, QStringLiteral("dialog_03_adjust_image"));
        }
    }
}

TEST_P(OperationScreens, ListAndAddDialogShowAllTheirTexts)
{
    KnifePathControl panel{*manager};
    panel.resize(364, 900);
    panel.sltAddCutterPath(0, {});
    panel.sltAddCutterPath(4, {});
    panel.sltAddCutterPath(8, {});
    // The names are replaced by neutral ones, so that the Chinese run does not report them.
    for (Paths *record : item()->getPathList())
        record->setPathName(QStringLiteral("[T1]") + QString::number(record->getType()));
    item()->getPathList().first()->addTool(new Tool(makeTool("c", "Cutter", 1, 1)));
    // Names and tool were set on the records directly, so the cards are built anew before the
    // picture.
    panel.rebuildPathCards();
    shoot(panel, QStringLiteral("operations_list"));

    AddKnifeTypeDlg add;
    add.resize(990, 700);
    shoot(add, QStringLiteral("add_operation"));
    // The close button is the sheet's cross alone: an icon of its own would show under it.
    EXPECT_TRUE(add.findChild<QPushButton *>(QStringLiteral("btnImgCloseWindow"))->icon().isNull());

    ExportPathsWidget exportDialog{*manager};
    QList<Paths *> records = item()->getPathList();
    // The first and the last of the records get different states, so one picture covers both.
    records.first()->setPathState(1);
    records.last()->setPathState(2);
    records.first()->addTool(new Tool(makeTool("e1", "End Mill 3.175", 1, 1)));
    records.first()->addTool(new Tool(makeTool("v1", "V-Bit 30", 2, 2)));
    // Surface 0 holds all the records and surface 1 an empty list, so a surface without paths is
    // built as well.
    exportDialog.setPathsBySurface({{0, records}, {1, {}}});
    exportDialog.rebuildPathTree(true);
    shoot(exportDialog, QStringLiteral("export_paths"));
    {
        // The lists run in parallel: the first entry of each describes e1, the second v1, the two
        // tools just added to the first record. The block ends this dialog's life before the
        // export dialog is used again.
        ToolNumberAssignDialog assign({"End Mill 3.175", "V-Bit 30"}, {"Flat End", "V-Bit"},
                                      {"1", "2"}, nullptr, {"e1", "v1"});
        shoot(assign, QStringLiteral("tool_number_assign"));
    }
    // Hidden before the mode changes, so that the next shoot() shows it anew in preview mode.
    exportDialog.hide();
    exportDialog.setPreviewMode(true);
    shoot(exportDialog, QStringLiteral("preview_paths"));

    SetCoordinateDlg origin(*manager, false);
    shoot(origin, QStringLiteral("set_origin"));
    origin.hide();
    origin.setFourAxisMode(true);
    shoot(origin, QStringLiteral("set_origin_four_axis"));

    PreviewWidget preview{*ProjectManager::instance()};
    preview.resize(360, 506);
    shoot(preview, QStringLiteral("preview_panel"));

    PathControlHeaderWgt header;
    // Hidden buttons would be skipped by problems(), so they are switched on to have them checked.
    header.setButtonsVisible(true);
    header.setTitle(QStringLiteral("[T1]7"));
    header.resize(282, 38);
    shoot(header, QStringLiteral("scheme_item_header"));
}

// A pocket program as the export writes it: two layers of rectangular rings of a 4 mm flat
// end mill in a 40 x 40 x 10 mm stock.
std::string pocketProgram()
{
    // The origin's x, y and z are half the stock's length, width and height: 20, 20 and 5 for 40,
    // 40 and 10.
    std::string program = R"(;@FNK|BEGIN
;@FNK|STOCK|id=cuboid|length=40|width=40|height=10|diameter=0
;@FNK|ORIGIN|id=0|type_name=topFrontLeft|x=-20|y=-20|z=5
;@FNK|UNIT|value=mm
;@FNK|TOOL|number=1|id=T1|name=4 mm|type=Flat End|handlediameter=4|sticklength=30|shoulderlength=20|flutelength=20|diameter=4|tipdiameter=0|cornerradius=0|angle=0|halfAngle=0
;@FNK|TOOLPATH|number=1|tool_number=1|name=Pocket
;@FNK|END
G90 G21
;@FNK|TOOLPATH_START|toolpath_number=1
T1 M6
G0 X8 Y8
S12000 M3
G0 Z5
)";
    for (float depth : {-1.5f, -3.0f}) {
        program += "G1 Z" + std::to_string(depth) + " F300\n";
        for (int ring = 0; ring < 4; ++ring) {
            // Ring 0 runs from 8 to 32 and ring 3 from 14 to 26. Each ring moves in by 2 mm, half
            // the cutter's diameter, so neighbouring cuts overlap. With a radius of 2 mm the
            // pocket's wall lies at 6 and 34, and a block from 16 to 24 stays in the middle.
            const int lo = 8 + 2 * ring, hi = 32 - 2 * ring;
            // The fifth point repeats the first and closes the ring. The next ring's first point
            // is then reached by a feed move at depth, from 8,8 to 10,10.
            for (const auto &[x, y] : {std::pair{lo, lo}, {hi, lo}, {hi, hi}, {lo, hi}, {lo, lo}})
                program += "G1 X" + std::to_string(x) + " Y" + std::to_string(y) + " F800\n";
        }
        // Lifts the tool clear and returns to the first corner, so the next layer plunges at X8 Y8
        // and not where the inner ring ended.
        program += "G0 Z5\nG0 X8 Y8\n";
    }
    return program + "M5\nM30\n";
}

// The preview panel once its milling simulation has cut a program to its end.
TEST_P(OperationScreens, ThePreviewPanelShowsTheFinishedSimulation)
{
    PreviewWidget preview{*ProjectManager::instance()};
    preview.resize(360, 900);
    SimulationControls &simulation = *preview.simulation();
    simulation.loadProgram(pocketProgram());
    simulation.visualizer().play();
    // Blocks this thread until the cutting is over, so poll() is called by hand before the panel's
    // state and picture are examined.
    simulation.visualizer().waitFinished();
    simulation.poll();
    ASSERT_TRUE(simulation.visualizer().isFinished()) << simulation.statusText().toStdString();
    const QLabel *picture = preview.findChild<QLabel *>(QStringLiteral("labelSimulationPicture"));
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(picture->pixmap(Qt::ReturnByValue).isNull());
    shoot(preview, QStringLiteral("preview_simulation"));
}

// Each TEST_P above runs once per value, and the value is what GetParam() returns.
INSTANTIATE_TEST_SUITE_P(Languages, OperationScreens,
                         ::testing::Values(QStringLiteral("en"), QStringLiteral("zh_CN")));

} // namespace
} // namespace opstest
