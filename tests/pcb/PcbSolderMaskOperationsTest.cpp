// The solder-mask openings: each check's failure and its order, the depth read once for the
// check and the record (and refused where it would cut nothing or past the board), the record
// made for a strategy, and a run over both sides.

#include "PcbGenerationTestSupport.h"

#include <pcb/PcbSolderMaskOperations.h>
#include <project/operation/Pocket2DPath.h>

#include <gtest/gtest.h>

#include <QJsonObject>

namespace {

using namespace pcbtest;

// Drives the solder-mask check and the record maker with small fixtures: a two-tool library,
// strategies from one helper and a geometry table that hands out mesh ids by side and counts how
// often it is asked. These are bundled into inputs, which see later edits of the project and so
// depend on it staying alive. The check looks at side, tool, depth and geometry in turn and stops
// at the first failure. The run over both sides either returns all its records or none, and keeps
// the counter and the side map in step with that.
PcbToolLibrary maskLibrary()
{
    return toolLibrary({libraryTool("mask-bit", PcbToolType::FlatEnd, 2.0, 2),
                        libraryTool("mask-bit-2", PcbToolType::FlatEnd, 3.0, 7)});
}

// The parameters are empty unless given, so a plain call describes a strategy with no depth of its
// own.
PcbLayerStrategy mask(PcbSide side, const QString &toolId, const QJsonObject &parameters = {})
{
    return layerStrategy(PcbLayerType::Soldermask, side, toolId, parameters);
}

struct MaskCheckCase
{
    const char *name;
    PcbSide side;
    QString toolId;
    // Undefined and null differ here: undefined leaves the key out of the parameters, while null
    // would be a stored value.
    QJsonValue depth; // undefined: absent
    bool withGeometry;
    QString message; // empty: passes
};

TEST(SolderMaskCheck, SideToolDepthAndGeometryInThatOrder)
{
    const QString depthText = "The PCB solder mask depth must be greater than 0 mm and at most "
                              "the 1.60 mm board thickness.";
    // Cases that break several rules show the order. The one without a side also has no tool and
    // no geometry, yet reports the side. Blanks alone count as no tool, but a padded id is not
    // trimmed before the lookup and so is not found. A depth stored as text falls back to 0.2,
    // which passes; a depth equal to the 1.6 mm thickness is still allowed.
    const QList<MaskCheckCase> cases = {
        {"ready", PcbSide::Top, "mask-bit", QJsonValue(QJsonValue::Undefined), true, ""},
        {"no side", PcbSide::Unassigned, "", QJsonValue(QJsonValue::Undefined), false,
         "The solder mask machining side is not assigned."},
        {"blank tool", PcbSide::Bottom, "  ", QJsonValue(QJsonValue::Undefined), true,
         "Select a machining tool for the Bottom solder mask opening."},
        {"removed tool", PcbSide::Top, "gone", QJsonValue(QJsonValue::Undefined), true,
         "The selected Top solder mask tool is no longer available."},
        {"a padded id is looked up as it is", PcbSide::Top, " mask-bit",
         QJsonValue(QJsonValue::Undefined), true,
         "The selected Top solder mask tool is no longer available."},
        {"depth as text reads as 0.2", PcbSide::Top, "mask-bit", QJsonValue("0.3"), true, ""},
        {"the board's thickness", PcbSide::Top, "mask-bit", QJsonValue(1.6), true, ""},
        {"depth 0", PcbSide::Top, "mask-bit", QJsonValue(0.0), true, depthText},
        {"negative depth", PcbSide::Top, "mask-bit", QJsonValue(-0.1), true, depthText},
        {"through the bed", PcbSide::Top, "mask-bit", QJsonValue(16.0), true, depthText},
        {"no geometry", PcbSide::Top, "mask-bit", QJsonValue(0.1), false, "no mask 1"},
    };
    for (const MaskCheckCase &c : cases) {
        SCOPED_TRACE(c.name);
        ProjectData project;
        project.stStockInfo.height = 1.6;
        TableGeometry table;
        // The table is indexed by the side's number, 1 for Top and 2 for Bottom.
        if (c.withGeometry)
            table.solderMask[int(c.side)] = QStringList{"pads"};
        QJsonObject parameters;
        if (!c.depth.isUndefined())
            parameters.insert("endDepthMm", c.depth);
        const PcbToolLibrary library = maskLibrary();
        const PcbOperationInputs inputs = operationInputs(project, library, table);
        QString message;
        EXPECT_EQ(checkSolderMaskStrategy(inputs, mask(c.side, c.toolId, parameters), &message),
                  c.message.isEmpty());
        EXPECT_EQ(message, c.message);
        // Without geometry the same, except that the geometry is not asked for.
        const bool geometryOnly = c.message == "no mask 1";
        // Without this, the text of the first call could be taken for the second one's.
        message.clear();
        EXPECT_EQ(
            checkSolderMaskStrategy(inputs, mask(c.side, c.toolId, parameters), &message, false),
            c.message.isEmpty() || geometryOnly);
        EXPECT_EQ(message, geometryOnly ? QString() : c.message);
        // Counts both calls together. The second never asks for geometry, so 1 means the first got
        // that far, as for a passing case or missing geometry. A failure of side, tool or depth
        // ends the check earlier and leaves 0.
        EXPECT_EQ(table.solderMaskCalls, c.side == PcbSide::Unassigned || c.toolId != "mask-bit" ||
                                                 message.startsWith("The PCB solder mask depth")
                                             ? 0
                                             : 1);
    }
}

TEST(SolderMaskRecord, DepthDefaultsOnlyWhereNoNumberIsStored)
{
    // Text and null count as no number and give 0.2, just like a missing key, while a stored 0.05
    // is kept. A stored 0 is a number, so it does not turn into the default; the check above
    // refuses it.
    const QList<QPair<QJsonValue, double>> cases = {{QJsonValue(QJsonValue::Undefined), 0.2},
                                                    {QJsonValue(0.05), 0.05},
                                                    {QJsonValue("deep"), 0.2},
                                                    {QJsonValue(QJsonValue::Null), 0.2}};
    ProjectData project;
    project.stStockInfo.height = 1.6;
    TableGeometry table;
    // Gives Top some geometry so that the depth is all that differs between the cases.
    table.solderMask[1] = QStringList{"pads"};
    const PcbToolLibrary library = maskLibrary();
    for (const auto &[value, depth] : cases) {
        SCOPED_TRACE(value.toVariant().toString().toStdString());
        QJsonObject parameters;
        if (!value.isUndefined())
            parameters.insert("endDepthMm", value);
        const auto record = createSolderMaskOperation(operationInputs(project, library, table),
                                                      mask(PcbSide::Top, "mask-bit", parameters));
        ASSERT_TRUE(record);
        EXPECT_DOUBLE_EQ(record->depth().getEndDepth(), depth);
        EXPECT_DOUBLE_EQ(record->depth().getStartDepth(), 0.0);
    }
}

TEST(SolderMaskRecord, APocketWithACopyOfTheToolOverTheMaskMeshes)
{
    ProjectData project;
    project.stStockInfo.height = 1.6;
    TableGeometry table;
    table.solderMask[2] = QStringList{"mask-1", "mask-2", "mask-3"};
    const PcbToolLibrary library = maskLibrary();
    const auto record = createSolderMaskOperation(operationInputs(project, library, table),
                                                  mask(PcbSide::Bottom, "mask-bit"));
    ASSERT_TRUE(record);
    ASSERT_EQ(record->getTools().size(), 1);
    EXPECT_EQ(record->getTools().first()->getId(), "mask-bit");
    // The prefix carries the tool's number from the library, 2 for this one.
    EXPECT_EQ(record->getPathName(), "[T2]Solder Mask");
    EXPECT_EQ(record->getSelectedMeshes(),
              (std::vector<std::string>{"mask-1", "mask-2", "mask-3"}));
    // Must agree with the list of meshes, three here.
    EXPECT_EQ(record->getSelectObjCount(), 3);
    // The strategy has no parameters, so these settings and the ones below are fixed by the code
    // that makes the record.
    EXPECT_EQ(record->getPocketStrategy(), 0);
    EXPECT_EQ(record->getDirection(), 2);
    EXPECT_EQ(record->getPathOrder(), 0);
    EXPECT_DOUBLE_EQ(record->getPositionOffset(), 0.0);
    EXPECT_EQ(record->getType(), 0);
}

TEST(SolderMaskOperations, BothSidesTopFirstAndAllOrNothing)
{
    ProjectData project;
    project.stStockInfo.height = 1.6;
    // Bottom is stored first on purpose: the records must still come out Top first, whatever the
    // order in the document.
    project.pcbProject.layerStrategies = {mask(PcbSide::Bottom, "mask-bit-2"),
                                          mask(PcbSide::Top, "mask-bit")};
    TableGeometry table;
    table.solderMask[1] = QStringList{"top-pads"};
    table.solderMask[2] = QStringList{"bottom-pads"};
    const PcbToolLibrary library = maskLibrary();
    const PcbOperationInputs inputs = operationInputs(project, library, table);

    // Goes up by one for each record made, so two records take it from 1 to 3.
    int counter = 1;
    PcbOperationSides sides;
    QString message;
    QList<Paths *> made = createSolderMaskOperations(inputs, &counter, &sides, &message);
    ASSERT_EQ(made.size(), 2);
    EXPECT_EQ(made[0]->getPathName(), "[T2]Solder Mask");
    EXPECT_EQ(made[1]->getPathName(), "[T7]Solder Mask");
    EXPECT_EQ(sides.value(made[0]), 1);
    EXPECT_EQ(sides.value(made[1]), 2);
    EXPECT_EQ(counter, 3);
    // Starts at a value that is no side, so the 0 expected after a pass must have been written by
    // the check.
    int side = -1;
    EXPECT_TRUE(checkSolderMaskStrategies(inputs, &message, &side));
    EXPECT_EQ(side, 0);
    // Has to come before made is assigned again, which would lose the pointers. The side map goes
    // along because it is keyed by the same records.
    discardPcbRecords(made, &sides);

    // The Bottom tool removed from the library after the Top record was made.
    project.pcbProject.layerStrategies[0].toolId = "gone";
    made = createSolderMaskOperations(inputs, &counter, &sides, &message);
    // Top on its own would still succeed, but Bottom's failure discards it: no record, no entry in
    // the side map, and the counter back at 3.
    EXPECT_TRUE(made.isEmpty());
    EXPECT_TRUE(sides.isEmpty());
    EXPECT_EQ(counter, 3);
    EXPECT_EQ(message, "The selected Bottom solder mask tool is no longer available.");
    EXPECT_FALSE(checkSolderMaskStrategies(inputs, &message, &side));
    // On failure the side tells which one was at fault, here Bottom.
    EXPECT_EQ(side, 2);
}

} // namespace
