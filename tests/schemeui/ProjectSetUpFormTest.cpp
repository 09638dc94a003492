/*
 * Drives the project set-up form and its folded summary labels through Qt widgets found by object
 * name, then compares the project data and the emitted signals with what a small made-up library
 * should give. The fixture swaps that library into the shared LibraryLists singleton and restores
 * the old lists afterwards, so tests must not keep library state beyond their own run. A form test
 * normally fills the project, calls loadProjectInfo to build the combos and complete missing
 * choices, attaches signal spies and then acts on the widgets. Spies attached after the load count
 * the signals of the user action alone. Sizes and shape are checked mainly through the arguments
 * of sigStockSizeChanged, because the form announces such a change and the stored stock may still
 * hold the old value.
 */
#include "SchemeTestSupport.h"

#include "../project/ProjectTestSupport.h"

#include <schemeui/internal/ProjectBasicInfoLabelsWgt.h>
#include <schemeui/ProjectBasicInfoWidget.h>

#include <project/LibraryLists.h>
#include <widgets/CustomFileDragWidget.h>
#include <widgets/UnitDoubleSpinBox.h>

#include <support/QtPrinters.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace schemeui_test;

namespace setup_test {

MachineInfo machine(const QString &id, const QString &gid)
{
    MachineInfo info;
    info.id = id;
    info.g_ID = gid;
    info.model = id;
    return info;
}

// The four dimensions are consecutive numbers, so a mixed-up field shows in a test: size 50 gives
// length 50, width 51, height 52 and diameter 53. The shape is a letter code; the tests see "R"
// arrive as StockBlock and "C" as StockRoundBar.
MaterialStockSize stockSize(const QString &id, const QString &material, const QString &shape,
                            double size)
{
    MaterialStockSize s;
    s.materialSpecId = id;
    s.materialObjId = material;
    s.materialName = id;
    s.shape = shape;
    s.length = size;
    s.width = size + 1;
    s.height = size + 2;
    s.diameter = size + 3;
    return s;
}

// A small library: two categories (wood, then aluminium as metal), their
// materials and size presets, and machine types.
class ProjectSetUpForm : public ::testing::Test
{
protected:
    // Members are initialised before this body runs, so the form already exists when the test
    // library is put in place. Its combos reflect these records once a test calls loadProjectInfo.
    ProjectSetUpForm()
    {
        LibraryLists &lists = LibraryLists::instance();
        // The braces fill Saved by position, so this order has to follow the order of its fields.
        // The copy must come before the assignments below, or the destructor would put the test
        // records back instead of the earlier lists.
        saved = {lists.machineTypes, lists.materialCategories, lists.materials,
                 lists.materialSpecs};
        MaterialInfo wood;
        wood.id = "cat-wood";
        wood.name = "Wood";
        MaterialInfo metal;
        metal.id = "cat-alu";
        metal.name = "Aluminium";
        metal.metalDuty = 1;
        lists.materialCategories = {wood, metal};
        MaterialObject oak;
        oak.materialId = "oak";
        oak.materialInfoId = "cat-wood";
        oak.materialSubcategoryName = "Oak";
        MaterialObject alu;
        alu.materialId = "6061";
        alu.materialInfoId = "cat-alu";
        alu.materialSubcategoryName = "6061";
        lists.materials = {oak, alu};
        // Two presets belong to oak and one to 6061, which lets the tests tell filtering by
        // material from filtering by shape. With oak chosen, a four-axis project gets both oak
        // presets and a three-axis one gets the block.
        lists.materialSpecs = {stockSize("oak-bar", "oak", "C", 30),
                               stockSize("oak-block", "oak", "R", 50),
                               stockSize("alu-bar", "6061", "C", 10)};
        // The "Q7" record sits at index 2 here, which is the emMachineType the first test expects.
        // The device test replaces this list to separate the record from that position.
        lists.machineTypes = {machine("m0", "S1"), machine("m1", "S2"), machine("m2", "Q7")};
        ProjectManager::instance()->setProjectOpen(true);
    }
    // Runs before the form and the project fixture are destroyed. The open and modified flags live
    // in the shared manager, so they are cleared here to keep them from reaching the next test.
    ~ProjectSetUpForm() override
    {
        LibraryLists &lists = LibraryLists::instance();
        lists.machineTypes = saved.machines;
        lists.materialCategories = saved.categories;
        lists.materials = saved.materials;
        lists.materialSpecs = saved.stockSizes;
        ProjectManager::instance()->setProjectOpen(false);
        ProjectManager::instance()->setProjectModified(false);
    }
    // Returns null when no child of that type has the name, so a renamed widget in the form makes
    // a test dereference null unless it checks first.
    template <class T> T *child(const char *name) { return form.findChild<T *>(name); }
    StockInfo &stock() { return fixture.project().stStockInfo; }

