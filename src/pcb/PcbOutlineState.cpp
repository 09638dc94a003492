/*
 * Keeps each side's board-outline record in step with the project: which contours are picked, in
 * which mode, and whether they are machined. User edits and the synchronizing pass change the
 * record in PcbProjectState and, where its contours change, drop the geometry generated from it
 * through PcbOutlineServices. Detection results and remembered sources live outside the project,
 * in a static table keyed by the record. A pass reconciles generated objects first, then ensures,
 * detects or resets the record, and derives the status to show last. The effective outline side
 * and the Top lock decide which edits are accepted.
 */
#include "PcbOutlineState.h"

#include <QCoreApplication>
#include <QUuid>

namespace {

// Has to equal the context in the QT_TRANSLATE_NOOP entries below; otherwise translate finds no
// entry and returns the English source.
const char *const kStateContext = "PcbOutlineState";

QString stateText(const char *source)
{
    return QCoreApplication::translate(kStateContext, source);
}

QString freshUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Sides travel as 1 for Top and 2 for Bottom; another number becomes Unassigned.
PcbSide sideOf(int side)
{
    return side == 2 ? PcbSide::Bottom : side == 1 ? PcbSide::Top : PcbSide::Unassigned;
}

// DoubleLine builds a centerline from two contours; the other modes, Disabled included, count as
// needing one.
int neededCount(PcbContourMode mode)
{
    return mode == PcbContourMode::DoubleLine ? 2 : 1;
}

bool isComplete(const PcbOutlineFallback &f)
{
    return f.enabled && pcbOutlineReferenceCount(f) == neededCount(f.contourMode);
}

// A missing entry lets a later pass detect again, whereas an entry with an empty list records that
// detection ran and had nothing to offer.
void forgetDetection(const PcbOutlineFallback &f)
{
    pcbOutlineTables().detectedOutlineContours.erase(pcbOutlineFallbackKey(f));
}

QString availableWord(const PcbProjectState &state)
{
    return pcbHasMappedOutlineLayer(state) ? QStringLiteral("MappedOutlineAvailable")
                                           : QStringLiteral("Missing");
}

// Emptied as a source change or a side move leaves it.
void empty(PcbOutlineFallback &f, const PcbProjectState &state)
{
    // The record's id stays, and so do its contour mode, tool and execution side.
    forgetDetection(f);
    f.independentLayerState = availableWord(state);
    f.enabled = f.machiningEnabled = false;
    f.objectReferences.clear();
}

// Stricter than sideInUse: a double-sided board uses both sides, but just one of them is the
// outline side.
bool isOutlineSide(const PcbProjectState &state, int side)
{
    return (side == 1 || side == 2) && side == pcbEffectiveOutlineSide(state);
}

bool sideInUse(const PcbProjectState &state, int side)
{
    switch (state.boardMode) {
    case PcbBoardMode::SingleTop:
        return side == 1;
    case PcbBoardMode::SingleBottom:
        return side == 2;
    case PcbBoardMode::DoubleSided:
        return side == 1 || side == 2;
    default:
        return false;
    }
}

// The outline is machined from one side, so this follows when Top takes it over. Callers that
// report by their own return value leave changed null.
void switchBottomMachiningOff(PcbProjectState &state, bool *changed = nullptr)
{
    if (PcbOutlineFallback *bottom = pcbFindOutlineFallback(state, 2);
        bottom && bottom->machiningEnabled) {
        bottom->machiningEnabled = false;
        if (changed)
            *changed = true;
    }
}

} // namespace

// One instance for the process, made on the first call and shared by every project state. It is
// not part of a record, so copying an old record back does not undo changes made here.
PcbOutlineTables &pcbOutlineTables()
{
    static PcbOutlineTables tables;
    return tables;
}

// An unassigned source side on a double-sided board counts as Top. With 0 no side carries the
// outline, and isOutlineSide refuses both.
int pcbEffectiveOutlineSide(const PcbProjectState &state)
{
    switch (state.boardMode) {
    case PcbBoardMode::SingleTop:
        return 1;
    case PcbBoardMode::SingleBottom:
        return 2;
    case PcbBoardMode::DoubleSided:
        return state.outlineSourceSide == PcbSide::Bottom ? 2 : 1;
    default:
        return 0;
    }
}

// Gives the first record of the side, or null. The pointer leads into the list, so it is good
// until the list grows or shrinks.
PcbOutlineFallback *pcbFindOutlineFallback(PcbProjectState &state, int side)
{
    for (PcbOutlineFallback &fallback : state.outlineFallbacks)
        if (static_cast<int>(fallback.side) == side)
            return &fallback;
    return nullptr;
}

const PcbOutlineFallback *pcbFindOutlineFallback(const PcbProjectState &state, int side)
{
    return pcbFindOutlineFallback(const_cast<PcbProjectState &>(state), side);
}

