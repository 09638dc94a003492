#pragma once

// Pieces the scheme items share: the labelled input group, id conversion for
// the recommendation, and the rows a role answer makes in a tool list.

#include <project/FaceSelection.h>
#include <toolrec/RecommendationTypes.h>

#include <QByteArray>
#include <QList>
#include <QString>

#include <string>
#include <vector>

class QVBoxLayout;
class QWidget;
class ObjectChooserRow;
class SchemeItemFrame;

namespace scheme_internal {

// A label (height 18) over `field` (height `fieldHeight`), spacing 8, no
// margins; a `groupHeight` above 0 fixes the group's height.
QWidget *labelledField(const QString &name, const QString &labelName, const QString &text,
                       QWidget *field, int fieldHeight = 32, int groupHeight = 0);
QList<QByteArray> meshIdList(const std::vector<std::string> &ids);
// The tool's id is among `tools`.
bool offersTool(const QList<Tool> &tools, const Tool &tool);
// The entry at `index` when it offers `tool`, else the first other one that
// does, else the one at `index`, else the first (empty without entries).
RecommendedTool pickEntryForTool(const std::vector<RecommendedTool> &entries, const Tool &tool,
                                 int index);
// A row showing the entry's tool among its alternatives.
RecommendedTool offeredRow(const RecommendedTool &entry);
// A row keeping `kept` as its tool, also when the entry no longer offers it.
RecommendedTool keptRow(const RecommendedTool &entry, const Tool &kept);
// Collapsed: the header alone; otherwise the body's laid-out height under it.
void resizeToBody(SchemeItemFrame *item, QWidget *body, QVBoxLayout *bodyLayout);

// The hole items (3D drilling and thread):
// the library tool of a stored id, else `fallback`; overlong ids are not looked up.
Tool libraryToolOr(const QString &id, const Tool &fallback);
// Some entry names a tool with an id.
bool offersIdentifiedTool(const RecommendationResult &result);
// A hole-milling request for holes of `minDiameter` (mm) down to `depth` on `faces`.
RecommendationRequest holeMillingRequest(const QString &name, const std::vector<std::string> &ids,
                                         const FaceSelectionMap &faces, double depth,
                                         double minDiameter);
// The chooser's same-diameter and same-depth switches reach the running hole choice.
void connectHoleMatchSwitches(QObject *context, ObjectChooserRow *row);

} // namespace scheme_internal
