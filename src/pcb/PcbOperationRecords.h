#pragma once

// What every board operation is built from: the board's processes turned into ordinary
// operation records (contour for the outline, drilling for holes and dowel pins, pocket for
// hole pockets, solder mask and copper, laser vector for silkscreen). The process queries over
// the PCB document, the tool check against a library snapshot, the common construction of a
// record and the side each record is made for. The scene is reached only through the caller's
// geometry source, so everything here is plain values. GUI thread (the document has no lock).

#include "PcbOutlineState.h"
#include "PcbToolRules.h"

#include <project/PcbProjectState.h>

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class Paths;
class ProjectData;
class Tool;

// Board side of each operation a run made: 1 Top, 2 Bottom.
using PcbOperationSides = QHash<const Paths *, int>;

// The scene line meshes the board's processes machine, as the work area collects them
// (ordered, each id once). Each collector with a message is false, the user's text in
// message when given, for an empty list.
class PcbGeometrySource
{
public:
    virtual ~PcbGeometrySource() = default;
    // The strategy's copper sources' basic geometry, outline segments not taken out.
    virtual bool copperMeshIds(const PcbLayerStrategy &strategy, QStringList &ids,
                               QString *message) = 0;
    virtual bool silkscreenMeshIds(const PcbLayerStrategy &strategy, QStringList &ids,
                                   QString *message) = 0;
    virtual bool solderMaskMeshIds(const PcbLayerStrategy &strategy, QStringList &ids,
                                   QString *message) = 0;
    // Meshes of the references; unresolved, when given, counts those that named meshes of
    // which none is left (they never stand for their whole layer).
    virtual QStringList featureMeshIds(const QList<PcbGraphicsReference> &references,
                                       int *unresolved) = 0;
    // The fallback's contour (one id) for the side; empty when it cannot be resolved, with
    // the reason in message when given.
    virtual QStringList outlineFallbackMeshIds(const PcbOutlineFallback &fallback, int side,
                                               QString *message) = 0;
    // The strategy's mapped Outline layers for the side.
    virtual QStringList outlineSourceMeshIds(const PcbLayerStrategy &strategy, int side) = 0;
    // The side's manual outline when it resolves, else its mapped Outline layers.
    virtual QStringList outlineMeshIdsForSide(int side) = 0;
    // The ids with the segments on the side's board outline taken out, into kept; false with
    // the reason in message when the copper leaves nothing of the board to machine.
    virtual bool filterCopperMeshesForSide(int side, const QStringList &ids, QStringList &kept,
                                           QString *message) = 0;
    virtual PcbOutlineSideStatus outlineStatusForSide(int side) = 0;
    // For each straight slot outline of the ids, the slot's centre line as an open line mesh
    // (width the slot's, mm), in centres; the ids of no straight slot go to rest unchanged.
    virtual void slotCentreLineMeshIds(const QStringList &ids, double width, QStringList &centres,
                                       QStringList &rest)
    {
        centres.clear();
        rest = ids;
    }
};

// What a board's checks and creators read: the project (its PCB document and stock), the tool
// library and, for the checks that look at geometry and for creation, the scene's geometry.
struct PcbOperationInputs
{
    const ProjectData *project = nullptr;
    const PcbToolLibrary *library = nullptr;
    PcbGeometrySource *geometry = nullptr;

    const PcbProjectState &state() const;
    // The stock's height, mm: the through depth of drilling and the outline.
    double stockThickness() const;
};

// Insertion-ordered ids, each once; empty ids never enter.
class OrderedIdSet
{
public:
    // True when the id was new.
    bool appendUniqueId(const QString &id);
    const QStringList &ids() const { return m_ids; }

private:
    QStringList m_ids;
    QSet<QString> m_seen;
};

// -- messages and labels --

// "Bottom" for side 2, "Top" for any other value; translated.
QString pcbSideLabel(int side);
// Assigns when an output is given.
void setPcbMessage(QString *message, const QString &text);

