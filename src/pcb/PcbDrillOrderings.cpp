#include "PcbDrillOrderings.h"

#include <algorithm>
#include <cmath>

namespace {

// A plain less-than on sizes is no strict weak order once a NaN is among them, and std::sort
// may then run past the list: NaN goes last, equal to other NaNs.
bool sizeLess(double a, double b)
{
    const bool aNan = std::isnan(a);
    const bool bNan = std::isnan(b);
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
                  const int ta = static_cast<int>(a->featureType);
                  const int tb = static_cast<int>(b->featureType);
                  if (ta != tb)
                      return ta < tb;
                  return sizeLess(a->featureSizeMm, b->featureSizeMm);
              });
}
