/*
 * Checks the behaviour that path records share: their JSON form, the two ways of copying them, the
 * tools they own and the tool snapshot kept with the mesh map. A bare subclass takes the place of
 * a concrete kind, and one helper loads a record with recognisable values. Tests then send such a
 * record through toJson and fromJson, or through duplicate and clone, and compare what arrives.
 * The two copy tests destroy the source before their last checks, because tools are held by
 * pointer and a shared one would then be dangling.
 */
#include <project/Paths.h>
#include <project/Tool.h>

#include <support/JsonCompare.h>
#include <support/QtPrinters.h>

#include <QJsonArray>
#include <QUuid>

#include <gtest/gtest.h>

#include <memory>

using fenrik::test::jsonEqual;

namespace {

// The smallest record class: the base behaviour without any kind's own keys.
struct BasePath : Paths
{
    explicit BasePath(int typeCode = 0) : Paths(typeCode) {}
    std::unique_ptr<Paths> duplicate() const override
    {
        // Goes through the copy constructor. This struct adds no fields, so what a duplicate keeps
        // or drops is decided by the base class's copying alone.
        return std::unique_ptr<Paths>(new BasePath(*this));
    }
};

// Returns a heap object that the caller must hand to a record or delete. An empty name skips
// setToolName, so the tool keeps its default name.
Tool *newTool(int number, const QString &name = QString())
{
    auto *tool = new Tool;
    tool->setToolNumber(number);
    if (!name.isEmpty())
        tool->setToolName(name);
    return tool;
}

// A record with every stored base value changed from its default.
void fill(Paths &record)
{
    record.setId("{rec-1}");
    record.setPathName(QStringLiteral("[T4]2D Pocket"));
    // Replaces whatever type code the constructor was given, so a test that needs another code has
    // to set it again after this helper.
    record.setType(0);
    record.setShowState(false);
    record.depth().setStartDepth(1.5);
    record.depth().setEndDepth(-6.0);
    record.depth().setEnablelastlayer(true);
    record.depth().setFinishStepDown(0.25);
    PathSafePosition safe;
    safe.setSafeZ(12.0);
    safe.setStartX(1.0);
    safe.setStartY(2.0);
    safe.setStartZ(3.0);
    record.setSafePosition(safe);
    record.addTool(newTool(4, QStringLiteral("flat 6")));
    record.addTool(newTool(9, QStringLiteral("vbit 60")));
    // The second id holds the UTF-8 bytes of a non-ASCII letter, so a conversion to JSON text in
    // another encoding would change it.
    record.setSelectedMeshes({"mesh-a", "\xc3\xa4-mesh"});
    record.setSelectObjCount(2);
    record.setPathState(1);
    record.setPathAngle(90.0);
    record.setProcessingTime(55.5);
    // Has to come after the addTool calls: setting a map with entries also copies the current
    // tools, and passTools() returns that copy. Set before them, the snapshot would hold no tools.
    record.setGcodeMeshUuidMap({{0, {"g0"}}, {12, {"g1", "g2"}}});
    record.setStepMeshFaceSelectionMap({{"mesh-a", {3, 7}}});
    // This flag has no key in the stored form; it is set to false so that the copy test can see it
    // go back to true.
    record.setRestMachining(false);
}

} // namespace

TEST(PathsBase, NewRecordHasBracedUuidShownPreviewAndNoAngle)
{
    BasePath record(13);
    const QString id = QString::fromStdString(record.getId());
    // 38 characters are the 36 of a hyphenated UUID plus the two braces.
    EXPECT_EQ(id.size(), 38);
    EXPECT_FALSE(QUuid(id).isNull()) << id.toStdString();
    EXPECT_EQ(id, id.toLower());
    EXPECT_NE(record.getId(), BasePath().getId());

    const QJsonObject obj = record.toJson();
    EXPECT_EQ(obj.value("id").toString(), id);
    EXPECT_EQ(obj.value("type"), QJsonValue(13));
    EXPECT_EQ(obj.value("showstate"), QJsonValue(true));
    EXPECT_EQ(obj.value("dPathAngle"), QJsonValue(-1.0));
    EXPECT_EQ(obj.value("processingTime"), QJsonValue(3120.0));
    EXPECT_TRUE(record.isRestMachining());
    EXPECT_FALSE(record.isLoadedFromConfigure());
}