// A new record starts in DoubleLine with the word Missing, which leaves it open to detection by
// the synchronizing pass. Appending can move the list, so pointers to other records have to be
// looked up again afterwards.
PcbOutlineFallback &pcbEnsureOutlineFallback(PcbProjectState &state, int side)
{
    if (PcbOutlineFallback *found = pcbFindOutlineFallback(state, side))
        return *found;
    PcbOutlineFallback made;
    made.fallbackId = freshUuid();
    made.taskId = freshUuid();
    made.side = made.executionSide = sideOf(side);
    made.contourMode = PcbContourMode::DoubleLine;
    made.independentLayerState = QStringLiteral("Missing");
    state.outlineFallbacks << made;
    return state.outlineFallbacks.last();
}

// An Outline source that is not ready for machining does not count, so the project is then handled
// as unmapped, with detection and manual picks.
bool pcbHasMappedOutlineLayer(const PcbProjectState &state)
{
    for (const PcbSource &source : state.sources)
        if (source.layerType == PcbLayerType::Outline && source.isReadyForMachining())
            return true;
    return false;
}

// The Top record goes first: while it is enabled and machined, edits of the Bottom outline are
// refused. This looks at the record alone and not at outlineSourceSide.
bool pcbIsTopOutlineLocked(const PcbProjectState &state, int side)
{
    if (state.boardMode != PcbBoardMode::DoubleSided || side != 2)
        return false;
    const PcbOutlineFallback *top = pcbFindOutlineFallback(state, 1);
    return top && top->enabled && top->machiningEnabled &&
           top->contourMode != PcbContourMode::Disabled;
}

QString pcbOutlineFallbackKey(const PcbOutlineFallback &fallback)
{
    // The id keeps table entries of different records apart; the side word stands in for a record
    // that has none.
    if (!fallback.fallbackId.isEmpty())
        return fallback.fallbackId;
    return fallback.side == PcbSide::Bottom ? QStringLiteral("bottom") : QStringLiteral("top");
}

// Counts meshes and not references: a single reference with two mesh uuids already makes a
// DoubleLine pair.
int pcbOutlineReferenceCount(const PcbOutlineFallback &fallback)
{
    int count = 0;
    for (const PcbGraphicsReference &reference : fallback.objectReferences)
        count += reference.meshUuids.size();
    return count;
}

// The word left behind decides what follows: UserCleared keeps the synchronizing pass from
// detecting again, while Missing, which the reconciling step asks for, allows it. Refusals come
// before a record is made, so they leave the state as it was.
bool pcbClearOutline(PcbProjectState &state, int side, bool keepMissing,
                     PcbOutlineServices &services)
{
    if (state.preservedNewerSchema || !isOutlineSide(state, side) ||
        pcbIsTopOutlineLocked(state, side))
        return false;
    PcbOutlineFallback &f = pcbEnsureOutlineFallback(state, side);
    forgetDetection(f);
    services.discardGenerated(f);
    f.independentLayerState =
        keepMissing ? QStringLiteral("Missing") : QStringLiteral("UserCleared");
    f.enabled = f.machiningEnabled = false;
    // DoubleLine survives clearing, so a new pair can be picked at once; Disabled ends up as
    // SingleLine.
    if (f.contourMode != PcbContourMode::DoubleLine)
        f.contourMode = PcbContourMode::SingleLine;
    f.objectReferences.clear();
    f.executionSide = sideOf(side);
    return true;
}

// Changes the mode but keeps the picked references. Without a mapped layer, a pair switched to
// SingleLine has 2 meshes where 1 is needed, so the record goes off as UserCleared; switching back
// finds 2 of 2 and enables it again as Manual.
bool pcbSetOutlineMode(PcbProjectState &state, int side, int mode, PcbOutlineServices &services)
{
    if (state.preservedNewerSchema || (mode != 1 && mode != 2) || !isOutlineSide(state, side) ||
        pcbIsTopOutlineLocked(state, side))
        return false;
    PcbOutlineFallback &f = pcbEnsureOutlineFallback(state, side);
    const auto newMode = static_cast<PcbContourMode>(mode);
    if (f.contourMode == newMode)
        return false;
    // Both the offered contours and the generated geometry belong to the old mode, so they go
    // before the new mode is written.
    forgetDetection(f);
    services.discardGenerated(f);
    f.contourMode = newMode;
    f.side = f.executionSide = sideOf(side);
    const bool mapped = pcbHasMappedOutlineLayer(state);
    const bool fits = pcbOutlineReferenceCount(f) == neededCount(newMode);
    if (!mapped && fits) {
        f.enabled = f.machiningEnabled = true;
        f.independentLayerState = QStringLiteral("Manual");
    } else {
        f.enabled = f.machiningEnabled = false;
        f.independentLayerState = fits ? QStringLiteral("Manual") : QStringLiteral("UserCleared");
    }
    // Beside a mapped layer a complete pair is usable but not switched on for machining, the same
    // state that synchronizeMapped keeps.
    if (mapped && newMode == PcbContourMode::DoubleLine && fits) {
        f.enabled = true;
        return true;
    }
    // Nothing to look for: the picks suffice, or the mapped layer itself serves as the single
    // line.
    if (fits || (mapped && newMode == PcbContourMode::SingleLine))
        return true;
    // The record now says UserCleared, which stops the synchronizing pass from detecting, so
    // contours to offer are looked up here. They are stored just when they suit the chosen mode.
    const QString source = pcbDefaultOutlineSource(state, side, services);
    if (!source.isEmpty()) {
        const PcbOutlineDetection found = services.detect(side, source);
        if (found.found && found.contourMode == newMode)
            pcbOutlineTables().detectedOutlineContours[pcbOutlineFallbackKey(f)] =
                found.meshUuids;
    }
    return true;
}

