/*
 * Opens the tool library, the material library and the tool editor on a database holding the
 * bundled starter set, checks what they show and saves pictures. Each test runs in English and in
 * Simplified Chinese, with the Language parameter choosing the starter names, the translation
 * table and the picture suffix. The fixture finishes the database, catalogue and translator first;
 * each test then creates its own dialog, so the dialog's text is built with the translator already
 * in place.
 */
#include "LibraryTestDb.h"

#include <library/LibraryListsReload.h>
#include <library/StarterLibrary.h>
#include <libraryui/internal/CutterEditDlg.h>
#include <libraryui/CutterLibWgt.h>
#include <libraryui/MaterialLibDialog.h>

#include <project/LibraryLists.h>

#include <support/Gui.h>

#include <widgets/ExpandableListWidget.h>
#include <widgets/WidgetResources.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTranslator>
#include <QTreeWidget>

#include <ostream>

namespace fenrik::test {
namespace {

// The strings may be empty but not null, since the code reads the first character of table and
// suffix to see whether they are set.
struct Language
{
    const char *table; // empty for English
    const char *suffix;
    const char *names; // the starter's names
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// Language. Without it, a failure would print the parameter as raw bytes.
void PrintTo(const Language &language, std::ostream *out)
{
    *out << (*language.suffix ? language.suffix : "en");
}

// A fresh profile as start-up leaves it: the schema, the starter set and the catalogue.
class StarterLibraryViewTest : public LibraryDbTest, public ::testing::WithParamInterface<Language>
{
protected:
    void SetUp() override
    {
        registerWidgetResources();
        createSchema();
        // Names are fixed when the rows are written, while the translator affects only text looked
        // up through it. Both must therefore be set for the same language.
        ASSERT_TRUE(StarterLibrary::installBundled(connectionName(QStringLiteral("starter")),
                                                   QLatin1String(GetParam().names)));
        reloadLibraryLists(connectionName(QStringLiteral("lists")));
        if (*GetParam().table) {
            ASSERT_TRUE(m_translator.load(QString::fromLatin1(GetParam().table)));
            QCoreApplication::installTranslator(&m_translator);
        }
    }

    void TearDown() override
    {
        // In the English run nothing was installed, and the call simply returns false.
        QCoreApplication::removeTranslator(&m_translator);
        forgetDialogState();
        LibraryDbTest::TearDown();
    }

    // For example, "tool_editor_starter" becomes screenshots/tool_editor_starter_zh_CN.png in
    // Chinese and has no suffix in English, so the two runs do not overwrite each other.
    QString shot(const char *name) const
    {
        return QStringLiteral("screenshots/%1%2.png")
            .arg(QLatin1String(name), QLatin1String(GetParam().suffix));
    }

    QTranslator m_translator;
};

TEST_P(StarterLibraryViewTest, ToolLibraryShowsTheStarterTools)
{
    CutterLibWgt dialog;
    dialog.resize(1116, 627);
    auto *tree = dialog.findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    ASSERT_NE(tree, nullptr);
    QTreeWidgetItem *root = tree->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->childCount(), 8)
        << "flat, ball, bull-nose, V-bit, drill, engraving, corn and solder mask groups";
    auto *table = dialog.findChild<QTableWidget *>(QStringLiteral("tableWidget_tool"));
    ASSERT_NE(table, nullptr);
    // The expected count is read from the table, so adding starter tools does not break this
    // check, whereas the number of groups above is fixed.
    EXPECT_EQ(table->rowCount(), column("SELECT COUNT(*) FROM t_FenrikCutterList").value(0).toInt());
    // The diameter is a real number, so it is matched within 0.001 of 3.175 and not by equality.
    // If no tool matches, value(0) gives an empty string, which the assertion below catches.
    const QString first = column("SELECT cutterId FROM t_FenrikCutterList WHERE cutterCategoryId = 1 "
                                 "AND abs(cutterMaxDiameter - 3.175) < 0.001")
                              .value(0);
    ASSERT_FALSE(first.isEmpty());
    dialog.selectTool(first, QString());
    savePng(&dialog, shot("tool_library_starter"));
}

TEST_P(StarterLibraryViewTest, MaterialLibraryShowsTheStarterMaterials)
{
    MaterialLibDialog dialog;
    auto *list = dialog.findChild<ExpandableListWidget *>(QStringLiteral("listWidget"));
    ASSERT_NE(list, nullptr);
    // One row per category means that every group starts closed.
    EXPECT_EQ(list->count(), LibraryLists::instance().materialCategories.size());
    // It opens on the first category, where Add makes a material of the user's own.
    EXPECT_TRUE(dialog.findChild<QPushButton *>(QStringLiteral("btnBrdrAdd"))->isEnabled());
    savePng(&dialog, shot("material_library_starter_open"));
    // Open the first category and show its first material's stock.
    emit list->itemClicked(list->item(0));
    ASSERT_GT(list->count(), 1);
    // With the first category open, row 1 is its first material. As in a real click, the row is
    // made current before itemClicked is emitted.
    list->setCurrentRow(1);
    emit list->itemClicked(list->item(1));
    auto *stock = dialog.findChild<QListWidget *>(QStringLiteral("listWidget_MaterialSpec"));
    ASSERT_EQ(stock->count(), 1);
    stock->setCurrentRow(0);
    // Making the stock row current is enough to fill the form; no click is emitted for it.
    EXPECT_FALSE(dialog.findChild<QLineEdit *>(QStringLiteral("lineEdit_name"))->text().isEmpty());
    savePng(&dialog, shot("material_library_starter"));
}

TEST_P(StarterLibraryViewTest, ToolEditorOffersTheStarterMaterials)
{
    CutterEditDlg dialog;
    // The tool is built by hand, so this test does not depend on which tools the starter set
    // holds.
    Tool tool;
    tool.setToolName(QStringLiteral("Flat 6"));
    tool.setToolType(1);
    tool.setDiameter(6);
    dialog.setTool(&tool);
    dialog.findChild<QPushButton *>(QStringLiteral("pushButton_2"))->click();
    EXPECT_TRUE(dialog.findChild<QWidget *>(QStringLiteral("checkBoxEnable"))->isEnabled());
    savePng(&dialog, shot("tool_editor_starter"));
}

INSTANTIATE_TEST_SUITE_P(Languages, StarterLibraryViewTest,
                         ::testing::Values(Language{"", "", ""},
                                           Language{":/translations/FenrikStudio_zh_CN.qm", "_zh_CN",
                                                    "zh_CN"}),
                         [](const ::testing::TestParamInfo<Language> &param) {
                             // googletest needs a non-empty name of letters, digits or
                             // underscores, so the English suffix, being empty, could not serve as
                             // one.
                             return *param.param.table ? std::string("SimplifiedChinese")
                                                      : std::string("English");
                         });

} // namespace
} // namespace fenrik::test