TEST(PathsBase, WritesEveryBaseKeyUnderItsStoredName)
{
    BasePath record;
    fill(record);
    QJsonObject written = record.toJson();
    // take() removes the array from the object, leaving just the record's own keys for the
    // comparison below. The tools are checked here for their order: number 4 first, then the one
    // named "vbit 60".
    const QJsonArray tools = written.take("tools").toArray();
    ASSERT_EQ(tools.size(), 2);
    EXPECT_EQ(tools.at(0).toObject().value("toolNumber"), QJsonValue(4));
    EXPECT_EQ(tools.at(1).toObject().value("toolName"), QJsonValue("vbit 60"));

    // The keys are written out as literals, so renaming one in the record breaks this test instead
    // of making older project files unreadable unnoticed. Integer map keys become decimal text: 12
    // is stored as "12".
    const QJsonObject expected{
        {"id", "{rec-1}"},
        {"type", 0},
        {"pathName", "[T4]2D Pocket"},
        {"showstate", false},
        {"depth", QJsonObject{{"startDepth", 1.5},
                              {"endDepth", -6.0},
                              {"enablelastlayer", true},
                              {"finishStepDown", 0.25}}},
        {"safe", QJsonObject{{"safeZ", 12.0}, {"startX", 1.0}, {"startY", 2.0}, {"startZ", 3.0}}},
        {"selectedmeshes", QJsonArray{"mesh-a", QString::fromUtf8("\xc3\xa4-mesh")}},
        {"nSelectObjCount", 2},
        {"emPathState", 1},
        {"dPathAngle", 90.0},
        {"processingTime", 55.5},
        {"gcodemeshuuidmap", QJsonObject{{"0", QJsonArray{"g0"}}, {"12", QJsonArray{"g1", "g2"}}}},
        {"stepmesh_face_selection_map", QJsonObject{{"mesh-a", QJsonArray{3, 7}}}},
    };
    EXPECT_TRUE(jsonEqual(expected, written));
}

TEST(PathsBase, ReadsBackWhatItWrote)
{
    BasePath record;
    fill(record);
    BasePath read;
    read.fromJson(record.toJson());
    // Comparing two JSON forms cannot show a value that toJson itself leaves out; the literal
    // object in the test above covers that side.
    EXPECT_TRUE(jsonEqual(record.toJson(), read.toJson()));
    EXPECT_EQ(read.getSelectedMeshes(), record.getSelectedMeshes());
}

TEST(PathsBase, MissingKeysOverwriteDefaultsWithZero)
{
    BasePath record;
    fill(record);
    // Reading resets the record rather than merging into it, which is why it is filled first. The
    // type is a number but not a whole one, and it reads as 0 instead of being rounded to 2 or 3.
    record.fromJson(QJsonObject{{"type", 2.5}});

    EXPECT_EQ(record.getId(), "");
    EXPECT_EQ(record.getType(), 0);
    EXPECT_EQ(record.getPathName(), QString());
    EXPECT_FALSE(record.getShowState());
    EXPECT_EQ(record.depth().getEndDepth(), 0.0);
    EXPECT_EQ(record.getSafePosition().getSafeZ(), 0.0);
    EXPECT_TRUE(record.getTools().isEmpty());
    EXPECT_TRUE(record.getSelectedMeshes().empty());
    EXPECT_EQ(record.getPathState(), 0);
    // Not the constructor's -1 and 3120.
    EXPECT_EQ(record.getPathAngle(), 0.0);
    EXPECT_EQ(record.getProcessingTime(), 0.0);
    EXPECT_TRUE(record.getGcodeMeshUuidMap().empty());
    EXPECT_TRUE(record.getStepMeshFaceSelectionMap().empty());
}