    struct Saved
    {
        QList<MachineInfo> machines;
        QList<MaterialInfo> categories;
        QList<MaterialObject> materials;
        QList<MaterialStockSize> stockSizes;
    } saved;
    // Declared before the form, so it is destroyed after it and the project outlives the widget
    // editing it.
    SchemeProjectFixture fixture;
    ProjectBasicInfoWidget form{*ProjectManager::instance()};
};

} // namespace setup_test

using namespace setup_test;

TEST_F(ProjectSetUpForm, LoadCompletesLibraryChoicesOnceAndPicksTheQ7)
{
    // Both spies are attached before the load on purpose, since the load's own signals are what is
    // counted here. Completing several choices must still give one modified signal and no size
    // signal.
    fixture.project().emSchemeType = Scheme2DCNC;
    QSignalSpy modified(&form, &ProjectBasicInfoWidget::sigProjectDataModified);
    QSignalSpy sizes(&form, &ProjectBasicInfoWidget::sigStockSizeChanged);
    form.loadProjectInfo();
    EXPECT_EQ(modified.count(), 1);
    EXPECT_EQ(sizes.count(), 0);
    EXPECT_EQ(stock().material.id, "cat-wood");
    EXPECT_EQ(stock().materialobj.materialId, "oak");
    // A three-axis project is offered the block presets only.
    EXPECT_EQ(stock().materialspec.materialSpecId, "oak-block");
    EXPECT_EQ(stock().StockShape, 1);
    EXPECT_DOUBLE_EQ(stock().length, 50.0);
    EXPECT_EQ(fixture.project().machine.id, "m2");
    EXPECT_EQ(fixture.project().emMachineType, 2);
    // Two rows are the "other" entry and oak-block. The oak bar is left out by its shape and the
    // aluminium bar by its material.
    EXPECT_EQ(child<QComboBox>("cmbMaterial_3")->count(), 2);
    EXPECT_TRUE(ProjectManager::instance()->isProjectModified());

    modified.clear();
    form.loadProjectInfo();
    EXPECT_EQ(modified.count(), 0) << "nothing left to complete";
}

// With a library whose Q7 is not third, the device row still names the record copied.
TEST_F(ProjectSetUpForm, DeviceRowsStayConsistentWithShortOrReorderedLibraries)
{
    LibraryLists::instance().machineTypes = {machine("q", "Q7"), machine("s", "S1")};
    form.loadProjectInfo();
    EXPECT_EQ(fixture.project().machine.id, "q");
    EXPECT_EQ(fixture.project().emMachineType, 0);
    auto *devices = child<QComboBox>("cmbMachine");
    // The combo has more rows than the two-record library. Picking a row without a record must
    // leave the project on "q" and bring the combo back to row 0, so that the display and the data
    // agree.
    devices->setCurrentIndex(2); // no library record for the third row
    EXPECT_EQ(fixture.project().machine.id, "q");
    EXPECT_EQ(fixture.project().emMachineType, 0);
    EXPECT_EQ(devices->currentIndex(), 0);
    devices->setCurrentIndex(1);
    EXPECT_EQ(fixture.project().machine.id, "s");
    EXPECT_EQ(fixture.project().emMachineType, 1);
}