// Returns true when the choice replaces the source in effect, which empties the record; a source
// that is no candidate for the side is refused.
bool pcbSelectOutlineSource(PcbProjectState &state, int side, const QString &sourceId,
                            PcbOutlineServices &services)
{
    if (state.preservedNewerSchema || !pcbOutlineSourceCandidates(state, side).contains(sourceId))
        return false;
    PcbOutlineFallback &f = pcbEnsureOutlineFallback(state, side);
    // Read before the table is written, since the remembered entry takes part in finding the
    // default.
    const QString before = pcbDefaultOutlineSource(state, side, services);
    pcbOutlineTables().rememberedOutlineSources[pcbOutlineFallbackKey(f)] = sourceId;
    if (before == sourceId)
        return false;
    services.discardGenerated(f);
    // The references have to go: pcbDefaultOutlineSource puts their owner ahead of the remembered
    // source, so keeping them would hide the new choice.
    empty(f, state);
    f.executionSide = sideOf(side);
    return true;
}

// Moves the outline to the other side of a double-sided board. Machining moves along if the new
// side has a usable outline, and the old side keeps its references, so moving back can take them
// up again.
bool pcbSetOutlineSourceSide(PcbProjectState &state, int side, PcbOutlineServices &services)
{
    if (state.preservedNewerSchema || state.boardMode != PcbBoardMode::DoubleSided ||
        (side != 1 && side != 2))
        return false;
    const int current = pcbEffectiveOutlineSide(state);
    // The effective side alone is not enough: with an unassigned source side it is already 1, yet
    // choosing Top still has to be written down.
    if (side == current && state.outlineSourceSide == sideOf(side))
        return false;
    pcbEnsureOutlineFallback(state, side);
    // Both looked up after any record was made: the list may have grown.
    PcbOutlineFallback *fresh = pcbFindOutlineFallback(state, side);
    PcbOutlineFallback *old = pcbFindOutlineFallback(state, current);
    // A half-made pick on the new side is dropped, while a complete one is taken over with its
    // references.
    if (!isComplete(*fresh))
        empty(*fresh, state);
    // Read before the old record is switched off below. With Top machined and an empty Bottom,
    // carry is true but Bottom stays off, because its record is not enabled.
    const bool carry = old && old->machiningEnabled;
    if (old && old != fresh) {
        services.discardGenerated(*old);
        old->machiningEnabled = false;
        // A tool chosen earlier for the new side wins over the one handed on.
        if (fresh->toolId.isEmpty())
            fresh->toolId = old->toolId;
    }
    state.outlineSourceSide = sideOf(side);
    fresh->machiningEnabled =
        carry && fresh->enabled && fresh->contourMode != PcbContourMode::Disabled;
    services.discardGenerated(*fresh);
    if (fresh->enabled && fresh->contourMode != PcbContourMode::Disabled)
        services.generate(*fresh, side);
    return true;
}

bool pcbSetOutlineMachiningEnabled(PcbProjectState &state, int side, bool on)
{
    if (state.preservedNewerSchema || !isOutlineSide(state, side))
        return false;
    PcbOutlineFallback *f = pcbFindOutlineFallback(state, side);
    if (!f || !f->enabled || f->machiningEnabled == on)
        return false;
    // The lock bars switching on alone, so machining on the Bottom can still be switched off while
    // the Top holds it.
    if (on && pcbIsTopOutlineLocked(state, side))
        return false;
    f->machiningEnabled = on;
    if (on && side == 1)
        switchBottomMachiningOff(state);
    return true;
}

bool pcbSetOutlineTool(PcbProjectState &state, int side, const QString &toolId)
{
    if (state.preservedNewerSchema || !isOutlineSide(state, side) ||
        pcbIsTopOutlineLocked(state, side))
        return false;
    PcbOutlineFallback *f = pcbFindOutlineFallback(state, side);
    if (!f || !f->enabled || f->toolId == toolId)
        return false;
    f->toolId = toolId;
    return true;
}

