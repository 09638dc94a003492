// The generate-contour previews: solid models previewed once per selected face or per thread,
// their face selection put back, and the projected contours of the selection.
#include "ControllerFixture.h"

#include <geometry/mesh/FaceRecord.h>
#include <preview/FeatureQueries.h>
#include <render/primitives/Geometry.h>
#include <render/scene/AxisNodeMesh.h>

#include <algorithm>

namespace controllertest {
namespace {

// Recognition that reports fixed thread features and current world triangles.
class ThreadFeatures : public preview::FeatureQueries
{
public:
    // Each inner list holds the face ids of one thread feature, and the outer order is the order
    // in which the features are reported.
    std::vector<std::vector<std::int32_t>> features;
    // The answer of updateMeshWorldTriangles. When false, grouping ignores the features and goes
    // back to one group per selected id.
    bool trianglesCurrent = true;

    std::vector<preview::FaceFeature> threadFeatureList(const std::vector<Mesh *> &models) override
    {
        std::vector<preview::FaceFeature> out;
        // Each feature is assigned to the first model, so the list passed in must not be empty.
        for (const auto &faces : features)
            out.push_back({models.front(), faces});
        return out;
    }
    bool updateMeshWorldTriangles(Mesh &) override { return trianglesCurrent; }
};

class ControllerContourPreviews : public ControllerTest
{
protected:
    void TearDown() override
    {
        // The controller shares ownership of the queries a test installed. They are dropped while
        // the fixture's controller is still there, before the base class takes its own things
        // down.
        controller->contourPreviews().contourFeatureQueries = nullptr;
        ControllerTest::TearDown();
    }

