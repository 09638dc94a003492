/*
 * Works out how far measured feature tops lie below the stock top, less kLift, and sorts the
 * features into levels of nearly equal height. fromMeasures collects the features with enough
 * clearance and the largest and smallest clearance over all models; groups takes that result and
 * splits it by height, highest first. An invalid stock gives an invalid result, and from that
 * groups returns nothing.
 */
#include "TopClearanceAnalysis.h"

#include <algorithm>
#include <cmath>
#include <limits>

TopClearanceAnalysis TopClearanceAnalysis::fromMeasures(
    bool stockValid, double stockTop, const std::vector<std::vector<MeasuredTop>> &models)
{
    TopClearanceAnalysis a;
    if (!stockValid)
        return a;
    a.valid = true;
    a.stockTop = stockTop;
    // Turned off by a model without tops or with a failed measurement. minClearance then keeps its
    // default, while the features of the other models still count.
    bool complete = !models.empty();
    double overall = std::numeric_limits<double>::max();
    for (const std::vector<MeasuredTop> &tops : models) {
        if (tops.empty()) {
            complete = false;
            continue;
        }
        double groupMinimum = std::numeric_limits<double>::max();
        std::vector<TopClearanceFeature> records;
        bool failed = false;
        for (const MeasuredTop &t : tops) {
            const double g = stockTop - t.topZ - kLift;
            if (!t.measured || !std::isfinite(t.topZ) || !std::isfinite(g)) {
                failed = true;
                break;
            }
            // A top without enough clearance counts as 0, which pulls the overall minimum to 0 and
            // leaves minClearance unset.
            groupMinimum = std::min(groupMinimum, g > kMinimum ? g : 0.0);
            if (g > kMinimum) {
                TopClearanceFeature f;
                f.objectName = t.objectName;
                f.meshName = t.meshName;
                f.faceIds = t.faceIds;
                f.topZ = t.topZ;
                f.clearance = g;
                records.push_back(f);
            }
        }
        // One bad top discards its whole model; records is local, so none of its features reach
        // the result.
        if (failed) {
            complete = false;
            continue;
        }
        for (const TopClearanceFeature &f : records)
            a.maxClearance = std::max(a.maxClearance, f.clearance);
        a.features.insert(a.features.end(), records.begin(), records.end());
        overall = std::min(overall, groupMinimum);
    }
    if (complete && std::isfinite(overall) && overall > kMinimum &&
        overall < std::numeric_limits<double>::max())
        a.minClearance = overall;
    return a;
}

std::vector<TopClearanceGroup> TopClearanceAnalysis::groups(const TopClearanceAnalysis &a)
{
    std::vector<TopClearanceGroup> out;
    if (!a.valid || a.features.empty())
        return out;
    std::vector<TopClearanceFeature> sorted = a.features;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TopClearanceFeature &x, const TopClearanceFeature &y) {
                         return x.topZ > y.topZ;
                     });
    for (const TopClearanceFeature &f : sorted) {
        // Compares with the first, highest member of the group, not the previous one, so small
        // steps can't add up. Of three tops each 0.6 of kSameTop apart, the third is 1.2 below the
        // first and starts a new group. The 1e-12 absorbs rounding.
        if (!out.empty() && std::abs(f.topZ - out.back().features.front().topZ) <= kSameTop + 1e-12) {
            TopClearanceGroup &g = out.back();
            g.maxClearance = std::max(g.maxClearance, f.clearance);
            g.minClearance = std::min(g.minClearance, f.clearance);
            g.features.push_back(f);
            continue;
        }
        TopClearanceGroup g;
        g.valid = a.valid;
        g.stockTop = a.stockTop;
        g.maxClearance = g.minClearance = f.clearance;
        g.features.push_back(f);
        out.push_back(g);
    }
    return out;
}