// Replaces the picks and switches both use and machining on. The mesh count is not compared with
// the mode here; pcbUseReferencesAsOutline does that beforehand. Empty references leave the record
// untouched.
bool pcbAssignOutlineReferences(PcbOutlineFallback &f, int side,
                                const QList<PcbGraphicsReference> &references,
                                const QString &stateWord, PcbContourMode mode)
{
    if (references.isEmpty())
        return false;
    f.side = f.executionSide = sideOf(side);
    f.independentLayerState = stateWord;
    f.contourMode = mode;
    f.enabled = f.machiningEnabled = true;
    f.objectReferences = references;
    if (f.taskId.isEmpty())
        f.taskId = freshUuid();
    return true;
}

// Records in the outline side's word that an object was generated for generatedSide, which need
// not be the outline side itself.
void pcbMarkGeneratedOutline(PcbProjectState &state, int generatedSide,
                             PcbOutlineServices &services)
{
    PcbOutlineFallback *f = pcbFindOutlineFallback(state, pcbEffectiveOutlineSide(state));
    if (!f || !f->enabled || state.preservedNewerSchema ||
        (generatedSide != 1 && generatedSide != 2))
        return;
    // The side numbers serve as bits: a word that holds 1 for Top, joined with 2 for Bottom, gives
    // 3 for both.
    const QString word =
        pcbGeneratedOutlineWord(pcbGeneratedOutlineBits(f->independentLayerState) | generatedSide);
    // An unchanged word must not mark the project modified, as this runs in each reconciling pass
    // where an object exists.
    if (word == f->independentLayerState)
        return;
    f->independentLayerState = word;
    services.markModified();
}

// Compares the sides noted in the record's word with the objects that exist. True means that the
// outline was cleared because a noted object is gone.
bool pcbReconcileGeneratedOutlines(PcbProjectState &state, bool isPcbProject,
                                   PcbOutlineServices &services)
{
    if (!isPcbProject || state.preservedNewerSchema)
        return false;
    const int outlineSide = pcbEffectiveOutlineSide(state);
    if (const PcbOutlineFallback *f = pcbFindOutlineFallback(state, outlineSide);
        f && f->enabled) {
        const int bits = pcbGeneratedOutlineBits(f->independentLayerState);
        if (((bits & 1) && !services.generatedObjectExists(1)) ||
            ((bits & 2) && !services.generatedObjectExists(2))) {
            // Missing rather than UserCleared, so the synchronizing pass may detect anew. If
            // clearing is refused, the remaining objects are left alone too.
            if (!pcbClearOutline(state, outlineSide, true, services))
                return false;
            // The outline is given up as a whole, so the object of the other side goes as well.
            services.removeGeneratedObjects(1);
            services.removeGeneratedObjects(2);
            services.markModified();
            return true;
        }
    }
    // The other direction: an object that exists but is not noted gets its bit. Such a change is
    // reported through markModified, and the result stays false.
    for (int side : {1, 2})
        if (services.generatedObjectExists(side))
            pcbMarkGeneratedOutline(state, side, services);
    return false;
}

