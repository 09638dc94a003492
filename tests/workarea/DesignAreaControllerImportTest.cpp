// What an imported file becomes in the project: its kind by suffix, entry names that stay
// unique, ids from the project's counter and the palette's colours.
#include "ControllerFixture.h"

#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <project/ProjectData.h>
#include <render/primitives/Material.h>
#include <render/scene/commands/CommandStack.h>
#include <render/view/ModelLoader.h>

#include <QColor>
#include <QStringList>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>

namespace controllertest {
namespace {

using Kind = DesignAreaController::ImportKind;

TEST(ImportKind, ComesFromTheSuffixInAnyCase)
{
    const struct
    {
        const char *path;
        Kind kind;
    } cases[] = {
        {"/m/Part.STL", Kind::Model}, {"a.step", Kind::Model},      {"a.stp", Kind::Model},
        {"b.obj", Kind::Model},       {"c.dxf", Kind::Vector},      {"c.SVG", Kind::Vector},
        {"d.jpeg", Kind::Image},      {"d.bmp", Kind::Image},       {"e.gtl", Kind::Pcb},
        {"e.drl", Kind::Pcb},         {"part.stl.bak", Kind::None}, {"noext", Kind::None}};
    // The last suffix decides: a name ending in .stl.bak is no model, and one without a suffix has
    // no kind at all.
    for (const auto &c : cases)
        EXPECT_EQ(DesignAreaController::importKindOf(QString::fromLatin1(c.path)), c.kind)
            << c.path;
}

class ControllerImport : public ControllerTest
{
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        ProjectData &project = manager->projectData();
        // Importing enters nothing without a design item for the current angle, so each test
        // starts with one.
        project.designItems[project.emCurMachiningAngle] = std::make_unique<DesignItem>();
        item = manager->currentDesignItem();
        // Placement on import is left out here.
        project.stModelAutoProcess.bAutoRotate = false;
        project.stModelAutoProcess.bAutoAlign = false;
        project.stModelAutoProcess.bAutoScale = false;
    }
    // Makes a mesh as a loader would hand it over: a cube given the file's label and kind, with
    // its type name emptied, and attached to the axis node so that the scene can find it by id.
    Mesh *loaded(const std::string &name, int kind = 1)
    {
        Mesh *mesh = scene->createCubeMesh(glm::vec3(0), 2, 2, 2);
        mesh->name = name;
        mesh->typeName.clear();
        mesh->kind = kind;
        // ASSERT would not compile here, because it returns without a value and this method
        // returns a mesh.
        EXPECT_TRUE(scene->attachToAxisNode(mesh));
        return mesh;
    }
    // Points into the project's design items and is valid only as long as that entry exists.
    DesignItem *item = nullptr;
};

TEST_F(ControllerImport, RepeatedModelsAreNumberedAndNamesAreNoFormat)
{
    // The same path is imported three times: the first entry takes the bare file name, and the
    // later ones get the next free number.
    for (const char *expected : {"part.stl", "part.stl(1)", "part.stl(2)"}) {
        Mesh *mesh = loaded("/models/part.stl");
        controller->enterImportedFile(QStringLiteral("/models/part.stl"), {mesh});
        const Graphics &entry = *manager->projectData().lst3DModels.back();
        EXPECT_EQ(entry.getName(), QString::fromLatin1(expected));
        // Models are entered as type 3. The pictures, drawings and boards further down get 0, 1
        // and 2.
        EXPECT_EQ(entry.getType(), 3);
        EXPECT_EQ(entry.getColor(), QColor(0xFB, 0xFD, 0xFD));
        EXPECT_EQ(entry.getListMeshesUuids(), std::vector<std::string>{mesh->id});
    }
    // The counter started at 0 and went up by one for each entry.
    EXPECT_EQ(manager->projectData().nGraphihcessMaxNum, 3);
    // A name that holds an argument marker is no format.
    for (int i = 0; i < 2; ++i)
        controller->enterImportedFile(QStringLiteral("/m/%1%2.stl"), {loaded("x")});
    // Filling the number in with QString::arg on the file name would replace its %1, so the name
    // must come through unchanged with the number behind it.
    EXPECT_EQ(manager->projectData().lst3DModels.back()->getName(), QStringLiteral("%1%2.stl(1)"));
    // Pictures are compared with the design item's entries only.
    controller->enterImportedFile(QStringLiteral("/models/part.stl"), {});
    // With the flag set, the project's model list is not consulted, so the bare name is still free
    // there although several models hold it. The path is cut at backslashes too.
    EXPECT_EQ(controller->uniqueGraphicsName(QStringLiteral("C:\\d\\part.stl"), true),
              QStringLiteral("part.stl"));
}

TEST_F(ControllerImport, PicturesAndDrawingsTakeThePaletteByTheirIds)
{
    // Fixes the ids the two pictures will get, 13 and 14, and with them the palette colours
    // expected below.
    manager->projectData().nGraphihcessMaxNum = 13;
    controller->enterImportedFile(QStringLiteral("/p/photo.png"), {loaded("pic", 32)});
    controller->enterImportedFile(QStringLiteral("/p/photo.png"), {loaded("pic", 32)});
    const QList<Graphics *> list = item->getGraphicsList();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0]->getId(), 13);
    EXPECT_EQ(list[0]->getColor(), QColor(0xFF, 0xB5, 0x00));
    EXPECT_EQ(list[0]->getType(), 0);
    EXPECT_EQ(list[1]->getId(), 14);
    EXPECT_EQ(list[1]->getColor(), QColor(0x80, 0x38, 0xFA));
    EXPECT_EQ(list[1]->getName(), QStringLiteral("photo.png(1)"));
    // Two layers of one drawing with one label get names of their own; a board's don't.
    controller->enterImportedFile(QStringLiteral("/p/x.dxf"), {loaded("L", 2), loaded("L", 2)});
    controller->enterImportedFile(QStringLiteral("/p/b.gtl"), {loaded("T", 2), loaded("T", 2)});
    // Fetched again, since the list read above was taken before the drawing and the board were
    // entered.
    const QList<Graphics *> all = item->getGraphicsList();
    ASSERT_EQ(all.size(), 6);
    EXPECT_EQ(all[2]->getName(), QStringLiteral("x.dxf--L"));
    // Within a drawing, a layer whose label is already used is numbered like a repeated file. The
    // board's two layers below keep one name.
    EXPECT_EQ(all[3]->getName(), QStringLiteral("x.dxf--L(1)"));
    EXPECT_EQ(all[3]->getType(), 1);
    EXPECT_EQ(all[4]->getName(), QStringLiteral("b.gtl--T"));
    EXPECT_EQ(all[5]->getName(), QStringLiteral("b.gtl--T"));
    EXPECT_EQ(all[5]->getType(), 2);
    // Two pictures and two layers each from the drawing and the board make six entries: 13 + 6 =
    // 19.
    EXPECT_EQ(manager->projectData().nGraphihcessMaxNum, 19);
}

