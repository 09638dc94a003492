/*
 * Turns library rows into tools with their cutting data, searches the loaded group lists, and
 * writes changes to custom tools and groups back to the database. A row goes through
 * toolFromRecord, then its cutting data are attached; readToolRow and toolsByDiameters also copy
 * one material's values to the tool's top level. The `custom` flag picks the cutting data query,
 * so it must agree with the table a tool row came from. Writes touch the custom tables alone,
 * stamp the library through Journal after a change, and queue deletions there. Nothing is kept
 * between calls: connection and lists belong to the caller.
 */
#include "ToolStore.h"

#include "Journal.h"
#include "internal/Log.h"
#include "internal/Records.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

namespace {

// %1 takes the table name, because SQL cannot bind identifiers; the ids are bound as values. The
// same text thus serves the official and the custom table.
const char kToolsOfGroup[] = "SELECT * FROM %1 WHERE groupId = :gid";
const char kToolById[] = "SELECT * FROM %1 WHERE cutterId = :id";
// The material's date gets its own alias so that it cannot hide a lastUpdateDate column brought in
// by p.*; propertiesFromRecord tells the two apart by name. cuttingDataOfTools searches this text
// for its WHERE clause, so the clause must stay letter for letter the same here, in the custom
// query and in that search.
const char kOfficialCuttingData[] =
    "SELECT p.*, m.materialSubcategoryName AS materialSubcategoryName, "
    "m.lastUpdateDate AS materialLastUpdateDate FROM t_FenrikCutterProperties p "
    "JOIN t_MaterialList m ON p.materialId = m.materialID WHERE p.cutterID = :id "
    "ORDER BY p.rowid";
// A custom entry may point to an official or a custom material, hence the combined list. UNION
// folds identical rows: a material stored with the same id, name and date in both tables joins
// once and gives one entry, where UNION ALL would give two.
const char kCustomCuttingData[] =
    "SELECT p.*, m.materialSubcategoryName AS materialSubcategoryName, "
    "m.lastUpdateDate AS materialLastUpdateDate FROM t_CustomerCutterProperties p "
    "JOIN (SELECT materialID, materialSubcategoryName, lastUpdateDate FROM t_MaterialList "
    "UNION SELECT materialID, materialSubcategoryName, lastUpdateDate FROM "
    "t_CustomerMaterialList) m ON p.materialId = m.materialID WHERE p.cutterID = :id "
    "ORDER BY p.rowid";
const char kFailToSelectOfficialTools[] = "Error: Fail to select table t_FenrikCutterList. ";
const char kFailToSelectCustomTools[] = "Error: Fail to select table tool_cutter. ";
const char kFailToSelectData[] = "Error: Fail to select data. ";
const char kNoToolTable[] = "not contains tables tool.";

// Serves the rows of both cutting data queries, for a single tool as well as for a whole group, so
// a column added to the entry has to be read only here.
CutterProperties propertiesFromRecord(const QSqlRecord &row)
{
    CutterProperties entry;
    entry.propertiesId = namedValue(row, "propertiesId").toString();
    entry.materialId = namedValue(row, "materialId").toString();
    entry.materialSubcategoryName = namedValue(row, "materialSubcategoryName").toString();
    entry.spindleSpeed = namedValue(row, "spindleSpeed").toInt();
    entry.feedRate = namedValue(row, "feedRate").toInt();
    entry.plungeFeedRate = namedValue(row, "plungeFeedRate").toInt();
    entry.stepDown = namedValue(row, "stepDown").toDouble();
    entry.stepOverPercent = namedValue(row, "stepOverPercent").toDouble();
    entry.stepOver = namedValue(row, "stepOver").toDouble();
    entry.coolant = namedValue(row, "coolant").toInt();
    // The flag is not read from the row. updateCustomTool deletes entries that carry it, so an
    // entry fresh from the table must start without it.
    entry.disabled = false;
    // The row's own date where its table has one, else the material's.
    const int own = row.indexOf(QLatin1String("lastUpdateDate"));
    // The test is for the column, not its content: where the table has the column but the row
    // holds NULL, the entry's date is empty and the material's date is not used.
    entry.lastUpdateDate = own >= 0 ? row.value(own).toString()
                                    : namedValue(row, "materialLastUpdateDate").toString();
    return entry;
}

// The cutting data of every tool of one group in one query, by tool id, each
// tool's entries in row order. `groupCondition` selects the tools.
QHash<QString, QList<CutterProperties>> cuttingDataOfTools(const QSqlDatabase &db, bool custom,
                                                          const QString &groupCondition,
                                                          const QVariantList &values)
{
    QHash<QString, QList<CutterProperties>> byTool;
    const QString base = QLatin1String(custom ? kCustomCuttingData : kOfficialCuttingData);
    QString sql = base;
    // Turns the query for one tool into one for a set of tools by swapping its last condition. The
    // :id placeholder disappears with it, which leaves only the positional marks of
    // `groupCondition`. Both arguments go in with one arg call, so a percent sign in the condition
    // is not taken for a placeholder.
    sql.replace(QStringLiteral("WHERE p.cutterID = :id"),
                QStringLiteral("WHERE p.cutterID IN (SELECT cutterId FROM %1 WHERE %2)")
                    .arg(QLatin1String(custom ? ToolStore::kCustomToolTable
                                              : ToolStore::kOfficialToolTable),
                         groupCondition));
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(sql);
    // Values are bound by position, so `values` needs one item per question mark in
    // `groupCondition`, in the same order: one for "groupId = ?", none for the test on tools
    // without a group.
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec()) {
        logDatabaseError(kFailToSelectData, query.lastError());
        return byTool;
    }
    while (query.next()) {
        const QSqlRecord row = query.record();
        // The query sorts by rowid across all tools, so rows of different tools may alternate;
        // appending under each tool's id still leaves every list in row order.
        byTool[namedValue(row, "cutterID").toString()].append(propertiesFromRecord(row));
    }
    return byTool;
}