namespace {

// The empty form; a change unless the record had it already.
bool resetFallback(PcbOutlineFallback &f, int side, const QString &word, PcbContourMode mode,
                   PcbOutlineServices &services)
{
    services.discardGenerated(f);
    // Compared before the fields are written, so a pass over a record that is already empty
    // reports no change and callers do not see one in every pass.
    const bool already = f.side == sideOf(side) && f.executionSide == sideOf(side) &&
                         f.independentLayerState == word && !f.enabled && !f.machiningEnabled &&
                         f.objectReferences.isEmpty() && f.contourMode == mode;
    f.side = f.executionSide = sideOf(side);
    f.independentLayerState = word;
    f.enabled = f.machiningEnabled = false;
    f.contourMode = mode;
    f.objectReferences.clear();
    return !already;
}

// For a project with a ready Outline layer. SingleLine uses that layer directly and keeps the
// record off; DoubleLine enables the record when two meshes are picked. Machining from the record
// is off in both cases.
void synchronizeMapped(PcbProjectState &state, PcbOutlineFallback &f, int side,
                       const QString &source, bool &changed, PcbOutlineServices &services)
{
    auto &detected = pcbOutlineTables().detectedOutlineContours;
    const QString key = pcbOutlineFallbackKey(f);
    const bool userCleared = f.independentLayerState == QLatin1String("UserCleared");
    // Detection runs once per table entry, and not over a user's pick or clearing. Writing the
    // entry below, even an empty one, is what ends the repetition.
    if (f.independentLayerState != QLatin1String("Manual") && !userCleared &&
        f.objectReferences.isEmpty() && !detected.count(key)) {
        const PcbOutlineDetection found = source.isEmpty() ? PcbOutlineDetection()
                                                           : services.detect(side, source);
        f.contourMode = found.found ? found.contourMode : PcbContourMode::SingleLine;
        // A single contour found here is not offered, because the mapped layer already serves as
        // one.
        detected[key] = found.found && found.contourMode == PcbContourMode::DoubleLine
                            ? found.meshUuids
                            : QStringList();
        changed = true;
    }
    f.side = f.executionSide = sideOf(side);
    const QString target =
        userCleared ? QStringLiteral("UserCleared") : QStringLiteral("MappedOutlineAvailable");
    if (f.contourMode == PcbContourMode::DoubleLine) {
        const bool two = pcbOutlineReferenceCount(f) == 2;
        if (f.enabled != two || f.machiningEnabled) {
            f.enabled = two;
            f.machiningEnabled = false;
            changed = true;
        }
        // With two picks the word stays, so Manual or the note of generated objects is not lost.
        if (!two && f.independentLayerState != target) {
            f.independentLayerState = target;
            changed = true;
        }
        return;
    }
    // Geometry generated from an earlier pair must not remain beside the layer that now serves
    // directly.
    services.discardGenerated(f);
    if (f.contourMode != PcbContourMode::SingleLine || f.independentLayerState != target ||
        f.enabled || f.machiningEnabled) {
        f.contourMode = PcbContourMode::SingleLine;
        f.independentLayerState = target;
        f.enabled = f.machiningEnabled = false;
        changed = true;
    }
}

// For a project without a ready Outline layer. The order matters: the Top lock ends the pass
// first, then detection may fill an unpicked record, and just what remains is checked for
// completeness by mode.
void synchronizeUnmapped(PcbProjectState &state, PcbOutlineFallback &f, int side,
                         const QString &source, bool &changed, PcbOutlineServices &services)
{
    if (pcbIsTopOutlineLocked(state, side)) {
        if (f.machiningEnabled) {
            f.machiningEnabled = false;
            changed = true;
        }
        return;
    }
    auto &detected = pcbOutlineTables().detectedOutlineContours;
    const QString key = pcbOutlineFallbackKey(f);
    // A reference to the field, so it shows the new text as soon as the field is written.
    const QString &word = f.independentLayerState;
    const bool manualOrCleared =
        word == QLatin1String("Manual") || word == QLatin1String("UserCleared");
    // AutoDetected without a table entry is detected again: the word is part of the record, but
    // the found meshes are in the table, which starts empty with each process.
    if (!source.isEmpty() && f.objectReferences.isEmpty() && !manualOrCleared &&
        (word != QLatin1String("AutoDetected") || !detected.count(key))) {
        services.discardGenerated(f);
        f.side = f.executionSide = sideOf(side);
        const PcbOutlineDetection found = services.detect(side, source);
        f.contourMode = found.found ? found.contourMode : PcbContourMode::SingleLine;
        detected[key] = found.found ? found.meshUuids : QStringList();
        f.independentLayerState = QStringLiteral("AutoDetected");
        // Detection merely offers contours; the record stays off until the user confirms a
        // selection.
        f.enabled = f.machiningEnabled = false;
        changed = true;
        return;
    }
    if (f.contourMode != PcbContourMode::DoubleLine) {
        // An enabled single pick with its reference stays, and so do UserCleared and AutoDetected.
        // A disabled Manual one goes back to Missing in DoubleLine, from which the next pass can
        // detect if there is a source.
        const bool due = word == QLatin1String("Inferred") ||
                         (word != QLatin1String("UserCleared") &&
                          word != QLatin1String("AutoDetected") &&
                          (!f.enabled || f.objectReferences.isEmpty()));
        if (due && resetFallback(f, side, QStringLiteral("Missing"), PcbContourMode::DoubleLine,
                                 services))
            changed = true;
        return;
    }
    if (!f.enabled || pcbOutlineReferenceCount(f) != 2) {
        // Taken as a copy, because resetFallback overwrites the field that word refers to.
        // AutoDetected has to be kept, or the next pass would detect again without end.
        const QString keep = word == QLatin1String("AutoDetected") ||
                                     word == QLatin1String("UserCleared")
                                 ? word
                                 : QStringLiteral("Missing");
        if (resetFallback(f, side, keep, PcbContourMode::DoubleLine, services))
            changed = true;
    }
}

} // namespace

// Brings the record of a side up to date and returns its status. It covers a side in use even when
// that is not the outline side, so a saved outline there is kept in order as well.
PcbOutlineSideStatus pcbSynchronizeOutlineSide(PcbProjectState &state, int side, bool isPcbProject,
                                               bool &changed, PcbOutlineServices &services)
{
    // Comes first, since it may set the word back to Missing, and this same pass can then detect
    // anew. It overwrites the caller's value of changed.
    changed = pcbReconcileGeneratedOutlines(state, isPcbProject, services);
    // A read-only document is only shown.
    if (!state.preservedNewerSchema && sideInUse(state, side)) {
        // Writes down the Top that pcbEffectiveOutlineSide assumes for an unassigned side.
        if (state.boardMode == PcbBoardMode::DoubleSided &&
            state.outlineSourceSide != PcbSide::Top && state.outlineSourceSide != PcbSide::Bottom) {
            state.outlineSourceSide = PcbSide::Top;
            changed = true;
        }
        pcbEnsureOutlineFallback(state, side);
        const QString source = pcbDefaultOutlineSource(state, side, services);
        PcbOutlineFallback &f = *pcbFindOutlineFallback(state, side);
        if (pcbHasMappedOutlineLayer(state))
            synchronizeMapped(state, f, side, source, changed, services);
        else
            synchronizeUnmapped(state, f, side, source, changed, services);
        // Applies the rule to stored states too, where both records may have machining switched
        // on.
        if (side == 1 && f.enabled && f.machiningEnabled)
            switchBottomMachiningOff(state, &changed);
    }
    return pcbOutlineStatusForSide(state, side, services);
}

