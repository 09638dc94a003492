// Depths read from the chosen faces of the 3D drilling and thread dialogs.
#include "OperationsTestSupport.h"

#include <operations/BasePathWgt.h>
#include <operations/internal/DepthReadout.h>
#include <operations/OperationCatalogue.h>
#include <operations/PathDialogFactory.h>

#include <project/PathType.h>

namespace opstest {
namespace {

TEST(DepthReadout, OneValueWhenTheFacesAgreeElseTheDash)
{
    // No values give an empty text, which is distinct from the dash for values that disagree.
    struct Case
    {
        std::vector<double> values;
        const char *text;
    };
    const Case cases[] = {
        {{}, ""},
        {{2.5, 2.5, 2.5}, "2.5"},
        {{2.5, 2.5, 3.0}, "-"},
        {{12.3456789}, "12.3457"},
        // Float noise of the same face is one depth.
        {{double(2.5f), 2.5 + 1e-7}, "2.5"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DepthReadout::readoutText(c.values), QString::fromLatin1(c.text)) << c.text;
}

class DepthReadoutDialogs : public ProjectFixture
{
protected:
    void TearDown() override
    {
        // The source is shared by the whole process. Left in place, it would feed this test's
        // boxes to dialogs opened by later tests.
        DepthReadout::faceBoxSource() = nullptr;
        ProjectFixture::TearDown();
    }
    // Opens the record's dialog with these face boxes, gives it a tool and calculates.
    Paths *calculateWith(int type, std::vector<DepthReadout::FaceBox> boxes)
    {
        Paths *record = addRecord(
            OperationCatalogue::createFromTemplate(manager->projectData(), type, {"solid"}, 1));
        // Negative start values that none of the face boxes here would produce, so a depth that
        // was left alone can be told from one that was read.
        record->depth().setStartDepth(-1.0);
        record->depth().setEndDepth(-4.0);
        // The boxes are captured by copy, since the source is kept after this function has
        // returned.
        DepthReadout::faceBoxSource() = [boxes](const Paths &) { return boxes; };
        dialog = createPathDialog(type, *ProjectManager::instance());
        // Stands in for the receiver of the calculated record; the signal returns a value, and 0
        // is given here.
        QObject::connect(dialog.get(), &BasePathWgt::sigApplyPath, [](Paths *) { return 0; });
        dialog->setPathInfo(record);
        // The thread dialog is given a tool of type 6, the drilling dialog one of type 5.
        pickTool(*dialog, makeTool("t", "Tool", type == PathType::kThread3D ? 6 : 5, 1));
        dialog->calculate();
        return record;
    }
    std::unique_ptr<BasePathWgt> dialog;
};

TEST_F(DepthReadoutDialogs, DrillingHolesOfTwoDepthsStoreTheNoCommonDepthMark)
{
    // The holes are 2.5 and 3.0 deep, so there is no common end depth. The start depth is not read
    // from the faces when drilling and stays at -1.
    Paths *record = calculateWith(PathType::kDrill3D, {{-2.5f, 0.0f}, {-3.0f, 0.0f}});
    EXPECT_EQ(record->depth().getEndDepth(), DepthReadout::kNoCommonDepth);
    EXPECT_EQ(record->depth().getStartDepth(), -1.0);
}

TEST_F(DepthReadoutDialogs, DrillingHolesOfOneDepthStoreThatDepth)
{
    Paths *record = calculateWith(PathType::kDrill3D, {{-2.5f, 0.0f}, {-2.5f, 0.0f}});
    // The face lies at -2.5 and the depth is stored as positive 2.5.
    EXPECT_DOUBLE_EQ(record->depth().getEndDepth(), 2.5);
}

TEST_F(DepthReadoutDialogs, ThreadReadsTopAndBottomOfTheFaces)
{
    // A box holds the bottom first and the top second: -8.0 becomes the end depth 8 and -1.5 the
    // start depth 1.5.
    Paths *record = calculateWith(PathType::kThread3D, {{-8.0f, -1.5f}});
    EXPECT_DOUBLE_EQ(record->depth().getStartDepth(), 1.5);
    EXPECT_DOUBLE_EQ(record->depth().getEndDepth(), 8.0);
}

TEST_F(DepthReadoutDialogs, NoFacesLeaveTheStoredDepths)
{
    // An empty list is no reading at all, so neither the mark nor a zero may overwrite the stored
    // -1 and -4.
    Paths *record = calculateWith(PathType::kThread3D, {});
    EXPECT_EQ(record->depth().getStartDepth(), -1.0);
    EXPECT_EQ(record->depth().getEndDepth(), -4.0);
}

TEST_F(DepthReadoutDialogs, AnEnteredDepthReplacesTheMark)
{
    // Built by hand instead of through calculateWith(), because the depth has to be entered after
    // the record is set and before the calculation.
    Paths *record = addRecord(
        OperationCatalogue::createFromTemplate(manager->projectData(), PathType::kDrill3D, {}, 0));
    DepthReadout::faceBoxSource() = [](const Paths &) {
        return std::vector<DepthReadout::FaceBox>{{-1.0f, 0.0f}, {-2.0f, 0.0f}};
    };
    dialog = createPathDialog(PathType::kDrill3D, *ProjectManager::instance());
    QObject::connect(dialog.get(), &BasePathWgt::sigApplyPath, [](Paths *) { return 0; });
    dialog->setPathInfo(record);
    pickTool(*dialog, makeTool("t", "Tool", 5, 1));
    // The faces, 1 and 2 deep, disagree and would give the mark. The typed value wins and is
    // stored as entered, with its sign.
    ASSERT_TRUE(enterSectionNumber(*dialog, "lineEditEndDepth", -6.0));
    dialog->calculate();
    EXPECT_EQ(record->depth().getEndDepth(), -6.0);
}

} // namespace
} // namespace opstest