// Reads one group table; false when it is missing or its query fails.
bool loadGroups(const QSqlDatabase &db, bool custom, QList<ToolGroup> &out)
{
    // Works on a local list and hands it over at the end. For each group it runs one query for the
    // tools and one for all their cutting data.
    const char *groupTable = custom ? ToolStore::kCustomGroupTable : ToolStore::kOfficialGroupTable;
    const char *toolTable = custom ? ToolStore::kCustomToolTable : ToolStore::kOfficialToolTable;
    if (!hasTable(db, groupTable))
        return false;
    QSqlQuery groups(db);
    groups.setForwardOnly(true);
    if (!groups.exec(QStringLiteral("SELECT * FROM %1 ORDER BY rowid")
                         .arg(QLatin1String(groupTable)))) {
        logDatabaseError(LibraryLogText::kFailToSelect, groups.lastError());
        return false;
    }
    // Asked once before the loop, since the answer holds for all groups and listing the tables is
    // itself a query.
    const bool haveTools = hasTable(db, toolTable);
    QList<ToolGroup> result;
    while (groups.next()) {
        const QSqlRecord row = groups.record();
        ToolGroup group;
        group.setId(namedValue(row, "cutterGroupid").toString());
        group.setName(namedValue(row, "name").toString());
        group.setParentId(namedValue(row, "parentId").toString());
        // Without a tool table the groups are still returned, just with no tools, so the group
        // tree can be shown.
        if (!haveTools) {
            qCDebug(lcLibrary) << kNoToolTable;
            result.append(group);
            continue;
        }
        QSqlQuery tools(db);
        tools.setForwardOnly(true);
        tools.prepare(QLatin1String(kToolsOfGroup).arg(QLatin1String(toolTable)));
        tools.bindValue(QStringLiteral(":gid"), group.getId());
        QList<Tool> list;
        // A failed tool query costs only this group its tools: the error is logged, the group is
        // kept with an empty list and the loop goes on.
        if (!tools.exec()) {
            logDatabaseError(custom ? kFailToSelectCustomTools : kFailToSelectOfficialTools,
                             tools.lastError());
        } else {
            // Fetching the group's cutting data at once keeps the number of queries down: a group
            // of 30 tools takes 2 queries here instead of 31.
            const auto data = cuttingDataOfTools(db, custom, QStringLiteral("groupId = ?"),
                                                 {group.getId()});
            while (tools.next()) {
                Tool tool = ToolStore::toolFromRecord(tools.record());
                // value() gives an empty list for a tool without entries and, unlike operator[],
                // adds no key to the hash.
                tool.setMaterialParams(data.value(tool.getId()));
                list.append(tool);
            }
        }
        group.setTools(list);
        result.append(group);
    }
    // Assigned only after the whole table was read, so the early returns above leave the caller's
    // list as it was.
    out = result;
    return true;
}

} // namespace