TEST(PathsBase, NonStringMeshIdKeepsItsPlaceAsEmptyText)
{
    BasePath record;
    // Dropping the 5 would move "c" from index 2 to index 1; the empty text holds the place.
    record.fromJson(QJsonObject{{"selectedmeshes", QJsonArray{"a", 5, "c"}}});
    EXPECT_EQ(record.getSelectedMeshes(), (std::vector<std::string>{"a", "", "c"}));
}

TEST(PathsBase, MeshUuidMapReadsDecimalKeysAndSkipsNonArrays)
{
    struct Case
    {
        const char *name;
        QJsonObject stored;
        std::map<int, std::vector<std::string>> expected;
    };
    // In the first case "x" is no number and becomes key 0, while "3" holds a plain 7 and leaves
    // no entry. In the last, the id 1 is not a string and becomes empty text, while the negative
    // key is kept.
    const Case cases[] = {
        {"non-number name gives key 0, non-array skipped",
         QJsonObject{{"2", QJsonArray{"a"}}, {"x", QJsonArray{"b"}}, {"3", 7}},
         {{0, {"b"}}, {2, {"a"}}}},
        // "07" sorts before "7" in a JSON object; the later member wins.
        {"same key twice",
         QJsonObject{{"07", QJsonArray{"p"}}, {"7", QJsonArray{"q"}}},
         {{7, {"q"}}}},
        {"negative key and non-string ids",
         QJsonObject{{"-4", QJsonArray{1, "z"}}},
         {{-4, {"", "z"}}}},
    };
    for (const Case &c : cases) {
        BasePath record;
        // Key 99 is in none of the expected maps, so reading must replace the old map and not add
        // to it.
        record.setGcodeMeshUuidMap({{99, {"stale"}}});
        record.fromJson(QJsonObject{{"gcodemeshuuidmap", c.stored}});
        EXPECT_EQ(record.getGcodeMeshUuidMap(), c.expected) << c.name;
    }
}

TEST(PathsBase, FaceMapKeepsOnlyPositiveIndices)
{
    BasePath record;
    record.setStepMeshFaceSelectionMap({{"stale", {1}}});
    // From m1 only 3 and 5 survive. m2 has nothing left after its 0 is dropped, so its entry goes
    // too, and m3 is no array. In the last list 2.5 is not a whole number and is dropped, leaving
    // 8.
    const QJsonObject faces{
        {"m1", QJsonArray{0, 3, -2, 5}},
        {"m2", QJsonArray{0}},
        {"m3", "3"},
        {QString::fromUtf8("\xc3\xbc"), QJsonArray{2.5, 8}},
    };
    record.fromJson(QJsonObject{{"stepmesh_face_selection_map", faces}});
    EXPECT_EQ(record.getStepMeshFaceSelectionMap(),
              (FaceSelectionMap{{"m1", {3, 5}}, {"\xc3\xbc", {8}}}));

    // Writing filters the indices as well but keeps the mesh: "b" loses its -1 and is stored with
    // an empty array, whereas reading dropped m2 altogether.
    record.setStepMeshFaceSelectionMap({{"a", {0, 4}}, {"b", {-1}}});
    EXPECT_TRUE(jsonEqual(QJsonObject{{"a", QJsonArray{4}}, {"b", QJsonArray()}},
                          record.toJson().value("stepmesh_face_selection_map")));
}

