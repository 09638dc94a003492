// The console's line checker on any lines: no crash, and no accepted line leaves the machine
// outside its travel on an axis it moved. Lines are fed one after the other, so the modal
// state earlier lines set is fuzzed too; a byte 0x01 stands for a settled status report.
#include "FuzzInvariant.h"

#include <machine/session/MdiLineChecker.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const FuzzInvariant check{"mdi line"};
    MdiLineChecker checker;
    MdiLineChecker::Limits limits;
    limits.travel[0] = MdiLineChecker::Range{-10, 300};
    limits.travel[1] = MdiLineChecker::Range{-10, 200};
    limits.travel[2] = MdiLineChecker::Range{-80, 10};
    limits.maxFeed = 5000;
    limits.maxSpindle = 24000;
    limits.maxTool = 20;
    checker.setLimits(limits);
    MdiLineChecker::Report report;
    report.idle = true;
    report.machine = {100, 50, -5, 0};
    report.work = {90, 45, -15, 0};
    checker.onReport(report);
    checker.onReport(report);

    std::string line;
    for (std::size_t i = 0; i <= size; ++i) {
        if (i < size && data[i] == 0x01) {
            checker.onReport(report);
            checker.onReport(report);
            continue;
        }
        if (i < size && data[i] != '\n') {
            line.push_back(char(data[i]));
            continue;
        }
        const auto before = checker.state().machine;
        const MdiLineChecker::Result r = checker.take(line);
        line.clear();
        if (!r.accepted())
            continue;
        const auto &after = checker.state().machine;
        if (!after)
            continue;
        check(before.has_value(), "a position appeared without a report");
        for (std::size_t k = 0; k < 4; ++k) {
            const double at = (*after)[k];
            check(std::isfinite(at), "non-finite position");
            if (at == (*before)[k])
                continue;
            check(limits.travel[k].has_value(), "moved an axis without travel");
            check(at >= limits.travel[k]->min - 1e-6 && at <= limits.travel[k]->max + 1e-6,
                  "accepted a target outside the travel");
        }
        for (const auto &offset : checker.state().offset)
            check(!offset || std::isfinite(*offset), "non-finite work offset");
    }
    return 0;
}
