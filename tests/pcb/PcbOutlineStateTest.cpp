// The board outline's state per side over the PCB document, against services that record
// what the scene was asked: which side carries the outline, the fallback commands and their
// refusals, synchronisation, reconciliation after the user deleted a generated outline, the
// default source, the canvas selection as outline, and a read-only document left untouched.

#include <pcb/PcbOutlineState.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonDocument>

namespace {

// Answers come from public fields a test can set beforehand, and the counters show how often the
// state code turned to the scene. Nothing is really built or removed: exists stays as the test
// left it even after removeGeneratedObjects.
class FakeServices : public PcbOutlineServices
{
public:
    PcbOutlineDetection detect(int, const QString &) override
    {
        ++detections;
        return detection;
    }
    PcbOutlineBuildResult generate(const PcbOutlineFallback &, int) override
    {
        // Shares its counter and its result with buildCenterline, so builds does not tell which of
        // the two was called.
        ++builds;
        return build;
    }
    PcbOutlineBuildResult buildCenterline(const PcbOutlineFallback &, int) override
    {
        ++builds;
        return build;
    }
    void discardGenerated(const PcbOutlineFallback &) override { ++discards; }
    // Side 2 reads the second entry of exists; any other number reads the first.
    bool generatedObjectExists(int side) override { return exists[side == 2 ? 1 : 0]; }
    void removeGeneratedObjects(int side) override { removed << side; }
    QList<int> graphicsIdsForSide(const PcbSource &source, int) override
    {
        // The side is ignored: a source is reported under its own graphics id whichever side is
        // asked about.
        return {source.objectReference.graphicsId};
    }
    PcbOutlineDatum findOutline(const QList<PcbSource> &sources) override
    {
        PcbOutlineDatum datum;
        // No sources gives an invalid datum; otherwise the first source supplies the reference.
        if (!sources.isEmpty()) {
            datum.valid = true;
            datum.reference = sources.front().objectReference;
        }
        return datum;
    }
    void markModified() override { ++modified; }