// Whether an unmapped project may take its contour from this source. A source with relative
// coordinates, unsupported constructs or an unsettled mapping is ruled out, and the comparison
// relies on PcbSide having 1 for Top and 2 for Bottom.
bool pcbCanProvideOutlineForSide(const PcbSource &source, int side)
{
    const PcbParserStatus status = source.parserState.status;
    return static_cast<int>(source.executionSide) == side &&
           source.layerType != PcbLayerType::Drill && source.layerType != PcbLayerType::Ignore &&
           status != PcbParserStatus::Unsupported && status != PcbParserStatus::Error &&
           status != PcbParserStatus::Empty && !source.parserState.usesRelativeCoordinates &&
           source.parserState.unsupportedConstructs.isEmpty() &&
           source.mappingState != QLatin1String("NeedsReview") &&
           source.mappingState != QLatin1String("Conflict") &&
           source.sourceSide != PcbSourceSide::Unknown && source.objectReference.isValid();
}

// With a mapped layer the side plays no part, and both sides get the same ready Outline sources.
// The order is that of state.sources, which makes the first entry the final default.
QStringList pcbOutlineSourceCandidates(const PcbProjectState &state, int side)
{
    const bool mapped = pcbHasMappedOutlineLayer(state);
    QStringList ids;
    for (const PcbSource &source : state.sources) {
        const bool candidate =
            mapped ? source.layerType == PcbLayerType::Outline && source.isReadyForMachining()
                   : pcbCanProvideOutlineForSide(source, side);
        if (candidate && !ids.contains(source.sourceId))
            ids << source.sourceId;
    }
    return ids;
}

// One shared graphics id is enough. If the references span two sources, the one earlier in
// state.sources is returned; with no match the result is empty.
QString pcbSourceOwningReferences(const PcbProjectState &state, int side,
                                  const QList<PcbGraphicsReference> &references,
                                  PcbOutlineServices &services)
{
    if (references.isEmpty())
        return QString();
    for (const PcbSource &source : state.sources)
        for (int id : services.graphicsIdsForSide(source, side))
            for (const PcbGraphicsReference &reference : references)
                if (reference.graphicsId == id)
                    return source.sourceId;
    return QString();
}

// Goes from the strongest evidence to the weakest: the owner of the picked contours, the
// remembered choice, the file name, a copper layer, then the first candidate.
QString pcbDefaultOutlineSource(const PcbProjectState &state, int side,
                                PcbOutlineServices &services)
{
    const QStringList candidates = pcbOutlineSourceCandidates(state, side);
    if (candidates.isEmpty())
        return QString();
    if (const PcbOutlineFallback *f = pcbFindOutlineFallback(state, side)) {
        const QString owner = pcbSourceOwningReferences(state, side, f->objectReferences, services);
        if (candidates.contains(owner))
            return owner;
        const auto &remembered = pcbOutlineTables().rememberedOutlineSources;
        const auto found = remembered.find(pcbOutlineFallbackKey(*f));
        // A remembered source may have been removed or remapped since, so it counts only while it
        // is still a candidate.
        if (found != remembered.end() && candidates.contains(found->second))
            return found->second;
    }
    if (!pcbHasMappedOutlineLayer(state)) {
        // The usual Gerber endings for bottom and top copper; board.gbl matches for side 2 in
        // either letter case.
        const QString suffix = side == 2 ? QStringLiteral(".GBL") : QStringLiteral(".GTL");
        for (const PcbSource &source : state.sources) {
            const QString name =
                source.originalFileName.isEmpty() ? source.displayName : source.originalFileName;
            if (candidates.contains(source.sourceId) &&
                name.endsWith(suffix, Qt::CaseInsensitive))
                return source.sourceId;
        }
        // A loop of its own, so a fitting file name later in the list still beats a copper source
        // that stands earlier.
        for (const PcbSource &source : state.sources)
            if (candidates.contains(source.sourceId) && source.layerType == PcbLayerType::Copper)
                return source.sourceId;
    }
    return candidates.front();
}

