// Loading a scene file with a GL context current: what the meshes' materials cost.

#include "GlFixture.h"

#include <render/core/ShaderProgram.h>
#include <render/primitives/Material.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>
#include <render/scene/internal/SceneFileFormat.h>

#include <QFile>
#include <QTemporaryDir>

#include <set>
#include <string>

namespace {

// A scene file of `meshes` small matcap meshes below one coordinate node.
std::string manyMeshes(int meshes)
{
    scenefile::SceneFileData data;
    data.version = 3;
    scenefile::MeshRecord node;
    node.kind = scenefile::kKindAxisNode;
    node.name = "node";
    scenefile::MeshRecord mesh;
    mesh.name = "part";
    mesh.hasGeometry = true;
    mesh.geometry.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    mesh.material.typeName = "MatcapMaterial";
    for (int i = 0; i < meshes; ++i) {
        mesh.uuid = "part-" + std::to_string(i);
        node.children.push_back(mesh);
    }
    data.records.push_back(node);
    return scenefile::writeSceneFile(data);
}

void collectPrograms(Mesh *mesh, std::set<unsigned int> &programs, std::size_t &materials)
{
    if (mesh->material && mesh->kind != 8) {
        ++materials;
        if (mesh->material->programReady())
            programs.insert(mesh->material->shaderProgram->program);
    }
    for (Mesh *child : mesh->children)
        collectPrograms(child, programs, materials);
}

} // namespace

class SceneFileGl : public GlTest
{
protected:
    // The GL programs a load of `meshes` meshes compiled.
    std::size_t programsForLoad(Scene &scene, int meshes)
    {
        const QString path = dir.filePath(QStringLiteral("scene.bin"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const std::string bytes = manyMeshes(meshes);
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
        file.close();
        const std::size_t before = ShaderProgram::compiledPrograms();
        std::string error;
        EXPECT_TRUE(scene.loadSceneFile(path.toStdString(), &error)) << error;
        return ShaderProgram::compiledPrograms() - before;
    }

    QTemporaryDir dir;
};

// Each mesh of a scene file used to compile its material's and its box outline's shaders
// anew: a project of many meshes took minutes to open in a software GL driver.
TEST_F(SceneFileGl, MeshesOfOneMaterialShareTheirCompiledProgram)
{
    Scene few;
    const std::size_t forFew = programsForLoad(few, 4);
    Scene many;
    const std::size_t forMany = programsForLoad(many, 400);
    EXPECT_LE(forMany, forFew);

    std::set<unsigned int> programs;
    std::size_t materials = 0;
    for (const MeshRef &top : many.layers.at(many.currentLayer))
        collectPrograms(top.get(), programs, materials);
    EXPECT_EQ(materials, 400u);
    ASSERT_EQ(programs.size(), 1u);
    EXPECT_NE(*programs.begin(), 0u);
}
