#pragma once

// The board outline's state per side, over the PCB document: which side carries the outline,
// the outline fallback record of each side with its state word, the commands that change it,
// the source layer it is taken from, and the status the outline cards show. The scene work
// (detection, building and removing generated outlines) is asked of the caller's services.
// Every command returns whether it changed the document and refuses a read-only one. Plain
// values; GUI thread (the two process-wide tables are not locked).

#include "PcbAutoAlignment.h"
#include "PcbGeneratedOutline.h"
#include "PcbOutlineCenterline.h"

#include <project/PcbProjectState.h>

#include <QList>
#include <QString>
#include <QStringList>

#include <map>

// What the outline state needs from the scene.
class PcbOutlineServices
{
public:
    virtual ~PcbOutlineServices() = default;
    virtual PcbOutlineDetection detect(int side, const QString &sourceId) = 0;
    virtual PcbOutlineBuildResult generate(const PcbOutlineFallback &fallback, int side) = 0;
    virtual PcbOutlineBuildResult buildCenterline(const PcbOutlineFallback &fallback,
                                                  int side) = 0;
    virtual void discardGenerated(const PcbOutlineFallback &fallback) = 0;
    // The side's derived outline layer exists in the project.
    virtual bool generatedObjectExists(int side) = 0;
    virtual void removeGeneratedObjects(int side) = 0;
    // The ids of the layer entries the source has on the side.
    virtual QList<int> graphicsIdsForSide(const PcbSource &source, int side) = 0;
    // The largest closed loop of the sources, as one reference.
    virtual PcbOutlineDatum findOutline(const QList<PcbSource> &sources) = 0;
    virtual void markModified() = 0;
};

// Keyed by fallback id: the source the user chose, and the contours detection proposed (an
// empty list still says it ran).
struct PcbOutlineTables
{
    std::map<QString, QString> rememberedOutlineSources;
    std::map<QString, QStringList> detectedOutlineContours;
};
PcbOutlineTables &pcbOutlineTables();

struct PcbOutlineSideStatus
{
    bool sideInUse = false;
    bool mappedOutlineAvailable = false;
    bool isOutlineSide = false;
    bool topLocked = false;
    bool ready = false;
    bool inferred = false;
    bool userCleared = false;
    bool machiningEnabled = false;
    int contourMode = 1;
    int referenceCount = 0;
    QString sourceId;
    QStringList detectedMeshUuids;
    QString message;
};

// SingleTop: Top; SingleBottom: Bottom; DoubleSided: Bottom when the stored outline side is
// Bottom, else Top; 0 for any other board mode.
int pcbEffectiveOutlineSide(const PcbProjectState &state);
PcbOutlineFallback *pcbFindOutlineFallback(PcbProjectState &state, int side);
const PcbOutlineFallback *pcbFindOutlineFallback(const PcbProjectState &state, int side);
// Made empty (double line, "Missing") when the side has none.
PcbOutlineFallback &pcbEnsureOutlineFallback(PcbProjectState &state, int side);
bool pcbHasMappedOutlineLayer(const PcbProjectState &state);
// A double-sided board's Bottom while the Top fallback machines the outline.
bool pcbIsTopOutlineLocked(const PcbProjectState &state, int side);
QString pcbOutlineFallbackKey(const PcbOutlineFallback &fallback);
int pcbOutlineReferenceCount(const PcbOutlineFallback &fallback);

bool pcbClearOutline(PcbProjectState &state, int side, bool keepMissing,
                     PcbOutlineServices &services);
bool pcbSetOutlineMode(PcbProjectState &state, int side, int mode, PcbOutlineServices &services);
bool pcbSelectOutlineSource(PcbProjectState &state, int side, const QString &sourceId,
                            PcbOutlineServices &services);
bool pcbSetOutlineSourceSide(PcbProjectState &state, int side, PcbOutlineServices &services);
bool pcbSetOutlineMachiningEnabled(PcbProjectState &state, int side, bool on);
bool pcbSetOutlineTool(PcbProjectState &state, int side, const QString &toolId);
bool pcbAssignOutlineReferences(PcbOutlineFallback &fallback, int side,
                                const QList<PcbGraphicsReference> &references,
                                const QString &stateWord, PcbContourMode mode);
void pcbMarkGeneratedOutline(PcbProjectState &state, int generatedSide,
                             PcbOutlineServices &services);
bool pcbReconcileGeneratedOutlines(PcbProjectState &state, bool isPcbProject,
                                   PcbOutlineServices &services);
// Brings the side's fallback up to date (nothing changes while read-only) and returns its
// status.
PcbOutlineSideStatus pcbSynchronizeOutlineSide(PcbProjectState &state, int side, bool isPcbProject,
                                               bool &changed, PcbOutlineServices &services);

bool pcbCanProvideOutlineForSide(const PcbSource &source, int side);
QStringList pcbOutlineSourceCandidates(const PcbProjectState &state, int side);
QString pcbSourceOwningReferences(const PcbProjectState &state, int side,
                                  const QList<PcbGraphicsReference> &references,
                                  PcbOutlineServices &services);
QString pcbDefaultOutlineSource(const PcbProjectState &state, int side,
                                PcbOutlineServices &services);
// The references of what the user selected on the default source as the side's outline;
// false, with the user's text in message when given, leaving the fallback as it was.
bool pcbUseReferencesAsOutline(PcbProjectState &state, int side,
                               const QList<PcbGraphicsReference> &references, QString *message,
                               PcbOutlineServices &services);
PcbOutlineSideStatus pcbOutlineStatusForSide(const PcbProjectState &state, int side,
                                             PcbOutlineServices &services);

QString pcbOutlineNotOnThisPageText();
QString pcbOutlineNoSourceText();