TEST(PathsBase, CopyKeepsParametersAndDropsGenerationResults)
{
    auto source = std::make_unique<BasePath>(7);
    fill(*source);
    // The helper set the code to 0, which is also the default; 7 shows that the copy really took
    // it over.
    source->setType(7);
    BasePath other;
    // The list refers to a record on the stack, so the source must not delete it when it is
    // destroyed further down.
    source->setRestMachiningPaths({&other});
    const QList<Tool *> sourceTools = source->getTools();

    const std::unique_ptr<Paths> copy = source->duplicate();
    EXPECT_EQ(copy->getId(), "{rec-1}");
    EXPECT_EQ(copy->getType(), 7);
    EXPECT_EQ(copy->getPathName(), source->getPathName());
    EXPECT_FALSE(copy->getShowState());
    EXPECT_EQ(copy->depth().getFinishStepDown(), 0.25);
    EXPECT_EQ(copy->getSafePosition().getStartY(), 2.0);
    EXPECT_EQ(copy->getSelectedMeshes(), source->getSelectedMeshes());
    EXPECT_EQ(copy->getSelectObjCount(), 2);
    EXPECT_EQ(copy->getStepMeshFaceSelectionMap(), source->getStepMeshFaceSelectionMap());

    // Results return to a new record's values instead of the source's: state 1 becomes 0, angle 90
    // becomes -1, and time 55.5 becomes 3120.
    EXPECT_EQ(copy->getPathState(), 0);
    EXPECT_EQ(copy->getPathAngle(), -1.0);
    EXPECT_EQ(copy->getProcessingTime(), 3120.0);
    EXPECT_TRUE(copy->getGcodeMeshUuidMap().empty());
    EXPECT_TRUE(copy->isRestMachining());
    EXPECT_TRUE(copy->getRestMachiningPaths().isEmpty());

    const QList<Tool *> copyTools = copy->getTools();
    ASSERT_EQ(copyTools.size(), 2);
    for (int i = 0; i < copyTools.size(); ++i) {
        // Different pointers with equal JSON mean that each tool was copied, not shared.
        EXPECT_NE(copyTools.at(i), sourceTools.at(i));
        EXPECT_TRUE(jsonEqual(sourceTools.at(i)->toJson(), copyTools.at(i)->toJson()));
    }

    // Frees the source's tools; the copy's label and names must still be readable from its own.
    // sourceTools holds dangling pointers from here on.
    source.reset();
    EXPECT_EQ(copy->formatToolNumbers(), QStringLiteral("[T4,9]"));
    EXPECT_EQ(copy->getTools().at(1)->getToolName(), QStringLiteral("vbit 60"));
}

// A whole-project copy must keep the generation results, and must not turn the
// record into another class when its type code names one.
TEST(PathsBase, CloneKeepsResultsToolsAndClass)
{
    auto source = std::make_unique<BasePath>(0);
    fill(*source);
    const QJsonObject written = source->toJson();

    const std::unique_ptr<Paths> copy = source->clone();
    ASSERT_NE(copy, nullptr);
    // Code 0 also belongs to a real kind, so a clone rebuilt from the type code would come back as
    // that class and fail this cast.
    EXPECT_NE(dynamic_cast<BasePath *>(copy.get()), nullptr);
    EXPECT_EQ(copy->getPathState(), 1);
    EXPECT_EQ(copy->getPathAngle(), 90.0);
    EXPECT_NE(copy->getTools().at(0), source->getTools().at(0));

    source.reset();
    EXPECT_TRUE(jsonEqual(written, copy->toJson()));

    // A code without a class of its own must still give a record, with the code unchanged.
    BasePath unknown(0);
    unknown.setType(42);
    const std::unique_ptr<Paths> unknownCopy = unknown.clone();
    ASSERT_NE(unknownCopy, nullptr);
    EXPECT_EQ(unknownCopy->getType(), 42);
}

