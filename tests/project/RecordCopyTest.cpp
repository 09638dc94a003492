// Copies of the project's records keep every value they hold, the ones the
// project file leaves out (tool pictures and material rows, working values of
// the dialogs, scheme groups of other project kinds) included. Stored values
// are set and compared through the records' own writers, so a value added to
// a record's keys later is covered without touching this file; the values
// never stored are listed here one by one.

#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <project/Paths.h>
#include <project/ProjectData.h>
#include <project/Tool.h>
#include <project/ToolMaterialProperty.h>
#include <project/operation/Chamfer3DPath.h>
#include <project/operation/Contour2DPath.h>
#include <project/operation/Contour3DPath.h>
#include <project/operation/Pocket2DPath.h>
#include <project/operation/RotationVReliefPath.h>
#include <project/operation/SupportTabInfo.h>
#include <project/operation/TangentialCutPath.h>
#include <project/operation/VCarvePath.h>

#include <support/JsonCompare.h>
#include <support/QtPrinters.h>
#include <support/TempAppData.h>

#include "RecordTestSupport.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <iterator>
#include <memory>
#include <typeindex>
#include <typeinfo>
#include <vector>

using fenrik::test::changedValues;
using fenrik::test::filledRecordJson;
using fenrik::test::jsonEqual;
using fenrik::test::kOperationClasses;
using fenrik::test::OperationClass;

