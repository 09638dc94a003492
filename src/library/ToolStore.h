#pragma once

#include "ToolDefaults.h"

#include <project/Tool.h>
#include <project/ToolGroup.h>

#include <QList>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>

// Reads the tool groups, tools and their cutting data from the library
// database and answers the tool lookups over the in-memory group lists. No
// widgets: the tool library dialog holds the lists and calls these. Every
// function takes an open connection; none opens or closes it.
namespace ToolStore {

inline constexpr char kOfficialGroupTable[] = "t_FenrikCutterGroup";
inline constexpr char kOfficialToolTable[] = "t_FenrikCutterList";
inline constexpr char kOfficialPropertiesTable[] = "t_FenrikCutterProperties";
inline constexpr char kCustomGroupTable[] = "t_CustomerCutterGroup";
inline constexpr char kCustomToolTable[] = "t_CustomCutterList";
inline constexpr char kCustomPropertiesTable[] = "t_CustomerCutterProperties";

// Fills `official` and `custom` from the group tables in rowid order, each
// group with its own tools and their cutting data. A list whose group table is
// missing or whose group query fails keeps what it held.
void loadGroupLists(const QSqlDatabase &db, QList<ToolGroup> &official, QList<ToolGroup> &custom);

// One tool row read by column name; missing columns read as empty or 0.
Tool toolFromRecord(const QSqlRecord &row);

// The cutting data of `toolId` from the official or the custom properties
// table, joined with the material tables (entries whose material is unknown
// are dropped). Empty when the query fails.
QList<CutterProperties> readCuttingData(const QSqlDatabase &db, const QString &toolId, bool custom);

// `toolFromRecord` plus its cutting data; the entry for `materialId` also sets
// the tool's top-level cutting values. Always true.
bool readToolRow(const QSqlRecord &row, Tool &tool, const QSqlDatabase &db, bool custom,
                 const QString &materialId);

// The tools of one group (an empty id: the tools without group) with their
// cutting data, in the table's order. Empty when the table is missing or the
// query fails.
QList<Tool> toolsOfGroup(const QSqlDatabase &db, const QString &groupId, bool custom);

// The first tool with `toolId` in the official, then the custom groups.
bool findInGroups(const QList<ToolGroup> &official, const QList<ToolGroup> &custom,
                  const QString &toolId, Tool &tool);

// Database fallback of the lookups: the custom tool table first, then the
// official one. `tool` is left untouched on false.
bool loadToolFromDatabase(const QSqlDatabase &db, const QString &toolId, Tool &tool,
                          const QString &materialId);

// Tools whose shank diameter is exactly one of `diameters` and which have
// cutting data for `filterMaterialId`, official first, each with the cutting
// values of `projectMaterialId` applied. Empty when either input is empty.
QList<Tool> toolsByDiameters(const QList<ToolGroup> &official, const QList<ToolGroup> &custom,
                             const QList<double> &diameters, const QString &filterMaterialId,
                             const QString &projectMaterialId);

// A copy of `source` as a new custom tool: fresh tool and entry ids, its
// geometry and cutting data, none of its picture or chosen material.
Tool cloneTool(const Tool &source);

// Stores a custom tool and its cutting data (entries keep their own dates) and
// moves the library stamp. False when the tool row could not be stored.
bool insertCustomTool(const QSqlDatabase &db, const Tool &tool);

// Deletes a custom tool with its cutting data, queues the deletion and moves
// the library stamp. False when no tool row was deleted.
bool deleteCustomTool(const QSqlDatabase &db, const QString &toolId);

// Stores an edited custom tool: its row and its enabled cutting data carry
// the journal time; switched-off entries are deleted and queued. False when
// the tool row could not be updated.
bool updateCustomTool(const QSqlDatabase &db, const Tool &tool);

// Custom group rows, each with its journal marks. False when no row changed.
bool insertCustomGroup(const QSqlDatabase &db, const QString &id, const QString &name,
                       const QString &parentId);
bool renameCustomGroup(const QSqlDatabase &db, const QString &id, const QString &name);
// Deletes the group, its tools and their cutting data, queues the group.
bool deleteCustomGroup(const QSqlDatabase &db, const QString &id);

} // namespace ToolStore