    PcbOutlineDetection detection;
    // Building succeeds unless a test replaces this, as the failed centreline case does.
    PcbOutlineBuildResult build{true, QStringLiteral("built"), QStringLiteral("pcb-derived-2:x")};
    bool exists[2] = {false, false};
    int detections = 0, builds = 0, discards = 0, modified = 0;
    QList<int> removed;
};

// A source that is parsed and has a valid reference. Its execution side follows its source side,
// and its single mesh is named after the graphics id, so id 1 gives mesh-1.
PcbSource layer(const QString &id, PcbSourceSide side, PcbLayerType type, int graphicsId,
                const QString &file = QString())
{
    PcbSource s;
    s.sourceId = id;
    s.originalFileName = file;
    s.sourceSide = side;
    s.executionSide = side == PcbSourceSide::Bottom ? PcbSide::Bottom : PcbSide::Top;
    s.layerType = type;
    s.mappingState = QStringLiteral("AutoClassified");
    s.parserState.status = PcbParserStatus::Ready;
    s.objectReference.graphicsId = graphicsId;
    s.objectReference.meshUuids << QStringLiteral("mesh-%1").arg(graphicsId);
    s.objectReference.referenceState = PcbReferenceState::Valid;
    return s;
}

PcbGraphicsReference picked(int graphicsId, const QStringList &meshes)
{
    PcbGraphicsReference r;
    r.graphicsId = graphicsId;
    r.meshUuids = meshes;
    r.referenceState = PcbReferenceState::Valid;
    return r;
}

// Top copper is graphics id 1 and Bottom copper id 2, in that order. With mappedOutline a Top
// layer of type Outline follows as id 3, which is what separates a board with its own outline
// layer from one that relies on the fallback.
PcbProjectState twoSided(bool mappedOutline = false)
{
    PcbProjectState state;
    state.boardMode = PcbBoardMode::DoubleSided;
    state.outlineSourceSide = PcbSide::Top;
    state.sources << layer("top", PcbSourceSide::Top, PcbLayerType::Copper, 1, "board.GTL")
                  << layer("bottom", PcbSourceSide::Bottom, PcbLayerType::Copper, 2, "board.GBL");
    if (mappedOutline)
        state.sources << layer("edge", PcbSourceSide::Top, PcbLayerType::Outline, 3);
    return state;
}

// Looks the text up in the PcbOutlineState context, so the comparison holds with a translation
// loaded as well; without one the source text comes back.
QString stateText(const char *source)
{
    return QCoreApplication::translate("PcbOutlineState", source);
}

TEST(PcbOutlineState, AnUnsetOutlineSideIsWrittenAsTop)
{
    FakeServices services;
    PcbProjectState state = twoSided();
    state.outlineSourceSide = PcbSide::Unassigned;
    // Copied while the side is still unset, so that synchronising and setting the side each start
    // from Unassigned.
    PcbProjectState again = state;
    bool changed = false;
    pcbSynchronizeOutlineSide(state, 1, true, changed, services);
    EXPECT_TRUE(changed);
    EXPECT_EQ(state.outlineSourceSide, PcbSide::Top);
    // Top already is the outline side, yet the unset value is stored.
    EXPECT_TRUE(pcbSetOutlineSourceSide(again, 1, services));
    EXPECT_EQ(again.outlineSourceSide, PcbSide::Top);
    // The value is stored by now, so the same call has nothing left to change and returns false.
    EXPECT_FALSE(pcbSetOutlineSourceSide(again, 1, services));
}

TEST(PcbOutlineState, OnlyOneSideMachinesTheOutline)
{
    FakeServices services;
    PcbProjectState state = twoSided();
    PcbOutlineFallback &top = pcbEnsureOutlineFallback(state, 1);
    // The reference top is finished with before the next ensure call, which may add a record to
    // the list; later checks look the record up again.
    pcbAssignOutlineReferences(top, 1, {picked(1, {"a"})}, "Manual", PcbContourMode::SingleLine);
    PcbOutlineFallback &bottom = pcbEnsureOutlineFallback(state, 2);
    pcbAssignOutlineReferences(bottom, 2, {picked(2, {"b"})}, "Manual",
                               PcbContourMode::SingleLine);
    // Both sides hold references while the outline side is Top, so the Bottom page is locked and
    // its tool cannot be set.
    EXPECT_TRUE(pcbIsTopOutlineLocked(state, 2));
    EXPECT_FALSE(pcbSetOutlineTool(state, 2, "t"));
    // Bottom is not the outline side; moved there, the Top's machining is carried across.
    EXPECT_FALSE(pcbSetOutlineMachiningEnabled(state, 2, true));
    ASSERT_TRUE(pcbSetOutlineSourceSide(state, 2, services));
    EXPECT_FALSE(pcbFindOutlineFallback(state, 1)->machiningEnabled);
    EXPECT_TRUE(pcbFindOutlineFallback(state, 2)->machiningEnabled);
    // Moving back is symmetrical: the flag leaves the Bottom record and returns to the Top one, so
    // at no point are both on.
    ASSERT_TRUE(pcbSetOutlineSourceSide(state, 1, services));
    EXPECT_TRUE(pcbFindOutlineFallback(state, 1)->machiningEnabled);
    EXPECT_FALSE(pcbFindOutlineFallback(state, 2)->machiningEnabled);
    EXPECT_TRUE(pcbSetOutlineMachiningEnabled(state, 1, false));
    // Set by hand to put the flag on the side that is not the outline side. Enabling the Top must
    // then switch it off again, not merely set its own.
    pcbFindOutlineFallback(state, 2)->machiningEnabled = true;
    EXPECT_TRUE(pcbSetOutlineMachiningEnabled(state, 1, true));
    EXPECT_FALSE(pcbFindOutlineFallback(state, 2)->machiningEnabled);
}

TEST(PcbOutlineState, ADoubleLineBesideAMappedOutlineStaysUnmachined)
{
    FakeServices services;
    PcbProjectState state = twoSided(true);
    PcbOutlineFallback &top = pcbEnsureOutlineFallback(state, 1);
    top.contourMode = PcbContourMode::SingleLine;
    top.objectReferences = {picked(1, {"a", "b"})};
    // Two contours are already referenced, enough for a double line. The switch enables the record
    // as Manual but leaves machining off, because the board also has a mapped outline layer.
    ASSERT_TRUE(pcbSetOutlineMode(state, 1, 2, services));
    top = *pcbFindOutlineFallback(state, 1);
    EXPECT_TRUE(top.enabled);
    EXPECT_FALSE(top.machiningEnabled);
    EXPECT_EQ(top.independentLayerState, "Manual");
    bool changed = false;
    // Synchronising must not turn machining on behind the user's back: the side reports ready
    // while the flag stays off.
    const PcbOutlineSideStatus status = pcbSynchronizeOutlineSide(state, 1, true, changed, services);
    EXPECT_FALSE(pcbFindOutlineFallback(state, 1)->machiningEnabled);
    EXPECT_TRUE(status.ready);
    // The mapped layer in single line is used as it is, and the canvas is not asked.
    PcbProjectState single = twoSided(true);
    pcbEnsureOutlineFallback(single, 1).contourMode = PcbContourMode::SingleLine;
    const PcbOutlineSideStatus direct = pcbOutlineStatusForSide(single, 1, services);
    EXPECT_TRUE(direct.ready);
    EXPECT_FALSE(direct.machiningEnabled);
    QString message;
    // The mapped layer already serves as the outline in single line, so a canvas selection is
    // refused even on the outline side, with the same message as on a side that is not the outline
    // side.
    EXPECT_FALSE(pcbUseReferencesAsOutline(single, 1, {picked(3, {"x"})}, &message, services));
    EXPECT_EQ(message, pcbOutlineNotOnThisPageText());
}

TEST(PcbOutlineState, AnInferredSingleLineIsEmptiedWithoutAMappedOutline)
{
    FakeServices services;
    PcbProjectState state = twoSided();
    PcbOutlineFallback &top = pcbEnsureOutlineFallback(state, 1);
    // This state, in single line and on a board without an Outline layer, is what makes the next
    // pass empty the record. Manual references are not treated this way in the other tests.
    top.independentLayerState = "Inferred";
    top.contourMode = PcbContourMode::SingleLine;
    top.enabled = true;
    top.objectReferences = {picked(1, {"a"})};
    bool changed = false;
    // The first pass only empties the record and goes back to double line; detection has to wait
    // for the next one.
    pcbSynchronizeOutlineSide(state, 1, true, changed, services);
    const PcbOutlineFallback &after = *pcbFindOutlineFallback(state, 1);
    EXPECT_TRUE(changed);
    EXPECT_EQ(after.independentLayerState, "Missing");
    EXPECT_EQ(after.contourMode, PcbContourMode::DoubleLine);
    EXPECT_TRUE(after.objectReferences.isEmpty());
    // The empty record then has detection run on its default source, once.
    pcbSynchronizeOutlineSide(state, 1, true, changed, services);
    EXPECT_TRUE(changed);
    EXPECT_EQ(pcbFindOutlineFallback(state, 1)->independentLayerState, "AutoDetected");
    EXPECT_EQ(services.detections, 1);
    // The flag was true from the pass before, so false here shows that each call writes it afresh
    // and does not add to earlier results. A settled record is not detected again, and the count
    // stays at 1.
    pcbSynchronizeOutlineSide(state, 1, true, changed, services);
    EXPECT_FALSE(changed);
    EXPECT_EQ(services.detections, 1);
}

TEST(PcbOutlineState, TheChosenSourceIsRememberedAndALowerCaseGblIsTheBottomDefault)
{
    FakeServices services;
    PcbProjectState state = twoSided();
    // Inserted ahead of the original Bottom layer, which moves to index 2. Taking simply the first
    // Bottom copper would now give bottom-first, so the default must come from the file extension,
    // whatever its case.
    state.sources.insert(1, layer("bottom-first", PcbSourceSide::Bottom, PcbLayerType::Copper, 4,
                                  "inner.gbr"));
    state.sources[2].originalFileName = "board.gbl";
    EXPECT_EQ(pcbDefaultOutlineSource(state, 2, services), "bottom");
    EXPECT_EQ(pcbDefaultOutlineSource(state, 1, services), "top");
    // Not a candidate for the side: refused and not remembered.
    EXPECT_FALSE(pcbSelectOutlineSource(state, 1, "bottom", services));
    EXPECT_EQ(pcbDefaultOutlineSource(state, 1, services), "top");
    state.outlineSourceSide = PcbSide::Bottom;
    // This source is already the default, so choosing it changes nothing and returns false;
    // picking the other one is a real change.
    EXPECT_FALSE(pcbSelectOutlineSource(state, 2, "bottom", services));
    EXPECT_TRUE(pcbSelectOutlineSource(state, 2, "bottom-first", services));
    EXPECT_EQ(pcbDefaultOutlineSource(state, 2, services), "bottom-first");
    // Clearing empties the outline but not the remembered source, so the default does not fall
    // back to the .gbl layer.
    EXPECT_TRUE(pcbClearOutline(state, 2, false, services));
    EXPECT_EQ(pcbDefaultOutlineSource(state, 2, services), "bottom-first");
}

TEST(PcbOutlineState, ADeletedGeneratedOutlineClearsTheFallback)
{
    FakeServices services;
    PcbProjectState state = twoSided();
    PcbOutlineFallback &top = pcbEnsureOutlineFallback(state, 1);
    pcbAssignOutlineReferences(top, 1, {picked(1, {"a"})}, "Manual", PcbContourMode::SingleLine);
    services.exists[0] = true;
    // Marking appends the generated side to the state's name: Manual becomes ManualGeneratedTop,
    // and marking the Bottom as well turns it into ManualGeneratedBoth. Both marks are kept in the
    // Top's record, and each one reports a modification.
    pcbMarkGeneratedOutline(state, 1, services);
    EXPECT_EQ(pcbFindOutlineFallback(state, 1)->independentLayerState, "ManualGeneratedTop");
    pcbMarkGeneratedOutline(state, 2, services);
    EXPECT_EQ(pcbFindOutlineFallback(state, 1)->independentLayerState, "ManualGeneratedBoth");
    EXPECT_EQ(services.modified, 2);
    services.exists[1] = true;
    // Objects exist on both sides, as the record says, so there is nothing to reconcile.
    EXPECT_FALSE(pcbReconcileGeneratedOutlines(state, true, services));
    services.exists[0] = false;
    // One missing object is enough to clear the whole record. Removal is then requested for both
    // sides, so the Bottom copy does not outlive the outline it came from, and the document is
    // marked modified once, not once per side.
    EXPECT_TRUE(pcbReconcileGeneratedOutlines(state, true, services));
    const PcbOutlineFallback &after = *pcbFindOutlineFallback(state, 1);
    EXPECT_EQ(after.independentLayerState, "Missing");
    EXPECT_FALSE(after.enabled);
    EXPECT_TRUE(after.objectReferences.isEmpty());
    EXPECT_EQ(services.removed, (QList<int>{1, 2}));
    EXPECT_EQ(services.modified, 3);
}

TEST(PcbOutlineState, TheSelectionBecomesTheOutlineOrLeavesItAsItWas)
{
    FakeServices services;
    PcbProjectState state = twoSided();
    QString message;
    // Double line (a new fallback's mode) with three contours.
    EXPECT_FALSE(pcbUseReferencesAsOutline(state, 1, {picked(1, {"a", "b", "c"})}, &message,
                                           services));
    EXPECT_EQ(message, stateText("Select exactly two closed PCB contours in the canvas first."));
    // The refused selection still leaves a fallback record for the side, but a disabled one.
    EXPECT_FALSE(pcbFindOutlineFallback(state, 1)->enabled);
    // A failed centreline puts the record back.
    services.build = PcbOutlineBuildResult::failure("not nested");
    EXPECT_FALSE(pcbUseReferencesAsOutline(state, 1, {picked(1, {"a", "b"})}, &message, services));
    EXPECT_EQ(message, "not nested");
    EXPECT_TRUE(pcbFindOutlineFallback(state, 1)->objectReferences.isEmpty());
    services.build = {true, "built", "pcb-derived-2:x"};
    // Gives the Bottom record a machining flag that the successful selection on the Top has to
    // clear.
    pcbEnsureOutlineFallback(state, 2).machiningEnabled = true;
    ASSERT_TRUE(pcbUseReferencesAsOutline(state, 1, {picked(1, {"a", "b"})}, &message, services));
    const PcbOutlineFallback &top = *pcbFindOutlineFallback(state, 1);
    EXPECT_TRUE(top.enabled && top.machiningEnabled);
    EXPECT_EQ(top.independentLayerState, "Manual");
    EXPECT_FALSE(pcbFindOutlineFallback(state, 2)->machiningEnabled);
    // With the outline on the Bottom the Top page takes no selection, and says its outline is
    // kept.
    state.outlineSourceSide = PcbSide::Bottom;
    // The outline side was written straight into the state, so nothing was carried across and the
    // Top record still holds its references. The same selection that was just accepted is now
    // refused.
    EXPECT_FALSE(pcbUseReferencesAsOutline(state, 1, {picked(1, {"a", "b"})}, &message, services));
    EXPECT_EQ(message, pcbOutlineNotOnThisPageText());
    EXPECT_EQ(pcbOutlineStatusForSide(state, 1, services).message,
              stateText("This outline is saved. Enable Use this outline to make it active."));
    // A side the board does not use shows nothing.
    state.boardMode = PcbBoardMode::SingleTop;
    // The Bottom still has a record from before, but the board mode decides first: all flags are
    // false and no message is given.
    const PcbOutlineSideStatus unused = pcbOutlineStatusForSide(state, 2, services);
    EXPECT_FALSE(unused.sideInUse || unused.ready || unused.isOutlineSide);
    EXPECT_TRUE(unused.message.isEmpty());
}

TEST(PcbOutlineState, AReadOnlyDocumentIsOnlyShown)
{
    FakeServices services;
    PcbProjectState state = twoSided();
    state.outlineSourceSide = PcbSide::Unassigned;
    PcbOutlineFallback &top = pcbEnsureOutlineFallback(state, 1);
    // Together with the unset side above, this is what synchronising would normally rewrite: the
    // side to Top and the record to Missing. Leaving both alone is therefore a real test of the
    // preserved schema flag.
    top.independentLayerState = "Inferred";
    top.contourMode = PcbContourMode::SingleLine;
    state.preservedNewerSchema = true;
    // Taken after the last change to the set-up. Comparing the whole JSON also catches edits to
    // fields that have no check of their own below.
    const QByteArray before = QJsonDocument(state.toJson()).toJson();
    const int fallbacks = state.outlineFallbacks.size();
    // Starts as true, so the check for false fails if a call returns without writing the flag.
    bool changed = true;
    for (int side : {1, 2})
        pcbSynchronizeOutlineSide(state, side, true, changed, services);
    EXPECT_FALSE(changed);
    QString message;
    // Every edit is refused with false, including the move to the Bottom, which works on the same
    // kind of board when it is writable.
    EXPECT_FALSE(pcbSetOutlineMode(state, 1, 2, services));
    EXPECT_FALSE(pcbClearOutline(state, 1, false, services));
    EXPECT_FALSE(pcbSetOutlineSourceSide(state, 2, services));
    EXPECT_FALSE(pcbUseReferencesAsOutline(state, 1, {picked(1, {"a"})}, &message, services));
    // A refused call must not leave an empty record for the Bottom either, so the count is
    // compared too.
    EXPECT_EQ(state.outlineFallbacks.size(), fallbacks);
    EXPECT_EQ(state.outlineSourceSide, PcbSide::Unassigned);
    EXPECT_EQ(pcbFindOutlineFallback(state, 1)->independentLayerState, "Inferred");
    EXPECT_EQ(QJsonDocument(state.toJson()).toJson(), before);
    EXPECT_EQ(services.modified, 0);
}

} // namespace
