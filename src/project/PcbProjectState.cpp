/*
 * Works out which side of a circuit board each layer is machined on, resolves stored references to
 * the project's graphics, and turns the board's enumerations into text and back.
 * refreshBoardMode() derives the board mode from the sources and then places drills and outlines
 * by it. referencesForSide() picks a reference by that mode and isReadyForMachining() tests the
 * execution side, so both depend on the mode and sides being current. References are filled by
 * addGraphics() and looked up again by resolveReference(), through a graphics id or mesh UUIDs.
 */
#include "PcbProjectState.h"

#include "DesignItem.h"
#include "Graphics.h"
#include "ProjectData.h"

#include <QSet>

#include <cmath>
#include <initializer_list>

namespace {

// Texts of one enumeration in value order, value 0 first.
template <typename Enum> QString pcbEnumText(Enum value, std::initializer_list<const char *> texts)
{
    // A value outside the list takes the text of value 0, so with three texts a value of 7 gives
    // the first.
    const int index = static_cast<int>(value);
    const int count = static_cast<int>(texts.size());
    return QString::fromLatin1(texts.begin()[index >= 0 && index < count ? index : 0]);
}

template <typename Enum>
Enum pcbEnumValue(const QString &text, std::initializer_list<const char *> texts)
{
    // The search starts at 1 because a text that matches nothing gives value 0 anyway. The match
    // is exact, case included: for PcbSide "Bottom" gives 2, while "bottom" gives 0, Unassigned.
    for (int k = 1; k < static_cast<int>(texts.size()); ++k)
        if (text == QLatin1String(texts.begin()[k]))
            return static_cast<Enum>(k);
    return static_cast<Enum>(0);
}

// One list of texts serves both directions, so the two functions cannot drift apart. The macro is
// expanded outside the unnamed namespace, which lets other sources link to the functions it
// defines.
#define FENRIK_PCB_ENUM(Enum, toName, fromName, ...)                                               \
    QString toName(Enum value)                                                                     \
    {                                                                                              \
        return pcbEnumText(value, {__VA_ARGS__});                                                  \
    }                                                                                              \
    Enum fromName(const QString &text)                                                             \
    {                                                                                              \
        return pcbEnumValue<Enum>(text, {__VA_ARGS__});                                            \
    }

} // namespace

// The texts must stand in the order of the enumeration's values, since position is the value. A
// text that is renamed here no longer matches where it was saved earlier, and reads as value 0.
FENRIK_PCB_ENUM(PcbBoardMode, pcbBoardModeToString, pcbBoardModeFromString, "Unknown", "SingleTop",
                "SingleBottom", "DoubleSided")
FENRIK_PCB_ENUM(PcbSide, pcbSideToString, pcbSideFromString, "Unassigned", "Top", "Bottom")
FENRIK_PCB_ENUM(PcbSourceSide, pcbSourceSideToString, pcbSourceSideFromString, "Unknown", "Top",
                "Bottom", "SharedMechanical")
FENRIK_PCB_ENUM(PcbLayerType, pcbLayerTypeToString, pcbLayerTypeFromString, "Unknown", "Copper",
                "Soldermask", "Silkscreen", "Drill", "Solderpaste", "Outline", "Ignore")
FENRIK_PCB_ENUM(PcbClassificationSource, pcbClassificationSourceToString,
                pcbClassificationSourceFromString, "Unknown", "GerberX2", "GerberJob", "FileName",
                "User")
FENRIK_PCB_ENUM(PcbAlignmentState, pcbAlignmentStateToString, pcbAlignmentStateFromString,
                "NotChecked", "Aligned", "NeedsManualCorrection", "Confirmed", "Failed")
FENRIK_PCB_ENUM(PcbContourMode, pcbContourModeToString, pcbContourModeFromString, "Disabled",
                "SingleLine", "DoubleLine")
FENRIK_PCB_ENUM(PcbReferenceState, pcbReferenceStateToString, pcbReferenceStateFromString,
                "Missing", "Unresolved", "Valid", "Invalid", "NeedsRemap")
FENRIK_PCB_ENUM(PcbTransformState, pcbTransformStateToString, pcbTransformStateFromString,
                "Unconfigured", "Identity", "Configured", "Invalid")
FENRIK_PCB_ENUM(PcbParserStatus, pcbParserStatusToString, pcbParserStatusFromString, "Unknown",
                "Ready", "Unsupported", "Error", "Empty")