TEST_F(ProjectSetUpForm, FourAxisKindsGetEveryPresetAndTheirRows)
{
    const struct
    {
        int kind;
        bool fourAxis;
        bool tailstock;
        bool align;
        int presets;
    } cases[] = {{Scheme4DRelief, true, true, false, 3},
                 {SchemeCustom4D, true, false, false, 3},
                 {Scheme3DRelief, false, false, true, 2},
                 {Scheme2DLaser, false, false, false, 2}};
    for (const auto &c : cases) {
        // A fresh project for each case keeps the preset and shape completed by the previous load
        // from influencing the next one.
        fixture.project() = ProjectData();
        fixture.project().emSchemeType = c.kind;
        fixture.project().b4DType = c.fourAxis;
        fixture.project().relief4DScheme.bEnableTailstock = false;
        form.loadProjectInfo();
        // isVisibleTo asks whether the widget would show if the form were shown. The form is never
        // shown here, so isVisible would be false for each row whatever the kind.
        EXPECT_EQ(child<QWidget>("widget_tailstock")->isVisibleTo(&form), c.tailstock) << c.kind;
        EXPECT_EQ(child<QWidget>("widget_align")->isVisibleTo(&form), c.align) << c.kind;
        EXPECT_EQ(child<QWidget>("cmbShape")->isVisibleTo(&form), c.fourAxis) << c.kind;
        // The count includes the "other" row: 3 is other, oak-bar and oak-block, while 2 is other
        // and oak-block.
        EXPECT_EQ(child<QComboBox>("cmbMaterial_3")->count(), c.presets) << c.kind;
        if (c.tailstock) {
            EXPECT_FALSE(child<QCheckBox>("chkSwitch_tailstock")->isChecked());
        }
    }
}

TEST_F(ProjectSetUpForm, PresetChoicesSetShapeAndSizesOrKeepThemForOther)
{
    fixture.project().emSchemeType = Scheme4DRelief;
    fixture.project().b4DType = true;
    form.loadProjectInfo();
    QSignalSpy sizes(&form, &ProjectBasicInfoWidget::sigStockSizeChanged);
    QSignalSpy modified(&form, &ProjectBasicInfoWidget::sigProjectDataModified);
    auto *presets = child<QComboBox>("cmbMaterial_3");
    // setCurrentIndex signals a change only when the row differs, so the single size signal also
    // relies on the load having left the combo on another row.
    presets->setCurrentIndex(presets->findData("oak-block"));
    ASSERT_EQ(sizes.count(), 1);
    // Argument 4 of the signal is the shape and argument 0 the length, here 50 from the oak-block
    // preset.
    EXPECT_EQ(sizes.at(0).at(4).value<StockShapeType>(), StockBlock);
    EXPECT_DOUBLE_EQ(sizes.at(0).at(0).toDouble(), 50.0);
    EXPECT_EQ(stock().materialspec.materialSpecId, "oak-block");
    const double length = stock().length;
    sizes.clear();
    modified.clear();
    // Row 0 is the "other" entry. It replaces the preset's id and name but keeps the dimensions,
    // so the project is modified while no size change is announced.
    presets->setCurrentIndex(0);
    EXPECT_EQ(stock().materialspec.materialSpecId, "other_id");
    EXPECT_EQ(stock().materialspec.materialName, "other");
    EXPECT_DOUBLE_EQ(stock().length, length);
    EXPECT_EQ(sizes.count(), 0);
    EXPECT_EQ(modified.count(), 1);
}

// A block preset chosen, then the shape switched to a round bar: the preset's name stayed
// the stock's material text though it no longer described it.
TEST_F(ProjectSetUpForm, SwitchingTheShapeAwayFromAPresetLeavesThePreset)
{
    fixture.project().emSchemeType = Scheme4DRelief;
    fixture.project().b4DType = true;
    form.loadProjectInfo();
    auto *presets = child<QComboBox>("cmbMaterial_3");
    presets->setCurrentIndex(presets->findData("oak-block"));
    ASSERT_EQ(stock().materialspec.materialSpecId, "oak-block");
    ASSERT_EQ(stock().StockShape, int(StockBlock));

    // Emitted by hand because QComboBox sends activated for user choices, not for setCurrentIndex.
    emit child<QComboBox>("cmbShape")->activated(int(StockRoundBar));
    EXPECT_EQ(stock().materialspec.materialSpecId, "other_id");
    EXPECT_EQ(stock().materialspec.materialName, "other");
    EXPECT_EQ(presets->currentData().toString(), "other_id");

    // A preset of the shape chosen stays.
    presets->setCurrentIndex(presets->findData("oak-bar"));
    ASSERT_EQ(stock().StockShape, int(StockRoundBar));
    // Put back to the block so that the activation below counts as a change of shape. Activating
    // the shape already stored is ignored and would prove nothing about keeping the preset.
    stock().StockShape = StockBlock;
    emit child<QComboBox>("cmbShape")->activated(int(StockRoundBar));
    EXPECT_EQ(stock().materialspec.materialSpecId, "oak-bar");
}