namespace {

// What a tool holds but the project file leaves out, different per seed.
void setUnstoredToolValues(Tool &tool, int seed)
{
    tool.setMaterialName(QStringLiteral("Oak %1").arg(seed));
    // The length is given explicitly, and the seed is appended as text so that no two seeds share
    // a picture.
    tool.setImage(QByteArray("\x89PNG\r\n-", 7) + QByteArray::number(seed));
    ToolMaterialProperty row;
    row.propertiesId = QStringLiteral("row-%1").arg(seed);
    row.materialId = QStringLiteral("oak");
    row.materialSubcategoryName = QStringLiteral("Oak");
    // The speed follows the seed, so rows that end up on the wrong tool show in the comparison:
    // seed 1 gives 16001, seed 2 gives 16002.
    row.spindleSpeed = 16000 + seed;
    row.feedRate = 700;
    row.plungeFeedRate = 150;
    row.stepOverPercent = 40.0;
    row.stepOver = 1.2;
    row.stepDown = 0.8;
    row.coolant = 1;
    row.disabled = true;
    row.lastUpdateDate = QStringLiteral("2026-02-03");
    // The second row is left as constructed, so a copy must also keep the number and order of rows
    // and not just the filled one.
    tool.setMaterialParams({row, ToolMaterialProperty()});
}

// Compares in two parts: the tool's own writer covers the stored values, and the three getters
// cover what setUnstoredToolValues sets. A new unstored value of Tool has to be added in both
// functions, or its loss in a copy goes unnoticed.
bool sameTool(const Tool &a, const Tool &b)
{
    return a.toJson() == b.toJson() && a.getMaterialName() == b.getMaterialName() &&
           a.getImage() == b.getImage() && a.getMaterialParams() == b.getMaterialParams();
}

// The general case for types with an operator==. The two plain overloads below win over the
// template for their exact types. An overload for a further type belongs above unstoredMember,
// whose lambda calls sameValue by its unqualified name.
template <typename T> bool sameValue(const T &a, const T &b)
{
    return a == b;
}
// Tabs are compared through their writer, so a field that toJson() does not write plays no part in
// the result.
bool sameValue(const SupportTabInfo &a, const SupportTabInfo &b)
{
    return a.toJson() == b.toJson();
}
bool sameValue(const Tool &a, const Tool &b)
{
    return sameTool(a, b);
}

// A value a record class holds but never stores.
struct UnstoredValue
{
    const char *name;
    // The exact class the value belongs to. Names alone do not identify an entry, as tabScratch
    // and others occur for several classes.
    std::type_index kind;
    bool keptByDuplicate; // the copy constructor keeps it as well
    // Both functions take the base class and cast down to the entry's own class. The cast throws
    // std::bad_cast for a record of another class, so callers check isOfClass first.
    std::function<void(Paths &)> set;
    std::function<bool(const Paths &, const Paths &)> same;
};

// Builds an entry from a pointer to a public data member. T is deduced from the member and from
// the value, and both must give the same type, which is why the table spells out types such as
// Names{...}. The lambdas hold their own copies of pointer and value, so nothing passed in has to
// outlive the call.
template <typename R, typename T>
UnstoredValue unstoredMember(const char *name, T R::*field, T value, bool keptByDuplicate)
{
    return {name, typeid(R), keptByDuplicate,
            [field, value](Paths &record) { dynamic_cast<R &>(record).*field = value; },
            [field](const Paths &a, const Paths &b) {
                return sameValue(dynamic_cast<const R &>(a).*field,
                                 dynamic_cast<const R &>(b).*field);
            }};
}

// The same for a value reached through a getter and a setter. Arg is deduced apart from T, so a
// setter may take a const reference while the getter returns by value. The getter's return type
// must still be exactly the type of the value given.
template <typename R, typename T, typename Arg>
UnstoredValue unstoredAccessors(const char *name, T (R::*get)() const, void (R::*set)(Arg), T value,
                                bool keptByDuplicate)
{
    return {name, typeid(R), keptByDuplicate,
            [set, value](Paths &record) { (dynamic_cast<R &>(record).*set)(value); },
            [get](const Paths &a, const Paths &b) {
                return (dynamic_cast<const R &>(a).*get)() == (dynamic_cast<const R &>(b).*get)();
            }};
}

SupportTabInfo scratchTab()
{
    SupportTabInfo tab;
    tab.shape = 1;
    tab.length = 4.0f;
    tab.positionx = 12.5f;
    tab.idmesh = "marker-7";
    tab.mesh_uuid = "{model-7}";
    return tab;
}

// Seed 90 keeps this tool apart from a record's regular tools, whose seeds count up from 1, so a
// copy that confuses them is noticed.
Tool spareTool()
{
    Tool tool;
    tool.setToolName(QStringLiteral("V-bit 30"));
    tool.setToolType(2);
    setUnstoredToolValues(tool, 90);
    return tool;
}

// Every value of the record classes that the project file leaves out. The
// four-axis job's last error has no setter and is not listed.
const std::vector<UnstoredValue> &unstoredValues()
{
    using Names = std::vector<std::string>;
    // Built on the first call and shared by all later ones. Each value must differ from what a new
    // record holds, or the check at the start of OperationRecordsKeepEveryValue fails. The last
    // argument is keptByDuplicate: with false, a duplicate is expected to hold a new record's
    // value instead of the source's.
    static const std::vector<UnstoredValue> values = {
        unstoredMember("tabScratch", &Contour2DPath::tabScratch, scratchTab(), true),
        unstoredMember("tabScratch", &TangentialCutPath::tabScratch, scratchTab(), true),
        unstoredMember("tabScratch", &Contour3DPath::tabScratch, scratchTab(), true),
        unstoredAccessors("chooseType", &Contour3DPath::getChooseType,
                          &Contour3DPath::setChooseType, 1, true),
        unstoredMember("appliedFromDialog", &Contour3DPath::appliedFromDialog, true, false),
        unstoredMember("sceneNamesA", &Contour3DPath::sceneNamesA, Names{"scene-a"}, false),
        unstoredMember("sceneNamesB", &Contour3DPath::sceneNamesB, Names{"scene-b1", "scene-b2"},
                       false),
        unstoredAccessors("chooseType", &Chamfer3DPath::getChooseType,
                          &Chamfer3DPath::setChooseType, 1, true),
        unstoredMember(
            "sceneNameLists", &Chamfer3DPath::sceneNameLists,
            std::array<Names, 4>{Names{"a"}, Names{}, Names{"edge-1", "edge-2"}, Names{"f"}}, true),
        unstoredMember("appliedFromDialog", &Chamfer3DPath::appliedFromDialog, true, false),
        unstoredMember("spareTool", &VCarvePath::spareTool, spareTool(), true),
        unstoredAccessors("spareValue", &RotationVReliefPath::getSpareValue,
                          &RotationVReliefPath::setSpareValue, 2.5, true),
    };
    return values;
}

bool isOfClass(const UnstoredValue &value, const Paths &record)
{
    // typeid on a reference gives the class of the actual object, and the match is exact. An entry
    // for a base class therefore does not apply to records of a class derived from it; such a
    // class needs entries of its own.
    return value.kind == std::type_index(typeid(record));
}

// Sets every value of the record that the project file leaves out. The
// default-file look-up needs a TempAppData.
void setUnstoredRecordValues(Paths &record, Paths *neighbour)
{
    // False is the telling value here: a duplicate is expected to come out with true and a clone
    // with the source's false.
    record.setRestMachining(false);
    // The link is a bare pointer to a record owned elsewhere, so the neighbour has to stay alive
    // while links are followed or compared.
    record.setRestMachiningPaths({neighbour});
    // No such file: the record notes it looked in the installed folder.
    record.readDefaultParamFile(QStringLiteral("RecordCopyTest-none.json"));
    // Seeds restart at 1 for each record and rise with the position in getTools(), so two tools
    // swapped within a record differ.
    int seed = 0;
    for (Tool *tool : record.getTools())
        setUnstoredToolValues(*tool, ++seed);
    // Entries of other classes have to be skipped, since their setters would throw on this record.
    for (const UnstoredValue &value : unstoredValues()) {
        if (isOfClass(value, record))
            value.set(record);
    }
}

enum class CopyKind
{
    Duplicate, // the copy constructor: parameters only
    Clone,     // a project copy: everything
};

// Stored values a duplicate starts afresh, the generation results, with the
// values of a new record.
const QJsonObject kNoGenerationResults{
    {"emPathState", 0},         {"dPathAngle", -1.0},
    {"processingTime", 3120.0}, {"gcodemeshuuidmap", QJsonObject()},
    {"rotationV4DProgram", ""}, {"rotationV4DTools", QJsonArray()}};

// Expects `copy`, made from `source` as `how` says, to hold every value of it
// (a duplicate: those of `fresh`, a new record of the class, where it starts
// afresh). `linkOf` gives the rest-machining link a copy should hold for each
// of the source's.
void expectCopied(const Paths &source, const Paths &copy, CopyKind how, const Paths *fresh,
                  const std::function<Paths *(Paths *)> &linkOf)
{
    // Compares the classes of the actual objects, so a copy cut down to a base class stops here.
    // ASSERT leaves only this function; the calling test goes on with its next step.
    ASSERT_EQ(typeid(source), typeid(copy));
    const QJsonObject stored = source.toJson();
    const QJsonObject copied = copy.toJson();
    if (how == CopyKind::Clone) {
        EXPECT_TRUE(jsonEqual(stored, copied));
        EXPECT_EQ(copy.isLoadedFromConfigure(), source.isLoadedFromConfigure());
        EXPECT_EQ(copy.isRestMachining(), source.isRestMachining());
        // A local list, rewritten in place through the reference in the loop. The links are then
        // compared as pointers and in order, so a link to an equal but different record does not
        // pass.
        QList<Paths *> links = source.getRestMachiningPaths();
        for (Paths *&link : links)
            link = linkOf(link);
        EXPECT_EQ(copy.getRestMachiningPaths(), links);
    } else {
        // The generation results get their own check in the loop below, against fixed starting
        // values instead of those of the source.
        EXPECT_TRUE(jsonEqual(stored, copied, kNoGenerationResults.keys()));
        for (const QString &key : kNoGenerationResults.keys()) {
            // Not every record class has to write all of these keys. A key the source does not
            // write is passed over, as there is no value to expect for it.
            if (stored.contains(key)) {
                EXPECT_TRUE(jsonEqual(kNoGenerationResults.value(key), copied.value(key)))
                    << key.toStdString();
            }
        }
        // The source had rest machining switched off and held one link, so a duplicate that merely
        // copied these would fail here.
        EXPECT_FALSE(copy.isLoadedFromConfigure());
        EXPECT_TRUE(copy.isRestMachining());
        EXPECT_TRUE(copy.getRestMachiningPaths().isEmpty());
    }

    const QList<Tool *> sourceTools = source.getTools();
    const QList<Tool *> copyTools = copy.getTools();
    // Must hold before the loop, which uses one index for both lists.
    ASSERT_EQ(copyTools.size(), sourceTools.size());
    for (int i = 0; i < copyTools.size(); ++i) {
        // Equal contents are not enough: a copied pointer would satisfy sameTool and still tie the
        // copy to a tool of the source.
        EXPECT_NE(copyTools.at(i), sourceTools.at(i)) << "tool " << i << " is shared";
        EXPECT_TRUE(sameTool(*sourceTools.at(i), *copyTools.at(i))) << "tool " << i;
    }

    for (const UnstoredValue &value : unstoredValues()) {
        if (!isOfClass(value, source))
            continue;
        // For example, appliedFromDialog of Contour3DPath is true in the source and not kept by a
        // duplicate. A clone is compared with the source and must hold true, while a duplicate is
        // compared with the fresh record. The fresh record is used in that last case only, so
        // callers checking a clone may pass null.
        if (how == CopyKind::Clone || value.keptByDuplicate) {
            EXPECT_TRUE(value.same(source, copy)) << value.name;
        } else {
            EXPECT_TRUE(value.same(*fresh, copy)) << value.name << " must start afresh";
        }
    }
}

// For a record copied by itself: its neighbours are not copied along, so the links of a clone
// still name the same records as those of the source.
std::function<Paths *(Paths *)> sameLinks()
{
    return [](Paths *link) { return link; };
}

} // namespace