namespace ToolStore {

// The two reads are independent: when one fails, the other list is still filled. Their results are
// not passed on, so a caller cannot tell a failed read from an unchanged list.
void loadGroupLists(const QSqlDatabase &db, QList<ToolGroup> &official, QList<ToolGroup> &custom)
{
    loadGroups(db, false, official);
    loadGroups(db, true, custom);
}

// Fills the tool's identity and geometry only. Cutting data live in another table, so callers
// attach them afterwards with setMaterialParams, using the id set here.
Tool toolFromRecord(const QSqlRecord &row)
{
    Tool tool;
    tool.setId(namedValue(row, "cutterId").toString());
    tool.setGroupId(namedValue(row, "groupId").toString());
    tool.setToolName(namedValue(row, "cutterName").toString());
    tool.setToolNumber(namedValue(row, "cutterNumber").toInt());
    tool.setToolType(namedValue(row, "cutterCategoryId").toInt());
    // cutterDiameter is the shank, cutterMaxDiameter the cutting diameter.
    tool.setHandleDiameter(namedValue(row, "cutterDiameter").toDouble());
    tool.setStickoutLength(namedValue(row, "cutterStickoutLength").toDouble());
    tool.setShoulderLength(namedValue(row, "cutterShoulderLength").toDouble());
    tool.setFluteLength(namedValue(row, "cutterFluteLength").toDouble());
    tool.setDiameter(namedValue(row, "cutterMaxDiameter").toDouble());
    tool.setTipDiameter(namedValue(row, "cutterTipDiameter").toDouble());
    tool.setCornerRadius(namedValue(row, "cutterCornerRadius").toDouble());
    tool.setAngle(namedValue(row, "cutterAngle").toDouble());
    tool.setHalfAngle(namedValue(row, "cutterHalfAngle").toDouble());
    tool.setThreadSpecification(namedValue(row, "threadSpecification").toDouble());
    tool.setPitch(namedValue(row, "pitch").toDouble());
    tool.setThreadAngle(namedValue(row, "threadAngle").toDouble());
    tool.setDrillDiameter(namedValue(row, "drillDiameter").toDouble());
    tool.setMetalDuty(namedValue(row, "metalDuty").toInt());
    tool.setgID(namedValue(row, "g_ID").toString());
    return tool;
}

// Runs the same query texts that cuttingDataOfTools adapts for groups, so a tool read alone gets
// the same entries in the same order as one read with its group.
QList<CutterProperties> readCuttingData(const QSqlDatabase &db, const QString &toolId, bool custom)
{
    QList<CutterProperties> entries;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(QLatin1String(custom ? kCustomCuttingData : kOfficialCuttingData));
    query.bindValue(QStringLiteral(":id"), toolId);
    if (!query.exec()) {
        logDatabaseError(kFailToSelectData, query.lastError());
        return entries;
    }
    while (query.next())
        entries.append(propertiesFromRecord(query.record()));
    return entries;
}

bool readToolRow(const QSqlRecord &row, Tool &tool, const QSqlDatabase &db, bool custom,
                 const QString &materialId)
{
    // The row is read into a temporary and copied over field by field instead of assigning the
    // whole tool, so whatever the caller's tool holds beyond these fields survives. A field added
    // to toolFromRecord must be added to this list too.
    const Tool read = toolFromRecord(row);
    tool.setId(read.getId());
    tool.setGroupId(read.getGroupId());
    tool.setToolName(read.getToolName());
    tool.setToolNumber(read.getToolNumber());
    tool.setToolType(read.getToolType());
    tool.setHandleDiameter(read.getHandleDiameter());
    tool.setStickoutLength(read.getStickoutLength());
    tool.setShoulderLength(read.getShoulderLength());
    tool.setFluteLength(read.getFluteLength());
    tool.setDiameter(read.getDiameter());
    tool.setTipDiameter(read.getTipDiameter());
    tool.setCornerRadius(read.getCornerRadius());
    tool.setAngle(read.getAngle());
    tool.setHalfAngle(read.getHalfAngle());
    tool.setThreadSpecification(read.getThreadSpecification());
    tool.setPitch(read.getPitch());
    tool.setThreadAngle(read.getThreadAngle());
    tool.setDrillDiameter(read.getDrillDiameter());
    tool.setMetalDuty(read.getMetalDuty());
    tool.setgID(read.getgID());
    // The entries must be in place before the defaults are applied, because the defaults are
    // looked up among them. With an entry for material A only and `materialId` B, the tool gets
    // its entries but keeps its earlier top-level values.
    tool.setMaterialParams(readCuttingData(db, tool.getId(), custom));
    applyLibraryToolDefaults(tool, materialId);
    return true;
}

QList<Tool> toolsOfGroup(const QSqlDatabase &db, const QString &groupId, bool custom)
{
    QList<Tool> tools;
    const char *table = custom ? kCustomToolTable : kOfficialToolTable;
    if (!hasTable(db, table))
        return tools;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // An equality test never matches NULL in SQL, so tools without a group need their own
    // condition, which accepts both NULL and an empty text.
    if (groupId.isEmpty()) {
        query.prepare(QStringLiteral("SELECT * FROM %1 WHERE groupId IS NULL OR groupId = ''")
                          .arg(QLatin1String(table)));
    } else {
        query.prepare(QLatin1String(kToolsOfGroup).arg(QLatin1String(table)));
        query.bindValue(QStringLiteral(":gid"), groupId);
    }
    if (!query.exec()) {
        logDatabaseError(kFailToSelectData, query.lastError());
        return tools;
    }
    // The condition has to select the same tools as the query above. A tool missed by it would
    // still be listed, but with no cutting data.
    const auto data = groupId.isEmpty()
                          ? cuttingDataOfTools(db, custom,
                                               QStringLiteral("groupId IS NULL OR groupId = ''"), {})
                          : cuttingDataOfTools(db, custom, QStringLiteral("groupId = ?"), {groupId});
    while (query.next()) {
        Tool tool = toolFromRecord(query.record());
        tool.setMaterialParams(data.value(tool.getId()));
        tools.append(tool);
    }
    return tools;
}

bool findInGroups(const QList<ToolGroup> &official, const QList<ToolGroup> &custom,
                  const QString &toolId, Tool &tool)
{
    // The order decides for an id found in both lists: the official tool wins.
    // loadToolFromDatabase searches the other way round. On a miss `tool` is not written.
    for (const QList<ToolGroup> *list : {&official, &custom}) {
        for (const ToolGroup &group : *list) {
            for (const Tool &candidate : group.getTools()) {
                if (candidate.getId() == toolId) {
                    tool = candidate;
                    return true;
                }
            }
        }
    }
    return false;
}

bool loadToolFromDatabase(const QSqlDatabase &db, const QString &toolId, Tool &tool,
                          const QString &materialId)
{
    // Each table is paired with its `custom` flag so that the cutting data are read from the
    // properties table belonging to the tool row. For an id in both tables the custom row is taken
    // and the official one is not queried.
    const struct
    {
        const char *table;
        bool custom;
    } sources[] = {{kCustomToolTable, true}, {kOfficialToolTable, false}};
    for (const auto &source : sources) {
        if (!hasTable(db, source.table))
            continue;
        QSqlQuery query(db);
        query.setForwardOnly(true);
        query.prepare(QLatin1String(kToolById).arg(QLatin1String(source.table)));
        query.bindValue(QStringLiteral(":id"), toolId);
        // A query that fails and one that finds nothing are treated alike: the search moves on to
        // the next table, without a log line.
        if (query.exec() && query.next()) {
            // Starts from the caller's tool, so that values the row does not supply carry over
            // into the result.
            Tool read = tool;
            readToolRow(query.record(), read, db, source.custom, materialId);
            tool = read;
            return true;
        }
    }
    return false;
}

QList<Tool> toolsByDiameters(const QList<ToolGroup> &official, const QList<ToolGroup> &custom,
                             const QList<double> &diameters, const QString &filterMaterialId,
                             const QString &projectMaterialId)
{
    // The two materials have different roles: `filterMaterialId` decides which tools are listed,
    // `projectMaterialId` which values they show. A tool with entries for A but not B passes
    // filter A; with project material B it is listed with its top-level values unchanged.
    QList<Tool> result;
    if (diameters.isEmpty() || filterMaterialId.isEmpty())
        return result;
    for (const QList<ToolGroup> *list : {&official, &custom}) {
        for (const ToolGroup &group : *list) {
            for (const Tool &tool : group.getTools()) {
                // Exact match: chuck sizes are stored values, not measurements.
                if (!diameters.contains(tool.getHandleDiameter()))
                    continue;
                // Held in one local list so that begin() and end() belong to the same container,
                // whatever the getter returns.
                const QList<CutterProperties> params = tool.getMaterialParams();
                const bool hasMaterial =
                    std::any_of(params.begin(), params.end(), [&](const CutterProperties &p) {
                        return p.materialId == filterMaterialId;
                    });
                if (!hasMaterial)
                    continue;
                // The defaults are written to a copy; the tools in the group lists stay as loaded
                // and can be used again for another material.
                Tool copy = tool;
                applyLibraryToolDefaults(copy, projectMaterialId);
                result.append(copy);
            }
        }
    }
    return result;
}

Tool cloneTool(const Tool &source)
{
    // Built up from an empty tool, so anything not named below is left out on purpose or by
    // default, g_ID among it. The group id is taken over, so the copy belongs to the source's
    // group unless the caller sets another.
    Tool tool;
    tool.setId(Journal::newLibraryId());
    tool.setGroupId(source.getGroupId());
    tool.setToolName(source.getToolName());
    tool.setToolNumber(source.getToolNumber());
    tool.setToolType(source.getToolType());
    tool.setHandleDiameter(source.getHandleDiameter());
    tool.setStickoutLength(source.getStickoutLength());
    tool.setShoulderLength(source.getShoulderLength());
    tool.setFluteLength(source.getFluteLength());
    tool.setDiameter(source.getDiameter());
    tool.setTipDiameter(source.getTipDiameter());
    tool.setCornerRadius(source.getCornerRadius());
    tool.setAngle(source.getAngle());
    tool.setHalfAngle(source.getHalfAngle());
    tool.setThreadSpecification(source.getThreadSpecification());
    tool.setPitch(source.getPitch());
    tool.setThreadAngle(source.getThreadAngle());
    tool.setDrillDiameter(source.getDrillDiameter());
    tool.setMetalDuty(source.getMetalDuty());
    QList<CutterProperties> entries = source.getMaterialParams();
    for (CutterProperties &entry : entries) {
        // Entries need ids of their own, because updateCustomTool deletes by propertiesId alone:
        // with a shared id, removing an entry from the copy would also remove it from a custom
        // source.
        entry.propertiesId = Journal::newLibraryId();
        entry.disabled = false;
    }
    tool.setMaterialParams(entries);
    return tool;
}

bool insertCustomTool(const QSqlDatabase &db, const Tool &tool)
{
    QSqlQuery query(db);
    // There are 21 columns but 20 placeholders, since sellProduct is written as a fixed 0 between
    // drillDiameter and metalDuty. The value list below must follow this order, as it is bound by
    // position.
    query.prepare(QStringLiteral(
        "INSERT INTO t_CustomCutterList (cutterId, groupId, cutterName, cutterNumber, "
        "cutterCategoryId, cutterDiameter, cutterStickoutLength, cutterShoulderLength, "
        "cutterFluteLength, cutterMaxDiameter, cutterTipDiameter, cutterCornerRadius, cutterAngle, "
        "cutterHalfAngle, threadSpecification, pitch, threadAngle, drillDiameter, sellProduct, "
        "metalDuty, lastUpdateDate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
        "0, ?, ?)"));
    // The handle diameter goes to cutterDiameter and the cutting diameter to cutterMaxDiameter,
    // the same mapping as in toolFromRecord; swapping them would exchange the two on the next
    // read.
    const QVariantList values = {
        tool.getId(),           tool.getGroupId(),          tool.getToolName(),
        tool.getToolNumber(),   tool.getToolType(),         tool.getHandleDiameter(),
        tool.getStickoutLength(), tool.getShoulderLength(), tool.getFluteLength(),
        tool.getDiameter(),     tool.getTipDiameter(),      tool.getCornerRadius(),
        tool.getAngle(),        tool.getHalfAngle(),        tool.getThreadSpecification(),
        tool.getPitch(),        tool.getThreadAngle(),      tool.getDrillDiameter(),
        tool.getMetalDuty(),    Journal::journalTime()};
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec()) {
        logDatabaseError("Error: Fail to insert data t_CustomCutterList. ", query.lastError());
        return false;
    }
    qCDebug(lcLibrary) << "Success: insert data t_CustomCutterList.";
    // Reached only once the tool row is stored, so a failed insert leaves no entries without a
    // tool. An entry that fails is logged and the others still go in; the result speaks for the
    // tool row alone.
    for (const CutterProperties &entry : tool.getMaterialParams()) {
        QSqlQuery property(db);
        property.prepare(QStringLiteral(
            "INSERT INTO t_CustomerCutterProperties (propertiesId, materialId, cutterID, "
            "spindleSpeed, feedRate, plungeFeedRate, stepDown, stepOver, stepOverPercent, coolant, "
            "lastUpdateDate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        // An entry without an id gets one on the way into the table. The cutterID comes from the
        // tool, which ties the entries to it whatever tool they were taken from.
        const QVariantList entryValues = {
            entry.propertiesId.isEmpty() ? Journal::newLibraryId() : entry.propertiesId,
            entry.materialId, tool.getId(), entry.spindleSpeed, entry.feedRate, entry.plungeFeedRate,
            entry.stepDown, entry.stepOver, entry.stepOverPercent, entry.coolant,
            entry.lastUpdateDate};
        for (const QVariant &value : entryValues)
            property.addBindValue(value);
        if (property.exec())
            qCDebug(lcLibrary) << "Success: insert data t_CustomerCutterProperties.";
        else
            logDatabaseError("Error: Fail to insert t_CustomerCutterProperties. ",
                             property.lastError());
    }
    Journal::stampCustomerChange(db, Journal::journalTime());
    return true;
}

bool deleteCustomTool(const QSqlDatabase &db, const QString &toolId)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("DELETE FROM t_CustomCutterList WHERE cutterId=:cutterId"));
    query.bindValue(QStringLiteral(":cutterId"), toolId);
    if (!query.exec()) {
        logDatabaseError("Error: Fail to delete data t_CustomCutterList. ", query.lastError());
        return false;
    }
    // An unknown id ends here, before anything is queued or stamped, so a deletion that changed
    // nothing leaves no trace in the journal.
    if (query.numRowsAffected() < 1)
        return false;
    Journal::queueDeletion(db, QLatin1String(kCustomToolTable), QStringLiteral("cutterId"), toolId,
                           Journal::journalTime());
    // Cutting data go with their tool; the other side removes them with it.
    QSqlQuery properties(db);
    properties.prepare(
        QStringLiteral("DELETE FROM t_CustomerCutterProperties WHERE cutterID=:cutterId"));
    properties.bindValue(QStringLiteral(":cutterId"), toolId);
    // A failure here is only logged: the tool row is already gone and queued, so the stamp must
    // still move and the result stays true.
    if (!properties.exec())
        logDatabaseError("Error: Fail to delete data t_CustomerCutterProperties. ",
                         properties.lastError());
    Journal::stampCustomerChange(db, Journal::journalTime());
    return true;
}