    // The face square each preview outlines (by its lowest x), in preview order.
    static std::vector<int> facesOutlined(const std::vector<Mesh *> &meshes)
    {
        std::vector<int> faces;
        for (const Mesh *m : meshes) {
            float lo = 1e30f;
            for (const glm::vec3 &v : m->geometry->position.values)
                lo = std::min(lo, v.x);
            // The squares start ten units apart along x and their ids count from 1, so a lowest x
            // of 20 gives 2 + 1 = face 3. Rounding absorbs small float errors. A mesh needs at
            // least one vertex, or lo stays at its huge start value.
            faces.push_back(static_cast<int>(std::lround(lo / 10.0f)) + 1);
        }
        return faces;
    }
};

TEST_F(ControllerContourPreviews, DistinctIdsKeepTheirOrderAndAddThePickedFace)
{
    struct Case
    {
        std::vector<int> selected;
        int picked;
        std::vector<std::int32_t> ids;
    };
    // Ids below 1 are no faces. In the second case 0 and -2 fall out, the repeated 4 is kept at
    // its first place, and the picked 2 is already listed, so the result is 4, 2. A picked face of
    // 0 adds nothing.
    const Case cases[] = {
        {{3, 3, 5}, 7, {3, 5, 7}},
        {{0, -2, 4, 2, 4}, 2, {4, 2}},
        {{}, 0, {}},
        {{}, 6, {6}},
    };
    Mesh model("model");
    for (const Case &c : cases) {
        model.selectedFaces = c.selected;
        model.pickedFace = c.picked;
        EXPECT_EQ(ContourPreviews::distinctSelectedFaceIds(&model), c.ids);
    }
    EXPECT_TRUE(ContourPreviews::distinctSelectedFaceIds(nullptr).empty());
}

TEST_F(ControllerContourPreviews, ThreadMarkedFacesGroupByThreadFeature)
{
    Mesh *solid = addFaceSquares();
    auto features = std::make_shared<ThreadFeatures>();
    features->features = {{4, 6}, {9}};
    controller->contourPreviews().contourFeatureQueries = features;
    solid->selectedFaces = {4, 2};
    solid->pickedFace = 0;
    using Groups = std::vector<std::vector<std::int32_t>>;
    // No face marked: one group per id.
    EXPECT_EQ(controller->contourPreviews().groupSelectedFacesByThread(solid), (Groups{{4}, {2}}));
    // Records are indexed from 0 and face ids from 1, so record 3 belongs to face 4, the first
    // selected one.
    solid->faceRecords[3].threadMark = true;
    solid->faceRecords[3].threadGroup = 1;
    // Once a selected face is marked, the groups come from the recognised features and not from
    // the selection: 6 and 9 appear unselected, while the selected 2, which is in no feature,
    // drops out.
    EXPECT_EQ(controller->contourPreviews().groupSelectedFacesByThread(solid),
              (Groups{{4, 6}, {9}}));
    // A mark without a group number is no thread.
    solid->faceRecords[3].threadGroup = 0;
    EXPECT_EQ(controller->contourPreviews().groupSelectedFacesByThread(solid), (Groups{{4}, {2}}));
    solid->faceRecords[3].threadGroup = 2;
    // A feature without faces gives no usable group, so the selection is split by id again, even
    // though the mark and its group number are valid.
    features->features = {{}};
    EXPECT_EQ(controller->contourPreviews().groupSelectedFacesByThread(solid), (Groups{{4}, {2}}));
    features->features = {{4, 6}};
    // Here the features would be usable, and it is the failed triangle update alone that brings
    // back one group per id.
    features->trianglesCurrent = false;
    EXPECT_EQ(controller->contourPreviews().groupSelectedFacesByThread(solid), (Groups{{4}, {2}}));
    EXPECT_TRUE(controller->contourPreviews().groupSelectedFacesByThread(nullptr).empty());
}

TEST_F(ControllerContourPreviews, EverySelectedFaceIsPreviewedAndTheSelectionComesBack)
{
    Mesh *solid = addFaceSquares();
    solid->selectedFaces = {3, 3, 5};
    solid->pickedFace = 7;
    using Preview = std::vector<Mesh *> (ContourPreviews::*)(Mesh *);
    // Both preview methods share one signature, so a member pointer runs the same checks on each.
    // The second round also starts from the selection the first one put back.
    for (Preview preview : {&ContourPreviews::previewThreadGroupOutlines,
                            &ContourPreviews::previewThreadGroupContours}) {
        const std::vector<Mesh *> meshes = (controller->contourPreviews().*preview)(solid);
        EXPECT_EQ(facesOutlined(meshes), (std::vector<int>{3, 5, 7}));
        for (const Mesh *m : meshes)
            EXPECT_EQ(m->parent, scene->currentAxisNode());
        // The repeated 3 has to survive: the selection is restored as it was, not rebuilt from the
        // distinct ids used for the previews.
        EXPECT_EQ(solid->selectedFaces, (std::vector<int>{3, 3, 5}));
        EXPECT_EQ(solid->pickedFace, 7);
    }
}

TEST_F(ControllerContourPreviews, ThreadsArePreviewedGroupByGroup)
{
    Mesh *solid = addFaceSquares();
    auto features = std::make_shared<ThreadFeatures>();
    features->features = {{4, 6}, {9}};
    controller->contourPreviews().contourFeatureQueries = features;
    solid->faceRecords[3].threadMark = true;
    solid->faceRecords[3].threadGroup = 1;
    // One thread-marked face is enough for the groups.
    solid->selectedFaces = {4};
    solid->pickedFace = 4;
    std::vector<int> faces =
        facesOutlined(controller->contourPreviews().previewThreadGroupContours(solid));
    // The order inside the first group is left open, so just its two entries are sorted. Face 9
    // belongs to the second group and must already stand last.
    std::sort(faces.begin(), faces.begin() + 2);
    EXPECT_EQ(faces, (std::vector<int>{4, 6, 9}));
    EXPECT_EQ(solid->selectedFaces, std::vector<int>{4});
    EXPECT_EQ(solid->pickedFace, 4);
    // One unmarked face: one preview of the model as it is.
    solid->faceRecords[3].threadMark = false;
    // The group number is still 1 here. Clearing the mark is enough to keep the features out of
    // it.
    EXPECT_EQ(facesOutlined(controller->contourPreviews().previewThreadGroupOutlines(solid)),
              std::vector<int>{4});
}

TEST_F(ControllerContourPreviews, NoSelectionPreviewsTheWholeModelOnce)
{
    Mesh *solid = addFaceSquares(); // no face picked (-1) nor listed
    const std::vector<Mesh *> outlines =
        controller->contourPreviews().previewThreadGroupOutlines(solid);
    ASSERT_EQ(outlines.size(), 1u);
    // The outline preview puts the whole model into one mesh, whereas the contour preview makes
    // one mesh per closed contour, here one for each of the nine separate squares.
    EXPECT_EQ(controller->contourPreviews().previewThreadGroupContours(solid).size(), 9u);
    EXPECT_TRUE(solid->selectedFaces.empty());
    EXPECT_TRUE(controller->contourPreviews().previewThreadGroupContours(nullptr).empty());
}

TEST_F(ControllerContourPreviews, SelectionGetsItsProjectedContours)
{
    Mesh *solid = addFaceSquares();
    scene->selectMesh(solid, true);
    const std::vector<Mesh *> contours =
        controller->contourPreviews().previewSelectionProjectedContour();
    // This preview takes its models from the scene's selection instead of an argument. The size
    // must hold before the first contour is read below.
    ASSERT_EQ(contours.size(), 9u);
    EXPECT_EQ(contours.front()->name, "project_contour0");
    EXPECT_EQ(contours.front()->parent, scene->currentAxisNode());
    EXPECT_FLOAT_EQ(contours.front()->geometry->position.values.front().z, 1.0f)
        << "the faces turned up";
}

} // namespace
} // namespace controllertest
