/*
 * Sorts library tools into the PCB tool kinds, recommends one for a kind and diameter, rates how
 * well a tool makes a hole or slot, and puts drill tools in order. A recommendation ends at the
 * first matching tool of the library, so library order decides between equal tools. Rating and
 * ordering both go through a candidate, which settles the cutting diameter and its validity once;
 * an id that is not found becomes an invalid candidate, not an error. No state is kept besides the
 * constant word lists.
 */
#include "PcbToolRules.h"

#include "internal/FinitePositive.h"

#include <library/ToolStore.h>
#include <toolrec/LibraryToolQueries.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// Far smaller than the 0.01 step that widths are rounded to, so two neighbouring rounded widths
// cannot both equal one tool diameter.
constexpr double kDiameterTolerance = 0.0001;
constexpr double kSmallHoleMm = 0.6;

bool containsAnyWord(const QString &text, const QStringList &words)
{
    return std::any_of(words.begin(), words.end(), [&](const QString &word) {
        return text.contains(word, Qt::CaseInsensitive);
    });
}

// The whole text must be one of the words, where containsAnyWord accepts a word anywhere inside.
// So a group called "My Corn Bits" is no corn group, while a tool of that name is a corn tool.
bool equalsAnyWord(const QString &text, const QStringList &words)
{
    return std::any_of(words.begin(), words.end(), [&](const QString &word) {
        return text.compare(word, Qt::CaseInsensitive) == 0;
    });
}

// A default Tool carries a fresh id; "no tool" here is one without.
Tool noTool()
{
    Tool tool;
    tool.setId(QString());
    return tool;
}

} // namespace

// Official groups come first, so a search that stops at the first hit prefers an official tool to
// an equal custom one.
QList<ToolGroup> PcbToolLibrary::groups() const
{
    return officialGroups + customGroups;
}

bool PcbToolLibrary::findTool(const QString &toolId, Tool &tool) const
{
    return ToolStore::findInGroups(officialGroups, customGroups, toolId, tool);
}

const QStringList &pcbCornWords()
{
    static const QStringList words{QStringLiteral("Corn Bits"), QStringLiteral("Corn Mill"),
                                   QStringLiteral("玉米铣刀"), QStringLiteral("玉米銑刀")};
    return words;
}

const QStringList &pcbSolderMaskWords()
{
    static const QStringList words{
        QStringLiteral("Solder Mask Remover"), QStringLiteral("Solder Mask Removal"),
        QStringLiteral("阻焊层去除刀"), QStringLiteral("阻焊層去除刀")};
    return words;
}

bool isCornToolGroup(const QString &groupName)
{
    return equalsAnyWord(groupName, pcbCornWords());
}

bool isSolderMaskToolGroup(const QString &groupName)
{
    return equalsAnyWord(groupName, pcbSolderMaskWords());
}

bool namesCornTool(const QString &toolName)
{
    return containsAnyWord(toolName, pcbCornWords());
}

bool namesSolderMaskTool(const QString &toolName)
{
    return containsAnyWord(toolName, pcbSolderMaskWords());
}

bool pcbToolMatchesKind(const ToolGroup &group, const Tool &tool, PcbToolKind kind)
{
    if (tool.getId().isEmpty())
        return false;
    const int type = tool.getToolType();
    // A word in either name moves an engraving tool from copper to solder mask, so no tool counts
    // as both kinds.
    const bool solderMask =
        isSolderMaskToolGroup(group.getName()) || namesSolderMaskTool(tool.getToolName());
    switch (kind) {
    case PcbToolKind::CopperEngraving:
        return type == PcbToolType::Engraving && !solderMask;
    case PcbToolKind::SolderMask:
        return type == PcbToolType::Engraving && solderMask;
    // The two corn kinds accept the same tools, and so do the two drill kinds below.
    case PcbToolKind::HoleCorn:
    case PcbToolKind::OutlineCorn:
        return type == PcbToolType::FlatEnd &&
               (isCornToolGroup(group.getName()) || namesCornTool(tool.getToolName()));
    case PcbToolKind::HoleDrill:
    case PcbToolKind::DowelPinDrill:
        return type == PcbToolType::Drill;
    }
    return false;
}

QList<Tool> collectPcbToolsOfKind(const QList<ToolGroup> &groups, PcbToolKind kind)
{
    QList<Tool> found;
    for (const ToolGroup &group : groups)
        for (const Tool &tool : group.getTools())
            if (pcbToolMatchesKind(group, tool, kind))
                found.append(tool);
    return found;
}