TEST_F(ProjectSetUpForm, MaterialCategoryIsTakenByIdNotByRow)
{
    form.loadProjectInfo();
    auto *categories = child<QComboBox>("cmbMaterial");
    // The library's list changes order after the combo was built.
    std::swap(LibraryLists::instance().materialCategories[0],
              LibraryLists::instance().materialCategories[1]);
    // The combo still has aluminium in row 1, while index 1 of the swapped library is now wood. A
    // lookup by row would therefore store cat-wood, and the id match gives cat-alu, its metalDuty
    // and its own material.
    categories->setCurrentIndex(categories->findData("cat-alu"));
    EXPECT_EQ(stock().material.id, "cat-alu");
    EXPECT_EQ(stock().material.metalDuty, 1);
    EXPECT_EQ(stock().materialobj.materialId, "6061");
}

TEST_F(ProjectSetUpForm, ColletsKeepCodesAndDiametersAndTheStandardOne)
{
    // Starts with code 3 alone, which pairs with 6.0 mm. The load must add code 1, the 3.175 mm
    // collet, in front of it and lock its box so that a click cannot remove it.
    fixture.project().vecClamDiameter = {3};
    form.loadProjectInfo();
    EXPECT_TRUE(fixture.project().vecClamDiameter.contains(1)) << "3.175 mm restored";
    EXPECT_TRUE(child<QCheckBox>("ck_3_175mm")->isChecked());
    EXPECT_FALSE(child<QCheckBox>("ck_3_175mm")->isEnabled());
    EXPECT_EQ(fixture.project().lstClamDiameter, (QList<double>{3.175, 6.0}));
    auto *four = child<QCheckBox>("ck_4mm");
    four->click();
    // Codes and diameters are parallel lists in the same order: 1, 3, 2 stand beside 3.175, 6.0,
    // 4.0. A newly checked collet goes to the end, and unchecking it must remove the entry from
    // both lists.
    EXPECT_EQ(fixture.project().vecClamDiameter, (QVector<int>{1, 3, 2}));
    EXPECT_EQ(fixture.project().lstClamDiameter, (QList<double>{3.175, 6.0, 4.0}));
    four->click();
    EXPECT_EQ(fixture.project().vecClamDiameter, (QVector<int>{1, 3}));
    EXPECT_EQ(fixture.project().lstClamDiameter, (QList<double>{3.175, 6.0}));
}

TEST_F(ProjectSetUpForm, ShapeSwapAndSizeEdits)
{
    fixture.project().b4DType = true;
    fixture.project().emSchemeType = Scheme4DRelief;
    // Marks the stock as having no preset before the load, so the sizes set below survive it
    // instead of being replaced by those of a library preset.
    stock().materialspec.materialSpecId = "other_id";
    stock().StockShape = 1;
    stock().length = 80;
    stock().width = 60;
    stock().height = 12;
    stock().diameter = 25;
    form.loadProjectInfo();
    QSignalSpy sizes(&form, &ProjectBasicInfoWidget::sigStockSizeChanged);
    child<QPushButton>("btnImgSwap")->click();
    ASSERT_EQ(sizes.count(), 1);
    // Length 80 and width 60 change places, so arguments 0 and 1 arrive as 60 and 80.
    EXPECT_DOUBLE_EQ(sizes.at(0).at(0).toDouble(), 60.0);
    EXPECT_DOUBLE_EQ(sizes.at(0).at(1).toDouble(), 80.0);

    sizes.clear();
    auto *height = child<UnitDoubleSpinBox>("dspbHeight");
    height->setValue(12.0);
    // setValue does not emit editingFinished, so the end of the edit is signalled by hand.
    // Finishing with the loaded 12 must stay silent, and 13 must be announced once.
    emit height->editingFinished();
    EXPECT_EQ(sizes.count(), 0);
    height->setValue(13.0);
    emit height->editingFinished();
    EXPECT_EQ(sizes.count(), 1);

    sizes.clear();
    auto *shape = child<QComboBox>("cmbShape");
    emit shape->activated(0);
    ASSERT_EQ(sizes.count(), 1);
    // Argument 3 is the diameter. The expected 13 is the height just edited, not the diameter of
    // 25 that was loaded.
    EXPECT_DOUBLE_EQ(sizes.at(0).at(3).toDouble(), 13.0) << "the height becomes the diameter";
    EXPECT_EQ(sizes.at(0).at(4).value<StockShapeType>(), StockRoundBar);
    // The stored shape is still the block until the work area stores the new one.
    sizes.clear();
    emit shape->activated(1);
    EXPECT_EQ(sizes.count(), 0);
    // Stands in for the work area storing the round bar. From then on, activating the block
    // differs from the stored shape and is announced again.
    stock().StockShape = 0;
    emit shape->activated(1);
    EXPECT_EQ(sizes.count(), 1);
}

