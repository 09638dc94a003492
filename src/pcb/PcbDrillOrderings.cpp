/*
 * Puts drill candidates, features and groups into repeatable orders for display and storage. Sizes
 * are compared through one helper that gives NaN a fixed place, while features sorted by reference
 * go through a text key built once for each. The pointer sorts move only the pointers, and read
 * through each one, so no entry may be null.
 */
#include "PcbDrillOrderings.h"

#include <QJsonDocument>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// A plain less-than on sizes is no strict weak order once a NaN is among them, and std::sort
// may then run past the list: NaN goes last, equal to other NaNs.
bool sizeLess(double a, double b)
{
    const bool aNan = std::isnan(a);
    const bool bNan = std::isnan(b);
    // With 1.0 and NaN, only the order 1.0 before NaN gives true; two NaNs give false both ways
    // and so count as equal.
    if (aNan || bNan)
        return !aNan && bNan;
    return a < b;
}

} // namespace

void sortPcbDrillGroupCandidates(QList<PcbDrillGroupCandidate *> &candidates)
{
    std::sort(candidates.begin(), candidates.end(),
              [](const PcbDrillGroupCandidate *a, const PcbDrillGroupCandidate *b) {
                  if (a->roundedSmallHoleGroup != b->roundedSmallHoleGroup)
                      return a->roundedSmallHoleGroup;
                  return sizeLess(a->nominalToolDiameterMm, b->nominalToolDiameterMm);
              });
}

void sortPcbDrillFeaturesBySize(QList<PcbDrillFeature *> &features)
{
    std::sort(features.begin(), features.end(),
              [](const PcbDrillFeature *a, const PcbDrillFeature *b) {
                  return sizeLess(a->featureSizeMm, b->featureSizeMm);
              });
}

void sortPcbDrillFeaturesByTypeAndSize(QList<PcbDrillFeature *> &features)
{
    std::sort(features.begin(), features.end(),
              [](const PcbDrillFeature *a, const PcbDrillFeature *b) {
                  // The order follows the numeric values of the enumerators, so renumbering them
                  // changes the listing.
                  const int ta = static_cast<int>(a->featureType);
                  const int tb = static_cast<int>(b->featureType);
                  if (ta != tb)
                      return ta < tb;
                  return sizeLess(a->featureSizeMm, b->featureSizeMm);
              });
}

void sortPcbDrillFeaturesByReference(QList<PcbDrillFeature> &features)
{
    // Each key once, then sort the keys with their features.
    std::vector<std::pair<QString, PcbDrillFeature>> keyed;
    // Building the JSON inside the comparison would repeat it for every pair compared. As text, an
    // id of 10 sorts before 2.
    keyed.reserve(static_cast<std::size_t>(features.size()));
    for (const PcbDrillFeature &feature : features)
        keyed.emplace_back(
            QString::fromUtf8(
                QJsonDocument(feature.objectReference.toJson()).toJson(QJsonDocument::Compact)),
            feature);
    std::sort(keyed.begin(), keyed.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    features.clear();
    for (auto &entry : keyed)
        features << entry.second;
}

// Group keys are compared only within one side, and as text, so a key ending in 10 comes before
// the same key ending in 2.
bool pcbDrillGroupLess(const PcbDrillGroup &a, const PcbDrillGroup &b)
{
    if (a.executionSide != b.executionSide)
        return static_cast<int>(a.executionSide) < static_cast<int>(b.executionSide);
    return a.groupKey < b.groupKey;
}

void sortPcbDrillGroups(QList<PcbDrillGroup> &groups)
{
    std::sort(groups.begin(), groups.end(), pcbDrillGroupLess);
}
