/*
 * Settles which way round each path of a region is run, for a fixed visiting order, and which
 * neighbours are joined by a direct link. A dynamic programme picks the cheapest directions while
 * counting untested links as usable. The loop around it sweeps just the links that choice relies
 * on, marks the refused ones and chooses again. The table of link cells carries the verdicts from
 * round to round, so no cell is swept twice.
 */
#include "internal/PathDirections.h"

#include "../internal/Numbers.h"
#include "../internal/ParallelItems.h"

#include <chrono>
#include <cmath>

namespace fouraxis::middletool {

using detail::kPi;

namespace {

using Clock = std::chrono::steady_clock;

double elapsed(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// Cost of the best route that ends at one path in one direction. back holds the direction of the
// path before it on that route, which the final backtracking follows.
struct State
{
    std::uint64_t blocked = 0;
    double length = 0;
    double turn = 0;
    bool valid = false;
    int back = 0;
};

// Refused links rank first, then length, then turning: 0 refused over 50 mm beats 1 refused over 5
// mm. The 1e-9 margin lets lengths that differ only by rounding be decided by the turn.
bool better(const State &candidate, const State &current)
{
    if (candidate.blocked != current.blocked)
        return candidate.blocked < current.blocked;
    if (std::fabs(candidate.length - current.length) > 1e-9)
        return candidate.length < current.length;
    return candidate.turn < current.turn;
}

double wrappedAngle(const Point3d &d)
{
    double a = std::atan2(d[1], d[0]);
    if (a < 0)
        a += 2 * kPi;
    return a;
}

double directionChange(const Point3d &from, const Point3d &to)
{
    // Both angles lie between 0 and 2 pi, so their gap may run the long way round: 350 and 10
    // degrees differ by 340, which becomes 20. Only x and y count.
    double t = std::fabs(wrappedAngle(to) - wrappedAngle(from));
    if (t > kPi)
        t = 2 * kPi - t;
    return t;
}

} // namespace

std::vector<MiddlePathVisit> chooseRegionDirections(const std::vector<std::uint64_t> &list,
                                                    const std::vector<MiddleConnectPath> &paths,
                                                    const std::vector<LinkCells> &links)
{
    const std::size_t n = list.size();
    std::vector<std::array<State, 2>> states(n);
    if (n == 0)
        return {};
    // Either direction may start the region at no cost. Entry 0 of links is never read, since the
    // first path has nothing before it.
    states[0][0].valid = states[0][1].valid = true;
    for (std::size_t i = 1; i < n; ++i) {
        const MiddleConnectPath &here = paths[std::size_t(list[i])];
        const MiddleConnectPath &before = paths[std::size_t(list[i - 1])];
        for (int m = 0; m < 2; ++m) {
            const VisitEnds in = visitEnds(here, m == 1);
            for (int k = 0; k < 2; ++k) {
                const State &previous = states[i - 1][std::size_t(k)];
                if (!previous.valid)
                    continue;
                const VisitEnds out = visitEnds(before, k == 1);
                State candidate = previous;
                // The cell number is this path's direction plus twice that of the path before:
                // forwards after a reversed one is 0 + 2 * 1 = 2. The same formula must be used
                // wherever links is read or written.
                candidate.blocked += links[i][std::size_t(m + 2 * k)] == kLinkRejected ? 1 : 0;
                candidate.length += distance3(out.exit, in.entry);
                candidate.turn += directionChange(out.exitDirection, in.entryDirection);
                candidate.back = k;
                candidate.valid = true;
                State &current = states[i][std::size_t(m)];
                // better() is strict, so on a full tie the forward predecessor, tried first, stays
                // and the result is repeatable.
                if (!current.valid || better(candidate, current))
                    current = candidate;
            }
        }
    }
    std::vector<int> reversed(n, 0);
    const auto &last = states[n - 1];
    reversed[n - 1] = last[1].valid && (!last[0].valid || better(last[1], last[0])) ? 1 : 0;
    // Runs from the end, because back is only meaningful for the direction already settled at i.
    for (std::size_t i = n - 1; i > 0; --i)
        reversed[i - 1] = states[i][std::size_t(reversed[i])].back;
    std::vector<MiddlePathVisit> visits(n);
    for (std::size_t i = 0; i < n; ++i) {
        visits[i].path = list[i];
        visits[i].reversed = reversed[i] == 1;
        // Stays false for the first path and where even the best route had to cross a refused
        // link.
        visits[i].direct =
            i > 0 && links[i][std::size_t(reversed[i] + 2 * reversed[i - 1])] != kLinkRejected;
    }
    return visits;
}

std::vector<MiddlePathVisit> directRegionPaths(const std::vector<std::uint64_t> &list,
                                               const std::vector<MiddleConnectPath> &paths,
                                               const MiddleCollisionModel &model,
                                               const std::vector<ToolCapsule> &capsules,
                                               const MiddleConnectionSettings &settings,
                                               MiddleConnectionResult &result, JobContext *job)
{
    std::vector<LinkCells> links(
        list.size(), LinkCells{kLinkUntested, kLinkUntested, kLinkUntested, kLinkUntested});
    const bool lengthLimited = model.tool.variant != 0;
    // Each repeat follows at least one untested cell becoming refused, and there are four cells
    // per path, so the loop ends. When it returns, the cell of each direct visit is kLinkClear.
    for (;;) {
        const auto orderStart = Clock::now();
        std::vector<MiddlePathVisit> visits = chooseRegionDirections(list, paths, links);
        result.orderingSeconds += elapsed(orderStart);

        const auto checkStart = Clock::now();
        std::vector<std::uint8_t> tested(visits.size(), 0);
        // Item i writes only links[i] and tested[i] and just reads its neighbour's visit, so the
        // items can run in parallel without locks. Counting waits for the serial loop below.
        detail::parallelItems(visits.size(), job, 8, [&](std::size_t i) {
            if (i == 0 || !visits[i].direct)
                return;
            const std::size_t cell =
                std::size_t((visits[i].reversed ? 1 : 0) + 2 * (visits[i - 1].reversed ? 1 : 0));
            std::uint8_t &value = links[i][cell];
            if (value != kLinkUntested)
                return;
            tested[i] = 1;
            const VisitEnds from =
                visitEnds(paths[std::size_t(visits[i - 1].path)], visits[i - 1].reversed);
            const VisitEnds to = visitEnds(paths[std::size_t(visits[i].path)], visits[i].reversed);
            const double length = distance3(from.exit, to.entry);
            // Written as a negated comparison so that a NaN length is refused too. This comes
            // before the sweep, which an overlong link then never costs.
            if (lengthLimited && !(length <= settings.maxDirectLinkLength)) {
                value = kLinkRejected;
                return;
            }
            value = isLinkSweepClear(model, capsules, linkEndpoint(from.exit, from.exitDirection),
                                     linkEndpoint(to.entry, to.entryDirection), settings.sweepStep)
                        ? kLinkClear
                        : kLinkRejected;
        });
        bool rejectedAny = false;
        for (std::size_t i = 0; i < visits.size(); ++i) {
            if (!tested[i])
                continue;
            // Includes links refused on length alone, as tested is set before that check.
            ++result.linksVerified;
            const std::size_t cell =
                std::size_t((visits[i].reversed ? 1 : 0) + 2 * (visits[i - 1].reversed ? 1 : 0));
            if (links[i][cell] == kLinkRejected) {
                ++result.linksRejected;
                rejectedAny = true;
            }
        }
        result.linkCheckSeconds += elapsed(checkStart);
        if (!rejectedAny)
            return visits;
    }
}

} // namespace fouraxis::middletool