Tool findPcbToolOfKind(const QList<ToolGroup> &groups, PcbToolKind kind, double diameter)
{
    const QList<Tool> tools = collectPcbToolsOfKind(groups, kind);
    // A NaN diameter passes this test but fails each comparison in the loop, so it ends as no
    // tool.
    if (diameter <= 0.0)
        return tools.isEmpty() ? noTool() : tools.front();
    for (const Tool &tool : tools) {
        const double d = pcbKindDiameter(tool, kind);
        if (std::isfinite(d) && std::fabs(d - diameter) <= kDiameterTolerance)
            return tool;
    }
    return noTool();
}

QString recommendedPcbToolId(const PcbToolLibrary &library, PcbToolKind kind, double diameter)
{
    // The remaining kinds keep the value and get their first tool. When the library has no tool of
    // the default diameter the id is empty; the next size is not tried.
    if (diameter <= 0.0) {
        if (kind == PcbToolKind::HoleCorn || kind == PcbToolKind::OutlineCorn)
            diameter = 1.0;
        else if (kind == PcbToolKind::DowelPinDrill)
            diameter = 2.0;
    }
    return findPcbToolOfKind(library.groups(), kind, diameter).getId();
}

QString recommendedCornToolIdForWidth(const PcbToolLibrary &library, double size)
{
    // Rounding comes before the choice: 0.996 becomes 1.00 and gets the 1.0 corn, while 0.594
    // becomes 0.59, for which 0.6 is too wide, so the id is empty. From 0.60 upwards the chosen
    // corn always fits.
    const double a = roundToHundredth(size);
    if (a <= 0.0)
        return QString();
    const double b = a < 1.0 ? 0.6 : (a < 1.5 ? 1.0 : 1.5);
    if (b > a + kDiameterTolerance)
        return QString();
    return recommendedPcbToolId(library, PcbToolKind::HoleCorn, b);
}

// The tool's own type picks the field here, whereas pcbKindDiameter goes by the kind asked for.
// The general diameter is returned unchecked, so callers must test it, as
// PcbToolCandidate::fromTool does.
double pcbCuttingDiameter(const Tool &tool)
{
    if (tool.getToolType() == PcbToolType::Drill && pcbvalues::finitePositive(tool.getDrillDiameter()))
        return tool.getDrillDiameter();
    if (tool.getToolType() == PcbToolType::Engraving && pcbvalues::finitePositive(tool.getTipDiameter()))
        return tool.getTipDiameter();
    return tool.getDiameter();
}

double pcbKindDiameter(const Tool &tool, PcbToolKind kind)
{
    if ((kind == PcbToolKind::HoleDrill || kind == PcbToolKind::DowelPinDrill) &&
        pcbvalues::finitePositive(tool.getDrillDiameter()))
        return tool.getDrillDiameter();
    return tool.getDiameter();
}

double roundToHundredth(double x)
{
    if (!pcbvalues::finitePositive(x))
        return 0.0;
    // The small addend lifts products that land just under a half: 1.005 * 100 is stored slightly
    // below 100.5 and would otherwise give 1.00 instead of 1.01.
    return std::round(x * 100.0 + 1e-9) / 100.0;
}

PcbToolCandidate PcbToolCandidate::fromTool(const Tool &tool)
{
    PcbToolCandidate candidate;
    candidate.tool = tool;
    candidate.cuttingDiameter = pcbCuttingDiameter(tool);
    candidate.valid = pcbvalues::finitePositive(candidate.cuttingDiameter);
    candidate.isDrill = tool.getToolType() == PcbToolType::Drill;
    candidate.isMill = tool.getToolType() == PcbToolType::FlatEnd;
    return candidate;
}

PcbToolCandidate PcbToolCandidate::fromToolId(const PcbToolLibrary &library,
                                              const QString &toolId)
{
    Tool tool;
    if (toolId.isEmpty() || !library.findTool(toolId, tool)) {
        // The defaults leave valid false, so this candidate matches no feature and sorts last.
        PcbToolCandidate none;
        none.tool = noTool();
        return none;
    }
    return fromTool(tool);
}