bool updateCustomTool(const QSqlDatabase &db, const Tool &tool)
{
    QSqlQuery query(db);
    // Neither the group nor g_ID is among the columns set, so an update leaves the tool in its
    // stored group. The id is the last placeholder and must therefore come last in the values.
    query.prepare(QStringLiteral(
        "UPDATE t_CustomCutterList SET cutterName = ?, cutterNumber = ?, cutterCategoryId = ?, "
        "cutterDiameter = ?, cutterStickoutLength = ?, cutterShoulderLength = ?, "
        "cutterFluteLength = ?, cutterMaxDiameter = ?, cutterTipDiameter = ?, "
        "cutterCornerRadius = ?, cutterAngle = ?, cutterHalfAngle = ?, threadSpecification = ?, "
        "pitch = ?, threadAngle = ?, drillDiameter = ?, metalDuty = ?, lastUpdateDate = ? "
        "WHERE cutterId = ?"));
    const QVariantList values = {
        tool.getToolName(),      tool.getToolNumber(),     tool.getToolType(),
        tool.getHandleDiameter(), tool.getStickoutLength(), tool.getShoulderLength(),
        tool.getFluteLength(),   tool.getDiameter(),       tool.getTipDiameter(),
        tool.getCornerRadius(),  tool.getAngle(),          tool.getHalfAngle(),
        tool.getThreadSpecification(), tool.getPitch(),    tool.getThreadAngle(),
        tool.getDrillDiameter(), tool.getMetalDuty(),      Journal::journalTime(),
        tool.getId()};
    for (const QVariant &value : values)
        query.addBindValue(value);
    // No matching row counts as a failure as well. Returning here keeps cutting data from being
    // written for a tool that is not in the table.
    if (!query.exec() || query.numRowsAffected() < 1) {
        logDatabaseError("Error: Fail to update data t_CustomCutterList. ", query.lastError());
        return false;
    }
    // Entries are handled one by one, and stored entries absent from the list are left alone: to
    // remove one, it must be in the list with `disabled` set.
    for (const CutterProperties &entry : tool.getMaterialParams()) {
        QSqlQuery property(db);
        if (entry.disabled) {
            property.prepare(
                QStringLiteral("DELETE FROM t_CustomerCutterProperties WHERE propertiesId = ?"));
            property.addBindValue(entry.propertiesId);
            // Queued only if a row really went. An entry added and switched off before it was ever
            // stored matches nothing and needs no deletion record.
            if (property.exec() && property.numRowsAffected() > 0)
                Journal::queueDeletion(db, QLatin1String(kCustomPropertiesTable),
                                       QStringLiteral("propertiesId"), entry.propertiesId,
                                       Journal::journalTime());
            continue;
        }
        // One statement covers new and edited entries. The replacement rewrites the whole row, so
        // every column to be kept has to be listed here.
        property.prepare(QStringLiteral(
            "INSERT OR REPLACE INTO t_CustomerCutterProperties (propertiesId, materialId, cutterID, "
            "spindleSpeed, feedRate, plungeFeedRate, stepDown, stepOver, stepOverPercent, coolant, "
            "lastUpdateDate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        // Unlike insertCustomTool, which keeps each entry's own date, this stamps every enabled
        // entry with the journal time, edited or not. A fresh id goes to the table only, as `tool`
        // is const; reading the tool again brings it back.
        const QVariantList entryValues = {
            entry.propertiesId.isEmpty() ? Journal::newLibraryId() : entry.propertiesId,
            entry.materialId, tool.getId(), entry.spindleSpeed, entry.feedRate,
            entry.plungeFeedRate, entry.stepDown, entry.stepOver, entry.stepOverPercent,
            entry.coolant, Journal::journalTime()};
        for (const QVariant &value : entryValues)
            property.addBindValue(value);
        if (!property.exec())
            logDatabaseError("Error: Fail to insert t_CustomerCutterProperties. ",
                             property.lastError());
    }
    Journal::stampCustomerChange(db, Journal::journalTime());
    return true;
}

bool insertCustomGroup(const QSqlDatabase &db, const QString &id, const QString &name,
                       const QString &parentId)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("INSERT INTO t_CustomerCutterGroup (cutterGroupid, name, "
                                 "parentId, lastUpdateDate) VALUES (?, ?, ?, ?)"));
    query.addBindValue(id);
    query.addBindValue(name);
    // A top-level group is stored with a NULL parent instead of an empty text.
    query.addBindValue(parentId.isEmpty() ? QVariant(QVariant::String) : QVariant(parentId));
    query.addBindValue(Journal::journalTime());
    if (!query.exec()) {
        logDatabaseError("Error: Fail to insert table. ", query.lastError());
        return false;
    }
    qCDebug(lcLibrary) << "Table insert!";
    // Here and in renameCustomGroup the stamp's result is the return value, whereas the tool
    // functions do not look at it.
    return Journal::stampCustomerChange(db, Journal::journalTime());
}

