// The scheme contour preview in the scene: rings named in the record, shown and selected on
// the next passes of the event loop unless a take-down came first.
#include "ControllerFixture.h"

#include <preview/SchemeContourPreview.h>
#include <workarea/CutterPathDesignArea.h>
#include <workarea/DesignAreaController.h>
#include <workarea/SchemeContourPreviewScene.h>

#include <project/operation/Contour3DPath.h>
#include <render/primitives/Mesh.h>
#include <render/primitives/SchemeContourLineMaterial.h>

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using controllertest::ControllerTest;

class ContourPreviewScene : public ControllerTest
{
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        area = std::make_unique<CutterPathDesignArea>(1.0);
        area->showWarning = [](const QString &, const QString &) {};
    }
    void TearDown() override
    {
        area.reset();
        ControllerTest::TearDown();
    }
    static void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    std::vector<std::string> selectedIds() const
    {
        std::vector<std::string> ids;
        for (const Mesh *mesh : DesignAreaController::instance()->selectedMeshes())
            ids.push_back(mesh->id);
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    std::unique_ptr<CutterPathDesignArea> area;
};

TEST_F(ContourPreviewScene, RingsAreNamedInTheRecordAndSelectedOnALaterPass)
{
    Mesh *solid = addFaceSquares();
    Contour3DPath record;
    record.setChooseType(0);
    record.setModelMeshIds({solid->id});
    area->sltGenerateContour(&record);
    std::vector<std::string> rings = record.getContourMeshIds();
    ASSERT_FALSE(rings.empty());
    EXPECT_EQ(record.getSelectedMeshes(), rings);
    EXPECT_EQ(record.getSelectObjCount(), int(rings.size()));
    settle();
    std::sort(rings.begin(), rings.end());
    EXPECT_EQ(selectedIds(), rings);
}

TEST_F(ContourPreviewScene, RingsWearTheContourLineAndAreReplacedWhenMadeAgain)
{
    Mesh *solid = addFaceSquares();
    Contour3DPath record;
    record.setChooseType(0);
    record.setModelMeshIds({solid->id});
    area->sltGenerateContour(&record);
    const std::vector<std::string> first = record.getContourMeshIds();
    ASSERT_FALSE(first.empty());
    for (Mesh *ring : SchemeContourPreview::findMeshesByUuid(first))
        EXPECT_TRUE(dynamic_cast<SchemeContourLineMaterial *>(ring->material));
    // The rings made before leave the scene instead of piling up behind the new ones.
    area->sltGenerateContour(&record);
    EXPECT_TRUE(SchemeContourPreview::findMeshesByUuid(first).empty());
    EXPECT_EQ(SchemeContourPreview::findMeshesByUuid(record.getContourMeshIds()).size(),
              record.getContourMeshIds().size());
}

TEST_F(ContourPreviewScene, ATakeDownBeforeTheNextPassDropsThePendingSelection)
{
    Mesh *solid = addFaceSquares();
    Contour3DPath record;
    record.setChooseType(0);
    record.setModelMeshIds({solid->id});
    area->sltGenerateContour(&record);
    ASSERT_FALSE(record.getContourMeshIds().empty());
    const std::int64_t before = SchemeContourPreview::generation();
    area->clearSchemeContourPreviews();
    EXPECT_EQ(SchemeContourPreview::generation(), before + 1);
    EXPECT_FALSE(area->isChoosingObj());
    settle();
    EXPECT_TRUE(selectedIds().empty());
}

TEST_F(ContourPreviewScene, WithoutPagesOnlyTheGenerationMovesOn)
{
    std::vector<std::string> saved = {"kept"};
    bool choosing = true;
    bool second = true;
    const std::int64_t before = SchemeContourPreview::generation();
    SchemeContourPreview::clearSchemeContourPreviews(nullptr, DesignAreaController::instance(),
                                                     saved, choosing, second);
    EXPECT_EQ(SchemeContourPreview::generation(), before + 1);
    EXPECT_EQ(saved, (std::vector<std::string>{"kept"}));
    EXPECT_TRUE(choosing);
    EXPECT_TRUE(second);
}

TEST_F(ContourPreviewScene, NoChosenMeshLeavesTheRecordAlone)
{
    Contour3DPath record;
    record.setContourMeshIds({"before"});
    std::vector<std::string> uuids;
    EXPECT_FALSE(SchemeContourPreview::generateContourPreview(
        &record, DesignAreaController::instance(), {}, uuids));
    EXPECT_EQ(record.getContourMeshIds(), (std::vector<std::string>{"before"}));
    EXPECT_FALSE(SchemeContourPreview::generateContourPreview(nullptr, nullptr, {}, uuids));
}

} // namespace