// Takes each operation class through the same steps: fill a record, copy it both ways, compare,
// then destroy the source and look at the copies again. The fresh record serves as the reference
// for defaults and the neighbour only as a link target.
TEST(RecordCopies, OperationRecordsKeepEveryValue)
{
    const fenrik::test::TempAppData appData;
    for (const OperationClass &kind : kOperationClasses) {
        SCOPED_TRACE(kind.className);
        // Holds just the type and the class's extra keys, so the two records made from it keep
        // their defaults in everything else.
        QJsonObject select = kind.extra;
        select.insert("type", kind.type);
        const std::unique_ptr<Paths> fresh = Paths::createFromJson(select);
        const std::unique_ptr<Paths> neighbour = Paths::createFromJson(select);
        std::unique_ptr<Paths> source = Paths::createFromJson(filledRecordJson(kind));
        ASSERT_NE(source, nullptr);
        setUnstoredRecordValues(*source, neighbour.get());
        for (const UnstoredValue &value : unstoredValues()) {
            if (isOfClass(value, *source)) {
                // Guards the test itself: if a value in the table equalled the default, a copy
                // that lost it would still compare equal. Changing a default to the value used in
                // the table ends the test here, and the table then needs another value.
                ASSERT_FALSE(value.same(*source, *fresh)) << value.name << " keeps its default";
            }
        }

        const std::unique_ptr<Paths> duplicate = source->duplicate();
        expectCopied(*source, *duplicate, CopyKind::Duplicate, fresh.get(), sameLinks());
        const std::unique_ptr<Paths> clone = source->clone();
        expectCopied(*source, *clone, CopyKind::Clone, nullptr, sameLinks());

        // The copies own their tools: they outlive the source.
        const QJsonObject cloned = clone->toJson();
        // Taken while the source still exists; the byte array keeps its data after the reset. Both
        // uses of first() rely on each operation class having at least one tool.
        const QByteArray picture = source->getTools().first()->getImage();
        source.reset();
        EXPECT_TRUE(jsonEqual(cloned, clone->toJson()));
        EXPECT_EQ(clone->getTools().first()->getImage(), picture);
        EXPECT_EQ(duplicate->getTools().first()->getImage(), picture);
    }
}