TEST_F(ProjectSetUpForm, AFormEditsTheProjectItWasGiven)
{
    // Declared before ownForm, so this manager is still alive when the form that refers to it is
    // destroyed.
    fenrik::test::FreshProjectManager own;
    own.setProjectOpen(true);
    own.projectData().emSchemeType = Scheme4DRelief;
    own.projectData().b4DType = true;
    fixture.project().relief4DScheme.bEnableTailstock = false;
    ProjectManager::instance()->setProjectModified(false);
    ProjectBasicInfoWidget ownForm(own);
    ownForm.loadProjectInfo();
    // Loading can itself mark the project as modified by completing choices, so the flag is
    // cleared to make the later check depend on the checkbox alone.
    own.setProjectModified(false);
    auto *tailstock = ownForm.findChild<QCheckBox *>("chkSwitch_tailstock");
    ASSERT_TRUE(tailstock);
    // Using the opposite of the stored value makes this a real toggle whatever the default is;
    // setting the same state would emit nothing.
    tailstock->setChecked(!own.projectData().relief4DScheme.bEnableTailstock);
    EXPECT_EQ(own.projectData().relief4DScheme.bEnableTailstock, tailstock->isChecked());
    EXPECT_TRUE(own.isProjectModified());
    EXPECT_FALSE(fixture.project().relief4DScheme.bEnableTailstock);
    EXPECT_FALSE(ProjectManager::instance()->isProjectModified());
}

TEST_F(ProjectSetUpForm, AlignApplyAndFoldedSummaries)
{
    form.loadProjectInfo();
    QSignalSpy anchor(&form, &ProjectBasicInfoWidget::sigSetAnchorMode);
    QSignalSpy align(&form, &ProjectBasicInfoWidget::sig3DReliefSchemeAlign);
    QSignalSpy autoscale(&form, &ProjectBasicInfoWidget::sigAutoscale);
    child<QRadioButton>("autoscaleButton")->click();
    child<QPushButton>("btnAlign")->click();
    // Counted over both clicks together: the anchor mode is sent twice, the second time as 0, and
    // with autoscale selected the apply button leads to one autoscale and no align.
    EXPECT_EQ(anchor.count(), 2);
    EXPECT_EQ(anchor.at(1).at(0).toInt(), 0);
    EXPECT_EQ(autoscale.count(), 1);
    EXPECT_EQ(align.count(), 0);

    for (QCheckBox *box : form.findChildren<QCheckBox *>()) {
        // The "ck_" prefix selects the collet boxes and passes over names such as
        // chkSwitch_tailstock. Boxes already checked are skipped because a click would turn them
        // off.
        if (box->objectName().startsWith("ck_") && !box->isChecked())
            box->click();
    }
    // Folding the section is what writes its summary, so the collets have to be checked before
    // this click. The expected text lists diameters in rising order, with a separator after the
    // last one too.
    child<QPushButton>("btnDeviceUpFold")->click();
    EXPECT_EQ(
        child<QLabel>("label_deviceInfo")->text(),
        "Device Model : FENRIK Q7\nSpindle Collet Diameter : \n\t3mm; 3.175mm; 4mm; 6mm; 6.35mm; ");
    child<QPushButton>("btnBlankUpFold")->click();
    // The sizes are those of the oak-block preset picked by the load: 50, 51 and 52. A block's
    // line leaves out the diameter.
    EXPECT_EQ(child<QLabel>("label_stockInfo")->text(),
              "Material: Wood | Oak | oak-block\nShape: Square\nSize: X:50mm,  Y:51mm,  Z:52mm");
}