PcbHoleToolMatch PcbToolCandidate::match(const PcbDrillFeature &feature) const
{
    if (!valid || !feature.isValid())
        return PcbHoleToolMatch::None;
    const double s = feature.featureSizeMm;
    if (!pcbvalues::finitePositive(s))
        return PcbHoleToolMatch::None;
    // A positive size can still round to 0, as 0.004 does, hence the second test.
    const double a = roundToHundredth(s);
    if (a <= 0.0)
        return PcbHoleToolMatch::None;
    const bool exact = std::fabs(cuttingDiameter - a) <= kDiameterTolerance;
    const bool rounded = std::fabs(cuttingDiameter - roundToTenth(a)) <= kDiameterTolerance;
    // The slack covers floating-point noise only. A mill must not be wider than the hole, so it
    // gets less room than the drill comparisons above.
    const bool millFits = isMill && cuttingDiameter <= a + 1e-9;
    switch (feature.featureType) {
    case PcbDrillFeatureType::RoundHole:
        // Up to and including 0.60 only a drill of the width rounded to a tenth will do, and it
        // ranks as exact. Flat end mills are refused for round holes this small, even when they
        // would fit.
        if (a <= kSmallHoleMm)
            return isDrill && rounded ? PcbHoleToolMatch::ExactDrill : PcbHoleToolMatch::None;
        // The tests run from best to worst match: an exact drill, then a fitting mill, then a
        // drill that is only right after rounding to a tenth.
        if (isDrill && exact)
            return PcbHoleToolMatch::ExactDrill;
        if (millFits)
            return PcbHoleToolMatch::Mill;
        if (isDrill && rounded)
            return PcbHoleToolMatch::RoundedDrill;
        return PcbHoleToolMatch::None;
    case PcbDrillFeatureType::Slot:
        return millFits ? PcbHoleToolMatch::Mill : PcbHoleToolMatch::None;
    case PcbDrillFeatureType::Unknown:
        break;
    }
    return PcbHoleToolMatch::None;
}

bool matchesDrillFeature(const Tool &tool, const PcbDrillFeature &feature)
{
    // Relies on the numeric order of PcbHoleToolMatch; a new value must be placed by its quality.
    return PcbToolCandidate::fromTool(tool).match(feature) >= PcbHoleToolMatch::RoundedDrill;
}

PcbDrillToolClass drillToolClass(const PcbToolCandidate &candidate)
{
    if (!candidate.valid)
        return PcbDrillToolClass::Invalid;
    if (candidate.isDrill)
        return PcbDrillToolClass::Drill;
    // Only the tool's name is tested, because a candidate does not carry its group.
    if (candidate.tool.getToolType() == PcbToolType::FlatEnd &&
        namesCornTool(candidate.tool.getToolName()))
        return PcbDrillToolClass::Corn;
    return PcbDrillToolClass::OtherMill;
}

PcbDrillToolKey PcbDrillToolKey::of(const PcbToolCandidate &candidate)
{
    PcbDrillToolKey key;
    key.toolClass = drillToolClass(candidate);
    // Whole numbers make equality exact (0.8 gives 8000), which a tolerance could not do without
    // breaking the sort's ordering rules. Invalid candidates skip the conversion, since their
    // diameter may be NaN or infinite.
    if (key.toolClass != PcbDrillToolClass::Invalid)
        key.diameterTenThousandths = std::llround(candidate.cuttingDiameter * 10000.0);
    return key;
}

bool operator<(const PcbDrillToolKey &a, const PcbDrillToolKey &b)
{
    const bool aInvalid = a.toolClass == PcbDrillToolClass::Invalid;
    const bool bInvalid = b.toolClass == PcbDrillToolClass::Invalid;
    // Exactly one is invalid, and a is less when that one is b. Two invalid keys are equal,
    // whatever their diameters.
    if (aInvalid != bInvalid)
        return bInvalid;
    if (aInvalid)
        return false;
    if (a.diameterTenThousandths != b.diameterTenThousandths)
        return a.diameterTenThousandths < b.diameterTenThousandths;
    return a.toolClass < b.toolClass;
}

bool drillToolEntryLess(const PcbToolLibrary &library, const QString &a, const QString &b)
{
    return PcbDrillToolKey::of(PcbToolCandidate::fromToolId(library, a)) <
           PcbDrillToolKey::of(PcbToolCandidate::fromToolId(library, b));
}

void sortDrillToolIds(const PcbToolLibrary &library, QStringList &toolIds)
{
    // Keys are computed before sorting, as drillToolEntryLess would search the library twice per
    // comparison. Unknown and repeated ids stay in the list.
    std::vector<std::pair<PcbDrillToolKey, QString>> keyed;
    keyed.reserve(static_cast<std::size_t>(toolIds.size()));
    for (const QString &id : toolIds)
        keyed.emplace_back(PcbDrillToolKey::of(PcbToolCandidate::fromToolId(library, id)), id);
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto &x, const auto &y) { return x.first < y.first; });
    toolIds.clear();
    for (const auto &entry : keyed)
        toolIds.append(entry.second);
}