// Rest-machining links name records of the same design item; in a copy of the
// item they name the copies, not the records of the item copied from.
TEST(RecordCopies, DesignItemCloneLinksRestMachiningToTheCopies)
{
    // The two records link to each other, and the second also links to a record outside the item.
    // The first link points forward, so its target in the copy is known only once the second
    // record has been copied too.
    DesignItem item;
    item.fromJson(QJsonObject{{"path", QJsonArray{QJsonObject{{"type", 0}, {"id", "a"}},
                                                  QJsonObject{{"type", 6}, {"id", "b"}}}}});
    const QList<Paths *> records = item.getPathList();
    ASSERT_EQ(records.size(), 2);
    // Belongs to no design item, so there is no copy to switch to and the link must come through
    // unchanged, in its place after the sibling.
    Pocket2DPath elsewhere;
    records.at(0)->setRestMachiningPaths({records.at(1)});
    records.at(1)->setRestMachiningPaths({records.at(0), &elsewhere});

    const std::unique_ptr<DesignItem> copy = item.clone();
    const QList<Paths *> copies = copy->getPathList();
    ASSERT_EQ(copies.size(), 2);
    EXPECT_EQ(copies.at(0)->getRestMachiningPaths(), QList<Paths *>{copies.at(1)});
    // The brace list contains a comma, so it needs the extra parentheses to reach the macro as one
    // argument.
    EXPECT_EQ(copies.at(1)->getRestMachiningPaths(), (QList<Paths *>{copies.at(0), &elsewhere}));
}