namespace {

// These are marked for translation here and translated by stateText at the time of use, so they
// follow a translator installed later.
const char *const kNotOnThisPage = QT_TRANSLATE_NOOP(
    "PcbOutlineState", "Manual board-outline selection is not used on this page.");
const char *const kNoSource =
    QT_TRANSLATE_NOOP("PcbOutlineState", "Select a board-outline source layer first.");
const char *const kSelectTwo = QT_TRANSLATE_NOOP(
    "PcbOutlineState", "Select exactly two closed PCB contours in the canvas first.");
const char *const kSelectOne = QT_TRANSLATE_NOOP(
    "PcbOutlineState", "Select exactly one closed PCB contour in the canvas first.");
const char *const kNoUsable = QT_TRANSLATE_NOOP(
    "PcbOutlineState", "The current selection does not contain a usable closed contour.");
const char *const kNotReferenced =
    QT_TRANSLATE_NOOP("PcbOutlineState", "The selected contour cannot be referenced.");
const char *const kSelectedObject = QT_TRANSLATE_NOOP("PcbOutlineState", "selected PCB object");
const char *const kNoContour =
    QT_TRANSLATE_NOOP("PcbOutlineState", "No usable closed board contour was found.");
const char *const kSaved = QT_TRANSLATE_NOOP(
    "PcbOutlineState", "This outline is saved. Enable Use this outline to make it active.");
const char *const kEnableFirst = QT_TRANSLATE_NOOP(
    "PcbOutlineState", "Enable Use this outline before selecting a board contour on this side.");
const char *const kTopMachines =
    QT_TRANSLATE_NOOP("PcbOutlineState",
                      "Outline machining is enabled on the Top strategy page. Disable it there to "
                      "configure machining on the Bottom side.");
const char *const kMappedDirect = QT_TRANSLATE_NOOP(
    "PcbOutlineState", "The mapped Outline layer is used directly as a single-line board contour.");
const char *const kSelectNested =
    QT_TRANSLATE_NOOP("PcbOutlineState",
                      "Select exactly two nested closed contours, then use the current selection "
                      "to create their centerline.");
const char *const kSingleSelected =
    QT_TRANSLATE_NOOP("PcbOutlineState", "A single closed board contour is selected.");
const char *const kNoneSelected = QT_TRANSLATE_NOOP(
    "PcbOutlineState", "No board outline is selected. Select contour objects in the canvas, then "
                       "use the current selection.");
const char *const kSelectExactlyOne =
    QT_TRANSLATE_NOOP("PcbOutlineState", "No usable closed board contour was found. Select "
                                         "exactly one closed contour in the canvas.");

bool fail(QString *message, const QString &why)
{
    if (message)
        *message = why;
    return false;
}

} // namespace

QString pcbOutlineNotOnThisPageText()
{
    return stateText(kNotOnThisPage);
}

QString pcbOutlineNoSourceText()
{
    return stateText(kNoSource);
}

// Turns a canvas selection into the outline: two meshes for a centerline in DoubleLine, otherwise
// one closed contour. The references are written first, since the build reads them from the
// record, and a failed build puts the old record back. A null message is allowed.
bool pcbUseReferencesAsOutline(PcbProjectState &state, int side,
                               const QList<PcbGraphicsReference> &references, QString *message,
                               PcbOutlineServices &services)
{
    if (state.preservedNewerSchema)
        return fail(message, stateText(kNotOnThisPage));
    pcbEnsureOutlineFallback(state, side);
    PcbOutlineFallback &f = *pcbFindOutlineFallback(state, side);
    const bool mapped = pcbHasMappedOutlineLayer(state);
    // A mapped layer in SingleLine is the outline already, so a manual pick would have no effect
    // there.
    if (!isOutlineSide(state, side) || pcbIsTopOutlineLocked(state, side) ||
        (mapped && f.contourMode != PcbContourMode::DoubleLine))
        return fail(message, stateText(kNotOnThisPage));
    // Resolved before the references are replaced, since their owner takes part in the answer;
    // this source is remembered at the end.
    const QString source = pcbDefaultOutlineSource(state, side, services);
    if (source.isEmpty())
        return fail(message, stateText(kNoSource));
    const bool twice = f.contourMode == PcbContourMode::DoubleLine;
    int count = 0;
    for (const PcbGraphicsReference &reference : references)
        count += reference.meshUuids.size();
    if (count != (twice ? 2 : 1))
        return fail(message, stateText(twice ? kSelectTwo : kSelectOne));
    // A full copy and not a reference, for the rollback after a failed build.
    const PcbOutlineFallback kept = f;
    if (twice) {
        pcbAssignOutlineReferences(f, side, references, QStringLiteral("Manual"),
                                   PcbContourMode::DoubleLine);
        services.discardGenerated(f);
        const PcbOutlineBuildResult built = services.buildCenterline(f, side);
        if (!built.ok) {
            f = kept;
            return fail(message, built.message);
        }
        // The assignment switched machining on, which a pair beside a mapped layer does not have.
        if (mapped)
            f.machiningEnabled = false;
    } else {
        // findOutline works on sources, so each valid reference is wrapped in a temporary one.
        // These exist during this call and do not enter the state.
        QList<PcbSource> temporary;
        for (int i = 0; i < references.size(); ++i) {
            // More than one reference can arrive even though the mesh count is 1, since a
            // reference may hold no mesh. The numbers in the ids follow the position and may have
            // gaps.
            if (!references[i].isValid())
                continue;
            PcbSource made;
            made.sourceId = QStringLiteral("manual-outline-%1").arg(i + 1);
            made.displayName = stateText(kSelectedObject);
            made.sourceSide = side == 2 ? PcbSourceSide::Bottom : PcbSourceSide::Top;
            made.executionSide = sideOf(side);
            made.parserState.status = PcbParserStatus::Ready;
            made.objectReference = references[i];
            temporary << made;
        }
        const PcbOutlineDatum found = services.findOutline(temporary);
        if (!found.valid)
            return fail(message, stateText(kNoUsable));
        if (!found.reference.isValid())
            return fail(message, stateText(kNotReferenced));
        PcbGraphicsReference one = found.reference;
        one.referenceState = PcbReferenceState::Valid;
        if (!pcbAssignOutlineReferences(f, side, {one}, QStringLiteral("Manual"),
                                        PcbContourMode::SingleLine))
            return false;
        services.discardGenerated(f);
        const PcbOutlineBuildResult built = services.generate(f, side);
        if (!built.ok) {
            f = kept;
            // The old geometry was discarded before the attempt, so restoring the record is not
            // enough and an enabled outline is generated again.
            if (f.enabled)
                services.generate(f, side);
            return fail(message, built.message);
        }
    }
    if (side == 1)
        switchBottomMachiningOff(state);
    PcbOutlineFallback &now = *pcbFindOutlineFallback(state, side);
    pcbOutlineTables().rememberedOutlineSources[pcbOutlineFallbackKey(now)] = source;
    // The offered contours have been replaced by an actual pick, so the entry is dropped.
    forgetDetection(now);
    return true;
}