FENRIK_PCB_ENUM(PcbDrillFeatureType, pcbDrillFeatureTypeToString, pcbDrillFeatureTypeFromString,
                "Unknown", "RoundHole", "Slot")

#undef FENRIK_PCB_ENUM

QList<double> pcbIdentityMatrix()
{
    // Sixteen values of a 4 by 4 matrix with ones at indexes 0, 5, 10 and 15; the list is the same
    // read by rows or by columns.
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

bool PcbGraphicsReference::isValid() const
{
    // Id 0 counts as a real id; a negative one means none. Either the id or one mesh UUID is
    // enough, and referenceState is not consulted.
    return graphicsId >= 0 || !meshUuids.isEmpty();
}

bool PcbDrillFeature::isValid() const
{
    // The finite test is needed beside the comparison, because infinity is also greater than 0.0.
    return featureType != PcbDrillFeatureType::Unknown && std::isfinite(featureSizeMm) &&
           featureSizeMm > 0.0 && objectReference.isValid();
}

void PcbTransform::reset()
{
    *this = PcbTransform();
}

QList<Graphics *> PcbSource::primaryReferences(const ProjectData &project) const
{
    return PcbProjectState::resolveReference(project, objectReference);
}

const PcbGraphicsReference &PcbSource::referenceForSide(PcbBoardMode mode, int side) const
{
    // A two-sided board keeps the outline on Top with a Bottom copy; a board of one side alone
    // has the outline itself placed on that side.
    if (side == static_cast<int>(PcbSide::Bottom) && mode != PcbBoardMode::SingleBottom &&
        mode != PcbBoardMode::SingleTop &&
        sourceSide == PcbSourceSide::SharedMechanical && layerType == PcbLayerType::Outline)
        return sharedBottomObjectReference;
    // Also the answer for Bottom on a SingleBottom board. With the mode still Unknown, a shared
    // outline asked for Bottom gets the bottom copy, as on a two-sided board.
    return objectReference;
}

QList<Graphics *> PcbSource::referencesForSide(const ProjectData &project, int side) const
{
    return PcbProjectState::resolveReference(
        project, referenceForSide(project.pcbProject.boardMode, side));
}

bool PcbSource::isReadyForMachining() const
{
    const PcbLayerType t = layerType;
    // Each condition must hold. The status has to be Ready here, stricter than pcbParsedUsably(),
    // which lets Unknown through; layers of type Solderpaste, Ignore or Unknown are never ready.
    return parserState.status == PcbParserStatus::Ready && !parserState.usesRelativeCoordinates &&
           parserState.unsupportedConstructs.isEmpty() &&
           mappingState != QLatin1String("NeedsReview") &&
           mappingState != QLatin1String("Conflict") && executionSide != PcbSide::Unassigned &&
           sourceSide != PcbSourceSide::Unknown &&
           (t == PcbLayerType::Copper || t == PcbLayerType::Soldermask ||
            t == PcbLayerType::Silkscreen || t == PcbLayerType::Drill ||
            t == PcbLayerType::Outline);
}

PcbProjectState::PcbProjectState()
{
    topFace.side = PcbSide::Top;
    bottomFace.side = PcbSide::Bottom;
}

void PcbGraphicsReference::addGraphics(const QList<Graphics *> &graphics)
{
    for (const Graphics *entry : graphics) {
        if (!entry)
            continue;
        // The id comes from the first graphics while none is set; later ones are remembered by
        // their meshes. Graphics 4 with meshes a, b and graphics 7 with b, c give id 4 and meshes
        // a, b, c.
        if (graphicsId < 0)
            graphicsId = entry->getId();
        for (const std::string &uuid : entry->getListMeshesUuids()) {
            const QString id = QString::fromStdString(uuid);
            if (!meshUuids.contains(id))
                meshUuids << id;
        }
    }
    // A reference that still has neither id nor mesh, as after an empty list, keeps its state and
    // reason.
    if (isValid()) {
        referenceState = PcbReferenceState::Valid;
        reason.clear();
    }
}

QList<Graphics *> PcbProjectState::resolveReference(const ProjectData &project,
                                                    const PcbGraphicsReference &reference)
{
    QList<Graphics *> found;
    if (!reference.isValid())
        return found;
    const QSet<QString> meshes(reference.meshUuids.begin(), reference.meshUuids.end());
    for (const auto &entry : project.designItems) {
        if (!entry.second)
            continue;
        for (Graphics *graphics : entry.second->getGraphicsList()) {
            // Type 2: the layer graphics the model import makes of fabrication files.
            if (!graphics || graphics->getType() != 2 || found.contains(graphics))
                continue;
            // One reference can yield several graphics: one matches by id, others by sharing at
            // least one mesh UUID. An id match makes the mesh loop stop at once.
            bool match = reference.graphicsId >= 0 && graphics->getId() == reference.graphicsId;
            for (const std::string &mesh : graphics->getListMeshesUuids()) {
                if (match)
                    break;
                match = meshes.contains(QString::fromStdString(mesh));
            }
            if (match)
                found.append(graphics);
        }
    }
    return found;
}

// The first source with the id wins; null when there is none. The pointer leads into sources, so
// adding or removing entries may invalidate it.
PcbSource *PcbProjectState::findSource(const QString &sourceId)
{
    for (PcbSource &source : sources)
        if (source.sourceId == sourceId)
            return &source;
    return nullptr;
}

const PcbSource *PcbProjectState::findSource(const QString &sourceId) const
{
    return const_cast<PcbProjectState *>(this)->findSource(sourceId);
}

namespace {

// Unknown passes as well as Ready, so a source without a parse verdict still counts towards the
// board mode.
bool pcbParsedUsably(const PcbSource &source)
{
    const PcbParserStatus status = source.parserState.status;
    return status != PcbParserStatus::Unsupported && status != PcbParserStatus::Error &&
           status != PcbParserStatus::Empty;
}

PcbSide pcbExecutionSideOf(PcbSourceSide side)
{
    if (side == PcbSourceSide::Top)
        return PcbSide::Top;
    if (side == PcbSourceSide::Bottom)
        return PcbSide::Bottom;
    // Unknown and SharedMechanical name no single side.
    return PcbSide::Unassigned;
}

} // namespace

void PcbProjectState::refreshBoardMode()
{
    bool top = false;
    bool bottom = false;
    for (const PcbSource &source : sources) {
        // Drills are left out because the loop below writes their sourceSide. Counted here, a
        // drill placed on Bottom earlier would keep the board double-sided after its last bottom
        // layer had gone.
        if (source.layerType == PcbLayerType::Ignore || source.layerType == PcbLayerType::Drill ||
            !pcbParsedUsably(source))
            continue;
        top = top || source.sourceSide == PcbSourceSide::Top;
        bottom = bottom || source.sourceSide == PcbSourceSide::Bottom;
    }
    // A shared outline sets neither flag, so a board with nothing else stays Unknown.
    boardMode = top && bottom ? PcbBoardMode::DoubleSided
                : top         ? PcbBoardMode::SingleTop
                : bottom      ? PcbBoardMode::SingleBottom
                              : PcbBoardMode::Unknown;

    // Drilling of a double-sided board runs from the Bottom side.
    const PcbSourceSide boardSide = boardMode == PcbBoardMode::SingleTop ? PcbSourceSide::Top
                                    : boardMode == PcbBoardMode::Unknown
                                        ? PcbSourceSide::SharedMechanical
                                        : PcbSourceSide::Bottom;
    // A source that failed to parse keeps the sides it had. Layers other than drills and outlines
    // are not changed here either.
    for (PcbSource &source : sources) {
        if (!pcbParsedUsably(source))
            continue;
        if (source.layerType == PcbLayerType::Drill) {
            // Both sides are overwritten on each call. On a board of Unknown mode the drill
            // becomes SharedMechanical and Unassigned, which keeps it from being ready for
            // machining.
            source.sourceSide = boardSide;
            source.executionSide = pcbExecutionSideOf(boardSide);
        } else if (source.layerType == PcbLayerType::Outline) {
            // A shared outline follows the board, so it runs from Bottom when double-sided; one
            // with a side of its own stays there. Its sourceSide is left as it is, because
            // referenceForSide() tests it for SharedMechanical.
            source.executionSide = source.sourceSide == PcbSourceSide::SharedMechanical
                                       ? pcbExecutionSideOf(boardSide)
                                       : pcbExecutionSideOf(source.sourceSide);
        }
    }
}