namespace {

// A scheme record with every stored value changed and its lists filled.
template <typename Record> Record filledScheme(int &counter)
{
    // Starts from the keys a default record writes, so a key added to the record later is filled
    // without a change here.
    QJsonObject obj = Record().toJson();
    // The lists go in before changedValues runs, so their entries are part of what it is given.
    // The same keys are inserted for every record type and matter only to those that read them.
    const QJsonArray tools{Tool().toJson()};
    obj.insert("lstTools", tools);
    obj.insert("lstRoughTools", tools);
    obj.insert("lstFineTools", tools);
    obj.insert("lstSelectMashID", QJsonArray{"{mesh-s}"});
    obj.insert("lstModelMeshID", QJsonArray{"{mesh-m}"});
    obj.insert("lstContourMeshID", QJsonArray{"{mesh-c}"});
    obj.insert("stepmesh_face_selection_map", QJsonObject{{"{mesh-s}", QJsonArray{3}}});
    Record record;
    record.fromJson(changedValues(obj, counter).toObject());
    return record;
}

// Every tool of the scheme groups, in a fixed order.
template <typename Data, typename Visit> void forEachSchemeTool(Data &data, Visit visit)
{
    // A generic lambda, because each scheme list has its own record type; all it asks for is a
    // member lstTools. Data may be const or not: fillProject changes the tools through this walk,
    // and schemeTools only collects them.
    const auto inLists = [&visit](auto &records) {
        for (auto &record : records) {
            for (auto &tool : record.lstTools)
                visit(tool);
        }
    };
    inLists(data.cnc2DScheme.lstPocket2DScheme);
    inLists(data.cnc2DScheme.lstThread2DScheme);
    inLists(data.cnc2DScheme.lstDrill2DScheme);
    inLists(data.cnc2DScheme.lstContour2DScheme);
    inLists(data.cnc2DScheme.lstChamfer2DScheme);
    // These tools stand outside lstTools, so the walk above has not reached them. A tool member
    // added to a scheme record needs a visit here, or its unstored values are neither set nor
    // compared.
    for (auto &record : data.cnc2DScheme.lstThread2DScheme) {
        visit(record.toolSelected);
        visit(record.toolSelectedDrill);
    }
    for (auto &record : data.cnc2DScheme.lstDrill2DScheme)
        visit(record.toolSelected);
    for (auto &record : data.cnc2DScheme.lstChamfer2DScheme)
        visit(record.toolSelected);
    inLists(data.laserScheme.lstLaserVectorScheme);
    inLists(data.laserScheme.lstLaserImageScheme);
    inLists(data.relief3DScheme.lstRoughScheme);
    inLists(data.relief3DScheme.lstFineScheme);
    inLists(data.relief3DScheme.lstContourScheme);
    // This group is a single record and not a list of records, so its two tool lists are walked
    // directly.
    for (auto &tool : data.relief4DScheme.lstRoughTools)
        visit(tool);
    for (auto &tool : data.relief4DScheme.lstFineTools)
        visit(tool);
    inLists(data.cnc3DScheme.lstRoughPocket3DScheme);
    inLists(data.cnc3DScheme.lstFinePocket3DScheme);
    inLists(data.cnc3DScheme.lstThread3DScheme);
    inLists(data.cnc3DScheme.lstDrill3DScheme);
    inLists(data.cnc3DScheme.lstContour3DScheme);
    inLists(data.cnc3DScheme.lstChamfer3DScheme);
}

std::vector<const Tool *> schemeTools(const ProjectData &data)
{
    // The pointers lead into the project's own lists and hold only as long as those lists stay
    // unchanged. Position i stands for the same tool in any two projects with lists of equal
    // length.
    std::vector<const Tool *> tools;
    forEachSchemeTool(data, [&tools](const Tool &tool) { tools.push_back(&tool); });
    return tools;
}

// A project with every value away from its default: the stored top-level
// values through the writer's own keys, two design items holding a record of
// every kind (and one of an unknown kind), a group of 3D models, every scheme
// group (also those the file of a 2D milling project leaves out) and every
// value the file never holds.
void fillProject(ProjectData &data)
{
    int counter = 0;
    QJsonArray records;
    for (const OperationClass &kind : kOperationClasses)
        records.append(filledRecordJson(kind));
    // Type 99 gives no entry in getPathList(): the project test expects exactly one record per
    // operation class there.
    records.append(QJsonObject{{"type", 99}, {"id", "{from-a-newer-version}"}});
    // The layer's colour and the item's records are put in by hand just below.
    const QStringList keep = {"color", "path"};
    QJsonObject layer = changedValues(Graphics().toJson(), counter, keep).toObject();
    layer.insert("color", "#80112233");
    layer.insert("list_meshes_uuids", QJsonArray{"{mesh-1}", "{mesh-2}"});
    QJsonObject item = changedValues(DesignItem().toJson(), counter, keep).toObject();
    item.insert("images", QJsonArray{layer});
    item.insert("path", records);
    // A copy by value, so the new name leaves the first item alone. Both items hold records with
    // the same ids, which is why links are later matched by position within one item and not by
    // id.
    QJsonObject otherSide = item;
    otherSide.insert("name", "Bottom");

    QJsonObject obj = changedValues(ProjectData().toJson(), counter,
                                    {"SchemeInfo", "lstCoordinate", "lst3DModels"})
                          .toObject();
    // Decides which scheme group the project writer puts out; the other groups can be neither
    // filled nor compared through the project's JSON.
    obj.insert("emSchemeType", int(Scheme2DCNC));
    obj.insert("arrPrjImage", QStringLiteral("AAH+/w=="));
    obj.insert("lstClamDiameter", QJsonArray{3.175, 6.0});
    // The keys 0 and 3 leave a gap on purpose: a copy that renumbered its items would fail the
    // look-up by key.
    obj.insert("lstCoordinate", QJsonObject{{"0", item}, {"3", otherSide}});
    obj.insert("lst3DModels", QJsonArray{layer});
    data.fromJson(obj);
    // Writing the project replaces this date, so it can be compared only before the first toJson()
    // call.
    data.nSaveDate = 20240229;

    // The groups are assigned directly, after fromJson(), so that reading the project cannot
    // replace them. Each list gets one record.
    data.cnc2DScheme.lstPocket2DScheme = {filledScheme<Pocket2DScheme>(counter)};
    data.cnc2DScheme.lstThread2DScheme = {filledScheme<Thread2DScheme>(counter)};
    data.cnc2DScheme.lstDrill2DScheme = {filledScheme<Drill2DScheme>(counter)};
    data.cnc2DScheme.lstContour2DScheme = {filledScheme<Contour2DScheme>(counter)};
    data.cnc2DScheme.lstChamfer2DScheme = {filledScheme<Chamfer2DScheme>(counter)};
    data.laserScheme.lstLaserVectorScheme = {filledScheme<LaserVectorScheme>(counter)};
    data.laserScheme.lstLaserImageScheme = {filledScheme<LaserImageScheme>(counter)};
    data.relief3DScheme.lstRoughScheme = {filledScheme<BaseScheme>(counter)};
    data.relief3DScheme.lstFineScheme = {filledScheme<BaseScheme>(counter)};
    data.relief3DScheme.lstContourScheme = {filledScheme<BaseScheme>(counter)};
    data.relief4DScheme = filledScheme<Relief4DSchemeInfo>(counter);
    data.cnc3DScheme.lstRoughPocket3DScheme = {filledScheme<Pocket3DScheme>(counter)};
    data.cnc3DScheme.lstFinePocket3DScheme = {filledScheme<Pocket3DScheme>(counter)};
    data.cnc3DScheme.lstThread3DScheme = {filledScheme<Thread3DScheme>(counter)};
    data.cnc3DScheme.lstDrill3DScheme = {filledScheme<Drill3DScheme>(counter)};
    data.cnc3DScheme.lstContour3DScheme = {filledScheme<Contour3DScheme>(counter)};
    data.cnc3DScheme.lstChamfer3DScheme = {filledScheme<Chamfer3DScheme>(counter)};
    data.pcbProject.fromJson(QJsonObject{{"schemaVersion", 1}, {"boardMode", "SingleBottom"}});

    data.machine.picture = QByteArray("machine picture");
    data.stStockInfo.material.materialPic = QByteArray("material picture");
    int seed = 0;
    // Has to follow the assignments above, which replace the tools. One seed runs through all
    // groups: the first tool visited gets "Oak 1", the second "Oak 2", so a tool copied into the
    // wrong group is noticed.
    forEachSchemeTool(data, [&seed](Tool &tool) { setUnstoredToolValues(tool, ++seed); });
    for (const auto &entry : data.designItems) {
        const QList<Paths *> itemRecords = entry.second->getPathList();
        // Links the records of an item in a ring: each names the next, and the last wraps round to
        // index 0. Every record thus has a link that a copy must redirect, and no link leaves its
        // item.
        for (int i = 0; i < itemRecords.size(); ++i)
            setUnstoredRecordValues(*itemRecords.at(i),
                                    itemRecords.at((i + 1) % itemRecords.size()));
    }
}

void expectSameProject(ProjectData &source, ProjectData &copy)
{
    // The groups are compared one by one because the project's own writer covers only the group of
    // its kind.
    EXPECT_TRUE(jsonEqual(source.cnc2DScheme.toJson(), copy.cnc2DScheme.toJson()));
    EXPECT_TRUE(jsonEqual(source.laserScheme.toJson(), copy.laserScheme.toJson()));
    EXPECT_TRUE(jsonEqual(source.relief3DScheme.toJson(), copy.relief3DScheme.toJson()));
    EXPECT_TRUE(jsonEqual(source.relief4DScheme.toJson(), copy.relief4DScheme.toJson()));
    EXPECT_TRUE(jsonEqual(source.cnc3DScheme.toJson(), copy.cnc3DScheme.toJson()));
    EXPECT_TRUE(jsonEqual(source.pcbProject.toJson(), copy.pcbProject.toJson()));
    // Everything the project file holds (writing stamps both with today).
    EXPECT_TRUE(jsonEqual(source.toJson(), copy.toJson()));

    // The pictures are not in the project file, so the JSON comparison says nothing about them.
    EXPECT_EQ(copy.machine.picture, source.machine.picture);
    EXPECT_EQ(copy.stStockInfo.material.materialPic, source.stStockInfo.material.materialPic);
    const std::vector<const Tool *> sourceTools = schemeTools(source);
    const std::vector<const Tool *> copyTools = schemeTools(copy);
    ASSERT_EQ(copyTools.size(), sourceTools.size());
    for (std::size_t i = 0; i < copyTools.size(); ++i)
        EXPECT_TRUE(sameTool(*sourceTools[i], *copyTools[i])) << "scheme tool " << i;

    ASSERT_EQ(copy.lst3DModels.size(), source.lst3DModels.size());
    // Only separate ownership is checked here; the stored contents of the models were part of the
    // JSON comparison.
    for (std::size_t i = 0; i < copy.lst3DModels.size(); ++i)
        EXPECT_NE(copy.lst3DModels[i].get(), source.lst3DModels[i].get());
    ASSERT_EQ(copy.designItems.size(), source.designItems.size());
    for (const auto &entry : source.designItems) {
        SCOPED_TRACE(entry.first);
        // Checked first because at() throws on a missing key.
        ASSERT_EQ(copy.designItems.count(entry.first), 1u);
        const DesignItem &copiedItem = *copy.designItems.at(entry.first);
        EXPECT_NE(&copiedItem, entry.second.get());
        const QList<Paths *> from = entry.second->getPathList();
        const QList<Paths *> to = copiedItem.getPathList();
        ASSERT_EQ(to.size(), from.size());
        // Turns a link into the copy at the same position, so a link to from[2] must become one to
        // to[2]. A link to a record outside the item has index -1, for which value() gives null.
        const auto linkOf = [&from, &to](Paths *link) { return to.value(from.indexOf(link)); };
        for (int i = 0; i < from.size(); ++i) {
            SCOPED_TRACE(from.at(i)->getId());
            EXPECT_NE(to.at(i), from.at(i));
            expectCopied(*from.at(i), *to.at(i), CopyKind::Clone, nullptr, linkOf);
        }
    }
}

} // namespace

