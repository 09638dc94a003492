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

class CutterCmbWgt;
class ObjectChooserRow;
class Paths;
class ProjectManager;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;
class ObjectChooserRow;
class SchemeItemFrame;
class UnitDoubleSpinBox;

namespace schemeui_internal {

// A label (height 18) over `field` (height `fieldHeight`), spacing 8, no
// margins; a `groupHeight` above 0 fixes the group's height.
QWidget *labelledField(const QString &name, const QString &labelName, const QString &text,
                       QWidget *field, int fieldHeight = 32, int groupHeight = 0);
// "Start Depth" and "End Depth" as labelled fields (lineEdit_start_depth, lineEdit_end_depth),
// 3 decimals, appended to `layout`.
void addDepthFields(QVBoxLayout *layout, const QString &startText, const QString &endText,
                    UnitDoubleSpinBox **start, UnitDoubleSpinBox **end);
// The "Recommended tools" button (btnTxtGenerateCutter), the "List of Tools" label and the one
// tool row (lwCutter) of a 3D item, appended to `layout`.
CutterCmbWgt *addToolRow(QVBoxLayout *layout, const QString &buttonText,
                         const QString &labelText, QPushButton **button);
// A 3D item's record is about to go: it stops being the project's current record and the
// chooser (destroyed after the item's destructor body) lets go of it.
void releaseItemRecord(ProjectManager &project, Paths *record, ObjectChooserRow *chooser);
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
// The width an item reports with its height: its own once laid out, else its minimum.
int reportedItemWidth(const QWidget *item);
// Collapsed: the header alone. Expanded: the body fixed at its size hint under the header, plus
// the outer spacing and two spare pixels; both heights are remembered. Reports the item's
// width (its minimum before it has one) and the height.
void layOutBodyUnderHeader(SchemeItemFrame *item, QWidget *body, QVBoxLayout *bodyLayout,
                           int &keptItem, int &keptBody);
// After the collapse flag was stored: collapsing remembers the heights and shows the header
// alone; expanding shows the remembered heights at once, or, without them, lays the item out
// on the next turn of the event loop.
void toggleBodyKeepingHeights(SchemeItemFrame *item, QWidget *body, int &keptItem, int &keptBody);
// A frameless, widget-resizable scroll area ("scrollArea") holding `body` in its contents
// widget (`contentsName`, column `layoutName` with no spacing or margins), returned in
// `contents`.
QScrollArea *scrollingBody(QWidget *body, const QString &contentsName,
                           const QString &layoutName, QWidget **contents);
// Lays out an item whose column `body` scrolls in `scroll` (holding `contents`) inside a list:
// the scroll area takes the column's content height, or what the list's viewport leaves under
// the header when that is less (at least 1 pixel, so outside a list it is 1 high), and then
// scrolls. Reports (width, height) when the item's or the scroll area's height changed.
// Returns the scroll height; -1 when collapsed, which shows the header alone.
int fitScrolledBody(SchemeItemFrame *item, QScrollArea *scroll, QWidget *contents, QWidget *body,
                    QVBoxLayout *column);
// Back to no size limits: 0 to 16777215 both ways.
void clearSizeLimits(QWidget *widget);
// The viewport of the nearest list widget around `widget`; null outside one.
QWidget *enclosingListViewport(const QWidget *widget);
// The height a column needs, laid out afresh: its margins, the spacing between the items it
// shows, for a widget the largest of its minimum, minimum-hint and hint heights, for a nested
// layout the larger of its minimum and hint heights. Spacers and widgets hidden inside `owner`
// do not count; never below the column's minimum height.
int columnContentHeight(QVBoxLayout *column, const QWidget *owner);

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

} // namespace schemeui_internal