// Derives what the page shows without changing the record. The checks run from the strongest block
// to the weakest: side not in use, no record, not the outline side, Top lock, mapped layer, then
// the picks themselves.
PcbOutlineSideStatus pcbOutlineStatusForSide(const PcbProjectState &state, int side,
                                             PcbOutlineServices &services)
{
    PcbOutlineSideStatus status;
    status.sideInUse = sideInUse(state, side);
    status.mappedOutlineAvailable = pcbHasMappedOutlineLayer(state);
    status.isOutlineSide = isOutlineSide(state, side);
    status.topLocked = pcbIsTopOutlineLocked(state, side);
    if (!status.sideInUse)
        return status;
    const PcbOutlineFallback *f = pcbFindOutlineFallback(state, side);
    if (!f) {
        status.message = stateText(kNoContour);
        return status;
    }
    status.inferred = f->independentLayerState == QLatin1String("Inferred");
    status.userCleared = f->independentLayerState == QLatin1String("UserCleared");
    // Disabled is shown as DoubleLine, so two meshes are needed for ready, while isComplete asks
    // for one in that mode.
    const PcbContourMode mode =
        f->contourMode == PcbContourMode::Disabled ? PcbContourMode::DoubleLine : f->contourMode;
    status.contourMode = static_cast<int>(mode);
    status.referenceCount = pcbOutlineReferenceCount(*f);
    status.ready = f->enabled && status.referenceCount == neededCount(mode);
    status.machiningEnabled = f->machiningEnabled;
    status.sourceId = pcbDefaultOutlineSource(state, side, services);
    // Detected contours are a proposal and are handed out just as long as the picks are
    // incomplete.
    if (!status.ready) {
        const auto &detected = pcbOutlineTables().detectedOutlineContours;
        const auto found = detected.find(pcbOutlineFallbackKey(*f));
        if (found != detected.end())
            status.detectedMeshUuids = found->second;
    }
    if (!status.isOutlineSide) {
        // The record may still have machining on from before; the status shows what is in effect.
        status.machiningEnabled = false;
        status.message = stateText(status.ready ? kSaved : kEnableFirst);
        return status;
    }
    if (status.topLocked) {
        status.machiningEnabled = false;
        status.message = stateText(kTopMachines);
        return status;
    }
    // Ready regardless of the reference count, since the layer supplies the contour, and without
    // machining from this record.
    if (status.mappedOutlineAvailable && mode == PcbContourMode::SingleLine) {
        status.ready = true;
        status.machiningEnabled = false;
        status.message = stateText(kMappedDirect);
        return status;
    }
    if (mode == PcbContourMode::DoubleLine) {
        if (status.ready) {
            // Two meshes need not give a centerline, so the build has the last word on ready and
            // supplies the message. It runs each time the status of a complete pair is asked for.
            const PcbOutlineBuildResult built = services.buildCenterline(*f, side);
            status.ready = built.ok;
            status.machiningEnabled = built.ok && f->machiningEnabled;
            status.message = built.message;
        } else {
            status.message = stateText(kSelectNested);
        }
        return status;
    }
    // Reached for SingleLine without a mapped layer. After a clearing the text invites a
    // selection; otherwise it says that no usable contour was found.
    status.message = stateText(status.ready         ? kSingleSelected
                          : status.userCleared ? kNoneSelected
                                               : kSelectExactlyOne);
    return status;
}