TEST(RecordCopies, ProjectDataKeepsEveryValue)
{
    const fenrik::test::TempAppData appData;
    // Held by pointer so that it can be destroyed in the middle of the test, while both copies
    // live on.
    auto source = std::make_unique<ProjectData>();
    fillProject(*source);
    ASSERT_EQ(source->designItems.size(), 2u);
    // Shows that the fill was really read in; with empty items the comparisons below would pass
    // without checking a record.
    ASSERT_EQ(source->designItems.at(0)->getPathList().size(), int(std::size(kOperationClasses)));

    ProjectData constructed(*source);
    // Default-constructed first, so the next line runs the assignment operator on an existing
    // project and not the copy constructor again.
    ProjectData assigned;
    assigned = *source;
    // Before writing stamps today's date.
    EXPECT_EQ(constructed.nSaveDate, source->nSaveDate);
    EXPECT_EQ(assigned.nSaveDate, source->nSaveDate);
    {
        SCOPED_TRACE("copy constructor");
        expectSameProject(*source, constructed);
    }
    {
        SCOPED_TRACE("copy assignment");
        expectSameProject(*source, assigned);
    }

    // The copies stand alone once the source is gone.
    const QJsonObject written = constructed.toJson();
    // From here on, anything a copy still shared with the source by bare pointer would be gone, so
    // writing both copies once more must give the same result as before.
    source.reset();
    EXPECT_TRUE(jsonEqual(written, constructed.toJson()));
    EXPECT_TRUE(jsonEqual(written, assigned.toJson()));
}