// The file area's "Open File" header asks for files of the project's kind and hands the chosen
// ones on as a drop of them does.
TEST_F(ProjectSetUpForm, OpenFileAsksForTheKindsFilesAndImportsThemAsADrop)
{
    CustomFileDragWidget *area = form.fileDropArea();
    ASSERT_NE(area, nullptr);
    area->setFileType(2);
    QString askedFilter;
    QString askedFolder;
    int asked = 0;
    // Replaces the file dialog, which would otherwise wait for a user. The lambda holds references
    // to locals of this test, which is fine as long as it is called during the click below.
    area->chooseFiles = [&](QWidget *, const QString &, const QString &folder,
                            const QString &filter) {
        ++asked;
        askedFolder = folder;
        askedFilter = filter;
        return QStringList{QStringLiteral("/parts/bracket.stl"), QStringLiteral("/parts/logo.png")};
    };
    QSignalSpy taken(&form, &ProjectBasicInfoWidget::sigFilterStrings);
    auto *open = child<QPushButton>("btnFileList");
    ASSERT_NE(open, nullptr);
    open->click();

    EXPECT_EQ(asked, 1);
    EXPECT_EQ(askedFilter, CustomFileDragWidget::dialogFilter(2));
    EXPECT_FALSE(askedFolder.isEmpty()) << "an empty start is the working folder";
    ASSERT_EQ(taken.count(), 1);
    // The chooser returned two paths and one is handed on. The image is dropped because the area
    // was set to file type 2, so the choice is filtered again after the dialog.
    EXPECT_EQ(taken.at(0).at(0).toStringList(), QStringList{QStringLiteral("/parts/bracket.stl")});
    EXPECT_TRUE(open->isChecked()) << "the header of the open file area stays down";
}

TEST(ProjectSummaryLabels, SizeLineShapeAndHiddenRows)
{
    ProjectBasicInfoLabelsWgt labels;
    labels.setLabels("Q7", "3.175mm", "Wood", "Oak", "other", "(X)100mm;(Y)50mm;(Z)10mm", false,
                     "");
    EXPECT_EQ(labels.findChild<QLabel *>("lblSize")->text(), "(X)100mm;(Y)50mm;(Z)10mm");
    // The flag decides whether the shape is appended to the size text. With false the line above
    // stays as passed in, and with true it ends in ", Square".
    labels.setLabels("Q7", "3.175mm", "Wood", "Oak", "other", "(X)100mm;(D)20mm", true, "Square");
    EXPECT_EQ(labels.findChild<QLabel *>("lblSize")->text(), "(X)100mm;(D)20mm, Square");
    // The shape has its place in the size line, so its separate row must stay hidden even after a
    // call that passes a shape.
    for (const char *hidden : {"lblStockShapeView", "lblStockShape", "lblDeviceModelView",
                               "lblSpinDiameter", "lblStockMaterial3"})
        EXPECT_FALSE(labels.findChild<QWidget *>(hidden)->isVisibleTo(&labels)) << hidden;
    // The title has its picture: a sheet image the program holds, not an empty gap.
    const QString sheet = labels.findChild<QLabel *>("lblbtnProInfoImg")->styleSheet();
    // Captures the path inside url(...) up to the closing bracket and requires a leading colon,
    // the mark of a Qt resource. QFile::exists accepts such paths, so a picture absent from the
    // resources fails the test.
    const QRegularExpression url(QStringLiteral("image:\\s*url\\((:[^)]+)\\)"));
    const QRegularExpressionMatch picture = url.match(sheet);
    ASSERT_TRUE(picture.hasMatch()) << sheet.toStdString();
    EXPECT_TRUE(QFile::exists(picture.captured(1))) << picture.captured(1).toStdString();
    QSignalSpy back(&labels, &ProjectBasicInfoLabelsWgt::sigProjectBasicInfoLabelsWgtBack);
    labels.findChild<QPushButton *>("btnImgProInfoLabelsSetUp")->click();
    EXPECT_EQ(back.count(), 1);
}