bool renameCustomGroup(const QSqlDatabase &db, const QString &id, const QString &name)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("UPDATE t_CustomerCutterGroup SET name = ?, lastUpdateDate = ? "
                                 "WHERE cutterGroupid = ?"));
    query.addBindValue(name);
    query.addBindValue(Journal::journalTime());
    query.addBindValue(id);
    if (!query.exec()) {
        logDatabaseError("Error: Fail to update table. ", query.lastError());
        return false;
    }
    qCDebug(lcLibrary) << "Table Update!";
    // An update that matches no group is no SQL error, so the row count has to be checked; an
    // unknown id returns false and does not move the stamp.
    if (query.numRowsAffected() < 1)
        return false;
    return Journal::stampCustomerChange(db, Journal::journalTime());
}

bool deleteCustomGroup(const QSqlDatabase &db, const QString &id)
{
    // Collects whether any of the three deletions removed a row. A group with two tools and no
    // cutting data goes from false to true at the tools and stays true. A failed step is logged
    // and the next still runs. Groups that name this one as parent are not touched.
    bool changed = false;
    QSqlQuery properties(db);
    // Has to run first: the entries are found through the tool rows of the group, and once those
    // are deleted the subquery would match nothing and the entries would stay behind.
    properties.prepare(QStringLiteral("DELETE FROM t_CustomerCutterProperties WHERE cutterID IN "
                                      "(SELECT cutterId FROM t_CustomCutterList WHERE groupId = ?)"));
    properties.addBindValue(id);
    if (properties.exec())
        changed = properties.numRowsAffected() > 0;
    else
        logDatabaseError("Error: Fail to DELETE data from t_CustomerCutterProperties. ",
                         properties.lastError());
    QSqlQuery tools(db);
    tools.prepare(QStringLiteral("DELETE FROM t_CustomCutterList WHERE groupId = ?"));
    tools.addBindValue(id);
    // The earlier result is combined with this one, so cutting data already removed still count
    // when no tool row goes.
    if (tools.exec())
        changed = tools.numRowsAffected() > 0 || changed;
    else
        logDatabaseError("Error: Fail to DELETE data. ", tools.lastError());
    QSqlQuery group(db);
    group.prepare(QStringLiteral("DELETE FROM t_CustomerCutterGroup WHERE cutterGroupid = ?"));
    group.addBindValue(id);
    if (!group.exec()) {
        logDatabaseError("Error: Fail to DELETE data. ", group.lastError());
    } else if (group.numRowsAffected() > 0) {
        qCDebug(lcLibrary) << "Table DELETE!";
        changed = true;
        // One deletion record for the group is all that is queued here; its tools and entries get
        // none of their own.
        Journal::queueDeletion(db, QLatin1String(kCustomGroupTable), QStringLiteral("cutterGroupid"),
                               id, Journal::journalTime());
    }
    if (changed)
        Journal::stampCustomerChange(db, Journal::journalTime());
    return changed;
}

} // namespace ToolStore
