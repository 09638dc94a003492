// The object checks over uuid lists and the selection, and the removal of meshes by uuid.
#include "ControllerFixture.h"

#include <glm/gtc/matrix_transform.hpp>

namespace controllertest {
namespace {

class ControllerChecks : public ControllerTest
{
protected:
    // Each mesh is the same unit cube with its kind overwritten, so the checks can differ by kind
    // alone. The attach is tested with EXPECT because ASSERT cannot be used in a function that
    // returns a value.
    Mesh *add(int kind)
    {
        Mesh *mesh = scene->createCubeMesh(glm::vec3(0), 1, 1, 1);
        mesh->kind = kind;
        EXPECT_TRUE(scene->attachToAxisNode(mesh));
        return mesh;
    }
};

TEST_F(ControllerChecks, NamedMeshesByKind)
{
    const std::string outline = add(2)->id, model = add(1)->id, image = add(32)->id;
    const std::string faces = add(1024)->id, edges = add(2048)->id;
    const std::string missing = "no-such-mesh";
    // An unknown id is passed over when another mesh is found: image with missing still counts as
    // images. A list in which nothing is found passes no check at all.
    const struct
    {
        std::vector<std::string> uuids;
        // Solid faces count as a model next to an outline, but an added image spoils that pair.
        // Edges beside faces make solidFaces false, while noFlat stays true.
        bool noFlat, outlineAndModel, images, solidFaces, modelsOrOutlines, noModelOrImage;
    } cases[] = {
        {{missing}, false, false, false, false, false, false},
        {{image, missing}, false, false, true, false, false, false},
        {{outline, model}, false, true, false, false, true, false},
        {{outline, faces}, false, true, false, false, true, false},
        {{outline, model, image}, false, false, false, false, false, false},
        {{faces, edges}, true, false, false, false, true, false},
        {{faces}, true, false, false, true, true, false},
        {{outline}, false, false, false, false, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.uuids.size());
        EXPECT_EQ(controller->namedHaveNoFlatObjects(c.uuids), c.noFlat);
        EXPECT_EQ(controller->namedHaveOutlineAndModel(c.uuids), c.outlineAndModel);
        EXPECT_EQ(controller->namedAreImages(c.uuids), c.images);
        EXPECT_EQ(controller->namedAreSolidFaces(c.uuids), c.solidFaces);
        EXPECT_EQ(controller->namedAreModelsOrOutlines(c.uuids), c.modelsOrOutlines);
        EXPECT_EQ(controller->namedHaveNoModelOrImage(c.uuids), c.noModelOrImage);
    }
}

TEST_F(ControllerChecks, SelectionByKind)
{
    // With nothing selected each check must be false, not true for want of a counterexample.
    EXPECT_FALSE(controller->selectedAreModels());
    EXPECT_FALSE(controller->selectedAreImages());
    EXPECT_FALSE(controller->selectedAreSolidParts());
    EXPECT_FALSE(controller->selectionHasToolpath());
    EXPECT_FALSE(controller->hasSelection());
    scene->selectMeshes({add(1024), add(2048)}, true);
    // Faces and edges together pass here, although namedAreSolidFaces refuses the same mix.
    EXPECT_TRUE(controller->selectedAreSolidParts());
    EXPECT_FALSE(controller->selectedAreModels());
    // One mesh of another kind is enough to make selectedAreModels false.
    scene->selectMeshes({add(1), add(4)}, true);
    EXPECT_TRUE(controller->selectionHasToolpath());
    EXPECT_FALSE(controller->selectedAreModels());
}

TEST_F(ControllerChecks, RemovesListedMeshesExceptTheKeptOnes)
{
    Mesh *a = add(1);
    Mesh *b = add(1);
    // Copied so that the lookups after the removal do not go through a.
    const std::string ida = a->id, idb = b->id;
    scene->selectMeshes({a, b}, true);
    // The result tells whether anything was removed, so an empty list and a list kept in full both
    // give false.
    EXPECT_FALSE(controller->removeMeshesExcept({}, {}));
    EXPECT_FALSE(controller->removeMeshesExcept({ida, idb}, {ida, idb}));
    // The doubled id must do no harm: a goes once, and b stays because it is also in the kept
    // list.
    EXPECT_TRUE(controller->removeMeshesExcept({ida, ida, idb}, {idb}));
    EXPECT_EQ(scene->findMeshRecursive(ida), nullptr);
    EXPECT_EQ(scene->findMeshRecursive(idb), b);
    // The selection held both meshes and must lose the removed one, or it would keep a pointer to
    // it.
    EXPECT_EQ(scene->selection, std::vector<Mesh *>{b});
    // Names b as a preview by hand. Discarding must take it out of the scene and the selection and
    // empty the id list.
    controller->tracing().tracePreviewIds = {idb};
    controller->tracing().discardTracePreviews();
    EXPECT_EQ(scene->findMeshRecursive(idb), nullptr);
    EXPECT_TRUE(scene->selection.empty());
    EXPECT_TRUE(controller->tracing().tracePreviewIds.empty());
    // A second call finds an empty list and must simply return.
    controller->tracing().discardTracePreviews();
}

} // namespace
} // namespace controllertest