// The tools the passes were made with go with the map, never into the file; a loaded record
// was calculated with the tools it was saved with.
TEST(PathsBase, PassToolsAndSupportNamesFollowTheMapAndAreNotStored)
{
    BasePath record;
    fill(record);
    record.setSupportNamesText(QStringLiteral("Tab 1\nTab 2\n"));
    ASSERT_EQ(record.passTools().size(), 2u);
    EXPECT_EQ(record.passTools()[1].getToolNumber(), 9);
    // Editing the tool leaves the copy as the passes were made.
    record.getTools().at(1)->setFeedrate(1234);
    // The snapshot holds tools by value, so the new feed rate reaches the live tool but not the
    // copy.
    EXPECT_NE(record.passTools()[1].getFeedrate(), 1234);

    const QJsonObject written = record.toJson();
    EXPECT_FALSE(written.contains("passTools"));
    EXPECT_FALSE(written.contains("supportNamesText"));
    // Looks at the values too, in case the text were stored under some other key.
    for (const QJsonValue &value : written)
        EXPECT_NE(value, QJsonValue(QStringLiteral("Tab 1\nTab 2\n")));

    BasePath read;
    read.fromJson(written);
    ASSERT_EQ(read.passTools().size(), 2u);
    // The snapshot is rebuilt from the stored tools, which already carry the edited rate. The
    // clone below differs: it takes over the original snapshot with the old rate.
    EXPECT_EQ(read.passTools()[1].getFeedrate(), 1234);
    EXPECT_TRUE(read.getSupportNamesText().isEmpty());

    const std::unique_ptr<Paths> clone = record.clone();
    ASSERT_EQ(clone->passTools().size(), 2u);
    EXPECT_EQ(clone->passTools()[1].getFeedrate(), record.passTools()[1].getFeedrate());
    EXPECT_EQ(clone->getSupportNamesText(), QStringLiteral("Tab 1\nTab 2\n"));
    EXPECT_TRUE(record.duplicate()->passTools().empty());

    // An empty map means there are no passes, so the snapshot is cleared although the record still
    // has its tools.
    record.setGcodeMeshUuidMap({});
    EXPECT_TRUE(record.passTools().empty());
    BasePath never;
    never.addTool(newTool(3));
    EXPECT_TRUE(never.passTools().empty());
}

TEST(PathsBase, FormatToolNumbersListsNumbersInToolOrder)
{
    struct Case
    {
        std::vector<int> numbers;
        QString label;
    };
    // No tools give an empty label, not "[T]". Repeated numbers are kept, and the T appears once,
    // before the first number.
    const Case cases[] = {
        {{}, QString()},
        {{1}, QStringLiteral("[T1]")},
        {{3, 12}, QStringLiteral("[T3,12]")},
        {{2, 2, 5}, QStringLiteral("[T2,2,5]")},
    };
    for (const Case &c : cases) {
        BasePath record;
        for (const int number : c.numbers)
            record.addTool(newTool(number));
        EXPECT_EQ(record.formatToolNumbers(), c.label);
    }
}

TEST(PathsBase, ToolListOwnership)
{
    BasePath record;
    record.addTool(nullptr);
    EXPECT_TRUE(record.getTools().isEmpty());

    Tool *first = newTool(1);
    record.addTool(first);
    // setTools leaves the previous tools to the caller.
    record.setTools({newTool(2)});
    // Reading the tool after setTools shows that it is still alive; the record no longer refers to
    // it, so the test has to delete it.
    EXPECT_EQ(first->getToolNumber(), 1);
    delete first;

    // Reading replaces the tools; the old ones are freed (checked under ASan).
    record.fromJson(QJsonObject{{"tools", QJsonArray{QJsonObject{{"toolNumber", 6}}, 3}}});
    // The stored 3 is not an object but still yields a tool, so the list keeps its length.
    ASSERT_EQ(record.getTools().size(), 2);
    EXPECT_EQ(record.getTools().at(0)->getToolNumber(), 6);

    Tool *twice = newTool(8);
    record.addTool(twice);
    record.addTool(twice);
    // The same pointer is in the list twice and must be deleted once; freeing it per entry would
    // be a double delete.
    record.clearTools();
    EXPECT_TRUE(record.getTools().isEmpty());
}