// A drawing's layers keep their entries' colours through a save and reopen, and a pick released
// gives each its colour back rather than the loader's white.
TEST_F(ControllerImport, ADrawingsLayersKeepTheirColoursWhenReopened)
{
    QTemporaryDir folder;
    const QString drawing = folder.filePath(QStringLiteral("plate.dxf"));
    {
        // The file lives in a scope of its own, so it is flushed and closed before the loader
        // opens it.
        QFile file(drawing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A minimal DXF with one entity on each of two layers: a closed rectangle of 40 by 30 on
        // "outline" and a circle of radius 5 about (20, 15) on "holes".
        file.write("0\nSECTION\n2\nENTITIES\n"
                   "0\nLWPOLYLINE\n8\noutline\n90\n4\n70\n1\n"
                   "10\n0\n20\n0\n10\n40\n20\n0\n10\n40\n20\n30\n10\n0\n20\n30\n"
                   "0\nCIRCLE\n8\nholes\n10\n20\n20\n15\n30\n0\n40\n5\n"
                   "0\nENDSEC\n0\nEOF\n");
    }
    ModelLoader loader;
    const std::vector<Mesh *> layers = loader.load(drawing.toStdWString(), 0, false);
    ASSERT_EQ(layers.size(), 2u) << loader.lastError.toStdString();
    for (Mesh *layer : layers)
        ASSERT_NE(scene->attachToAxisNode(layer), nullptr);
    controller->enterImportedFile(drawing, layers);
    // Collects two texts in one walk: the colour each mesh is drawn in and the colour of the entry
    // it belongs to. As both get a line for the same meshes in the same order, equal texts mean
    // that each mesh wears its entry's colour.
    const auto colours = [this] {
        QStringList drawn, entries;
        for (const Graphics *entry : item->getGraphicsList())
            for (const std::string &id : entry->getListMeshesUuids())
                if (Mesh *root = scene->findMeshRecursive(id))
                    root->traverse([&](Mesh *mesh) {
                        if (!mesh->geometry || !mesh->material)
                            return;
                        // Material colours run from 0 to 1 and are scaled to the 0 to 255 of
                        // QColor, then rounded so that float errors do not matter.
                        const glm::vec3 c = mesh->material->color * 255.0f;
                        drawn << QStringLiteral("%1: %2 %3 %4")
                                     .arg(entry->getName())
                                     .arg(std::lround(c.x))
                                     .arg(std::lround(c.y))
                                     .arg(std::lround(c.z));
                        const QColor e = entry->getColor();
                        entries << QStringLiteral("%1: %2 %3 %4")
                                       .arg(entry->getName())
                                       .arg(e.red())
                                       .arg(e.green())
                                       .arg(e.blue());
                    });
        return std::make_pair(drawn.join('\n').toStdString(), entries.join('\n').toStdString());
    };
    const auto [drawn, expected] = colours();
    ASSERT_EQ(item->getGraphicsList().size(), 2);
    // The two layers need different colours, otherwise one painted with the other's colour would
    // pass unnoticed.
    ASSERT_NE(item->getGraphicsList()[0]->getColor(), item->getGraphicsList()[1]->getColor());
    EXPECT_EQ(drawn, expected);

    const QString saved = folder.filePath(QStringLiteral("plate.bin"));
    ASSERT_TRUE(controller->saveScene(saved));
    ASSERT_TRUE(controller->loadScene(saved));
    // The meshes are looked up anew by the ids in the entries, so those ids must survive the save
    // as well. The comparison is with the colours from before saving.
    EXPECT_EQ(colours().first, expected);
    for (const Graphics *entry : item->getGraphicsList())
        for (const std::string &id : entry->getListMeshesUuids())
            if (Mesh *root = scene->findMeshRecursive(id))
                root->traverse([](Mesh *mesh) {
                    // Puts each mesh into the picked state and back to the normal one. Going back
                    // has to restore the entry's colour, which the last check reads.
                    mesh->setState(2, true);
                    mesh->setState(0, true);
                });
    EXPECT_EQ(colours().first, expected);
}

TEST_F(ControllerImport, NothingWithoutADesignItemOrForAnUnknownSuffix)
{
    // The design item exists here, so it is the unknown suffix alone that keeps the file out.
    controller->enterImportedFile(QStringLiteral("/p/a.bak"), {loaded("a")});
    // From here on the fixture's item pointer must not be used, as the entry it points into has
    // been removed.
    manager->projectData().designItems.clear();
    controller->enterImportedFile(QStringLiteral("/p/a.stl"), {loaded("a")});
    EXPECT_TRUE(manager->projectData().lst3DModels.empty());
    // A refused import must not use up an id either.
    EXPECT_EQ(manager->projectData().nGraphihcessMaxNum, 0);
}

TEST_F(ControllerImport, JustImportedMeshesAreTheNodesLastChildrenByName)
{
    Mesh *a = loaded("a");
    Mesh *b = loaded("b");
    // The names are matched against the end of the node's children, so b, attached last, answers
    // to the last name.
    EXPECT_EQ(controller->meshesJustImported({"a", "b"}), (std::vector<Mesh *>{a, b}));
    EXPECT_EQ(controller->meshesJustImported({"b"}), std::vector<Mesh *>{b});
    // Mesh a exists, but a single name is compared with the last child, which is b. One mismatch
    // gives an empty list and no partial result, as the next line also shows.
    EXPECT_TRUE(controller->meshesJustImported({"a"}).empty());
    EXPECT_TRUE(controller->meshesJustImported({"x", "a", "b", "c"}).empty());
}

} // namespace
} // namespace controllertest