// The id, trimmed, empty: "Select a machining tool for %1." without a lookup; an id the
// library lacks: "The selected tool for %1 is no longer available.". The library's copy in
// tool on success, message untouched.
bool checkPcbTool(const PcbToolLibrary &library, const QString &toolId, const QString &label,
                  Tool &tool, QString *message);

// -- process queries over the document --

// Enabled Silkscreen (Soldermask) strategies of Top in list order, then those of Bottom.
QList<const PcbLayerStrategy *> silkscreenStrategies(const PcbProjectState &state);
QList<const PcbLayerStrategy *> solderMaskStrategies(const PcbProjectState &state);
// Each strategy through check in list order; the first it refuses stops the walk with its side
// in side (0 when none is refused) and its message left as the check wrote it, else the
// message is cleared.
bool checkEachPcbStrategy(const QList<const PcbLayerStrategy *> &strategies,
                          const std::function<bool(const PcbLayerStrategy &)> &check,
                          QString *message, int *side);
bool hasSilkscreenProcess(const PcbProjectState &state);
bool hasSolderMaskProcess(const PcbProjectState &state);
// An enabled Drill strategy on any side.
bool hasDrillProcess(const PcbProjectState &state);
// Drilling, an enabled Outline strategy, or a machinable outline fallback.
bool hasMechanicalProcess(const PcbProjectState &state);
// Enabled copper strategies, either side, in list order.
QList<const PcbLayerStrategy *> copperStrategies(const PcbProjectState &state);
// Enabled, on a side, and that side's Drill strategy enabled.
bool isDrillGroupActive(const PcbProjectState &state, const PcbDrillGroup &group);
bool hasEnabledStrategy(const PcbProjectState &state, int side, PcbLayerType type);
// Enabled, machining switched on and a contour mode.
bool isMachinableOutlineFallback(const PcbOutlineFallback &fallback);
// A double-sided board is always cut out from the Bottom.
int outlineExecutionSide(const PcbProjectState &state, int side);
// The first enabled fallback with a contour mode on the outline side (the board mode's side,
// else the stored outline side, else Top); machining switch not looked at. Null when none.
const PcbOutlineFallback *findOutlineFallbackForOutlineSide(const PcbProjectState &state);

// The parameter of the key as the type, the fallback when it is missing or of another type.
bool strategyBool(const PcbLayerStrategy &strategy, const QString &key, bool fallback);
double strategyDouble(const PcbLayerStrategy &strategy, const QString &key, double fallback);
int strategyInt(const PcbLayerStrategy &strategy, const QString &key, int fallback);
// "geometrySource", "mappedSoldermask" when absent.
QString solderMaskGeometrySource(const PcbLayerStrategy &strategy);

// "[T3]Outline" gives "Outline": the text after the first ']', trimmed; a name without one
// comes back as it is.
QString stripToolNumberPrefix(const QString &name);

// -- construction of one record --

// Steps shared by every creator: the type's default file over the constructor's values (a
// missing file leaves them), no rotary angle (a board is machined on three axes), the tool
// copied in (none for laser records), a new braced id, the
// tool-number prefix and the label as name, the meshes and their count. Then the caller sets
// its own fields and the depths, and hands the record to appendPcbRecord.
void preparePcbRecord(Paths &record, const Tool *tool, const QString &label,
                      const QStringList &meshIds);
template <class Record>
std::unique_ptr<Record> newPcbRecord(const Tool *tool, const QString &label,
                                     const QStringList &meshIds)
{
    auto record = std::make_unique<Record>();
    preparePcbRecord(*record, tool, label, meshIds);
    return record;
}
// Start depth 0, end depth as given.
void setPcbRecordDepths(Paths &record, double endDepth);
// Appended to out (which owns it), its side entered when sides is given, the counter raised.
void appendPcbRecord(QList<Paths *> &out, std::unique_ptr<Paths> record, int side, int *counter,
                     PcbOperationSides *sides);
// Deletes the records, forgets their sides and empties the list: a creator that fails leaves
// nothing behind.
void discardPcbRecords(QList<Paths *> &records, PcbOperationSides *sides);
