#pragma once

#include <QList>
#include <QString>

class Paths;
class ProjectData;
class Tool;

// Keeps tool numbers consistent across the operations of a project: one
// physical tool (same identity key) carries one number everywhere, and one
// number names one tool. Every operation owns its own Tool copies, so these
// functions look at all records at once and renumber them in place.
//
// Each project-wide function takes the records to look at (null entries are
// skipped), e.g. allProjectPaths() of the project being edited. Only
// tools with a non-empty name take part; a number counts as assigned when it
// is above 0. GUI thread only; nothing is saved.

// What a planned change of tools would do to the other records.
struct ToolNumberConflictReport
{
    // Some assigned number would be shared by tools of different keys.
    bool conflict = false;
    // Records whose tools would be renumbered, each once, in the order found.
    QList<Paths *> paths;
};

// Every record of every design item of the project, in design-item order,
// null entries left out. The project keeps ownership.
QList<Paths *> allProjectPaths(const ProjectData &project);

// The tool's id, or "name|type" when the id is empty ("End Mill|1").
QString toolIdentityKey(const Tool &tool);
// As toolIdentityKey(), the empty text for a null tool.
QString toolIdentityKeyOrEmpty(const Tool *tool);
// True when the tool exists and has a name, i.e. takes part in numbering.
bool hasToolIdentity(const Tool *tool);

// Gives `tool` the number its key already has elsewhere, else the number of
// `replacedTool` when nobody else uses it, else the smallest free number.
// `extraTools` (may be null) are tools about to be set; their numbers win for
// their keys. Records equal to `skipPath` are not looked at. Returns 1 when the
// chosen number is also used by a different tool, else 0.
int assignToolNumber(const QList<Paths *> &paths, Tool *tool, const Tool *replacedTool,
                     const Paths *skipPath, const QList<Tool *> *extraTools);

// Numbers the tools of a newly added `path`: known keys take their number from
// the other records (the first record wins), the rest keep a free number or
// take the smallest free ones. Refreshes the label when a number changed.
void harmonizeToolNumbers(const QList<Paths *> &paths, Paths *path);

// Gives `number` to every tool with this key; returns how many records changed
// (their labels are refreshed). An empty key changes nothing.
int applyToolNumber(const QList<Paths *> &paths, const QString &key, int number);

// The assigned number of the first other tool with this key, or -1.
int findToolNumberElsewhere(const QList<Paths *> &paths, const QString &key, const Tool *skipTool,
                            const Paths *skipPath);

// True when a tool other than `skipTool` with a different key has this number.
bool isToolNumberTakenByOther(const QList<Paths *> &paths, const QString &key, int number,
                              const Tool *skipTool);

// What setting `tools` (as they are about to be) would do to the records other
// than `skipPath`.
ToolNumberConflictReport checkToolNumberConflicts(const QList<Paths *> &paths,
                                                  const QList<Tool *> &tools,
                                                  const Paths *skipPath);

// Rewrites the "[T...]" label at the start of the record's name from its
// current tool numbers; a name without a leading label gets one put in front.
// Brackets later in the name are kept.
void refreshToolNumberLabel(Paths *path);
