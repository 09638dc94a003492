/*
 * Chooses between two ways of finding the board on both sides and checks that the gathered facts
 * allow the chosen one. The sources alone make the choice, in computePcbAutoAlignment: a usable
 * Outline leads to contour matching, otherwise the layer facts are vetted and handed to
 * pcbAlignmentFromPlacements. A failed outline match does not fall back to placements.
 */
#include "PcbAutoAlignmentFacts.h"

bool pcbHasMappedOutline(const QList<PcbSource> &sources)
{
    // All three conditions must hold for the same source; an Outline still being parsed does not
    // count.
    for (const PcbSource &source : sources)
        if (source.layerType == PcbLayerType::Outline &&
            source.parserState.status == PcbParserStatus::Ready &&
            source.objectReference.isValid())
            return true;
    return false;
}

PcbAutoAlignmentResult pcbAlignmentFromSideLayers(const PcbSideLayerFacts &top,
                                                  const PcbSideLayerFacts &bottom)
{
    PcbAutoAlignmentResult refused;
    // The sides are read in order, the Top one first, so its refusal is the one told.
    for (const PcbSideLayerFacts *side : {&top, &bottom}) {
        if (!side->hasLayers) {
            refused.message = pcbAlignmentNeedsBothSidesText();
            return refused;
        }
        // Only the Top box is needed, since the Bottom one is derived from it. The test stands
        // ahead of the Top side's other checks, so an empty box ends the call silently even if
        // those would have given a message.
        if (side == &top && !top.boxValid)
            return refused;
        if (!side->fromOriginal) {
            refused.message = pcbAlignmentNoOriginalText();
            return refused;
        }
        // A side with no placement found shares the message of one whose layers disagree: either
        // way there is no single matrix to work from.
        if (!side->placementFound || side->placementsDiffer) {
            refused.message = pcbAlignmentDifferentPlacementsText();
            return refused;
        }
    }
    PcbOutlineDatum board;
    board.valid = true;
    board.minX = top.minX;
    board.minY = top.minY;
    board.maxX = top.maxX;
    board.maxY = top.maxY;
    return pcbAlignmentFromPlacements(board, (top.minZ + top.maxZ) / 2.0, top.placement,
                                      bottom.placement);
}

PcbAutoAlignmentResult computePcbAutoAlignment(const QList<PcbSource> &sources,
                                               const PcbAutoAlignmentFacts &facts,
                                               bool *usedPlacement)
{
    const bool outline = pcbHasMappedOutline(sources);
    // Written before any refusal, so the caller learns the road taken even when no datum pair
    // results.
    if (usedPlacement)
        *usedPlacement = !outline;
    if (outline) {
        if (!facts.sceneAvailable) {
            PcbAutoAlignmentResult refused;
            refused.message = pcbDatumNoSceneText();
            return refused;
        }
        return matchDatumCandidates(facts.topCandidates, facts.bottomCandidates);
    }
    if (!facts.sceneAvailable)
        return {};
    return pcbAlignmentFromSideLayers(facts.topLayers, facts.bottomLayers);
}
