/*
 * Takes one pocket from a DXF drawing to an exported program and measures what that program cuts.
 * writeDrawing comes first, clearOnTheRoad turns the drawing into a Program, and the free
 * functions work on that Program alone. uncoveredReach builds on finalRuns and needs the lowest
 * cutting height, which the tests take from checkProgram beforehand.
 */
#include "ClearingRoad.h"

#include <project/Tool.h>
#include <project/operation/Pocket2DPath.h>

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace camcheck {

bgref::Lines finalRuns(const Program &program, double lowest)
{
    bgref::Lines runs;
    bool open = false;
    for (const Program::Cut &m : program.moves) {
        // Both ends must be at the floor, so a plunge or ramp that only arrives there breaks the
        // run.
        const bool atFloor = !m.rapid && std::max(m.z0, m.z1) < lowest + kTolerance;
        if (!atFloor) {
            open = false;
            continue;
        }
        // open is tested first because runs may still be empty here.
        if (!open || runs.back().back().x() != m.from.x() || runs.back().back().y() != m.from.y())
            runs.push_back(Line{m.from});
        runs.back().push_back(m.to);
        open = true;
    }
    return runs;
}

std::string tinyFeeds(const Program &program)
{
    std::string out;
    double across = 0.0;
    for (std::size_t i = 0; i < program.moves.size(); ++i) {
        const Program::Cut &m = program.moves[i];
        if (m.rapid)
            continue;
        across += std::hypot(m.to.x() - m.from.x(), m.to.y() - m.from.y());
        const bool lineEnds = i + 1 == program.moves.size() || program.moves[i + 1].line != m.line;
        if (!lineEnds)
            continue;
        // The chords of one program line are summed before judging: three of 0.004 make 0.012 and
        // pass, a single one is reported.
        if (across > 0.0 && across < kTinyFeed && m.line > 0)
            out += program.line(std::size_t(m.line)) + "\n";
        across = 0.0;
    }
    return out;
}

Region uncoveredReach(const Program &program, const Region &fill, double radius, double lowest)
{
    bgref::Region swept, uncovered;
    bgref::buffer(finalRuns(program, lowest), swept, radius, 720);
    bgref::difference(reachable(fill, radius), swept, uncovered);
    return uncovered;
}

QString ClearingCheck::writeDrawing(const QByteArray &dxf)
{
    const QString path = dir.filePath(QStringLiteral("drawing.dxf"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    EXPECT_EQ(file.write(dxf), dxf.size());
    return path;
}

Program ClearingCheck::clearOnTheRoad(const QString &path, const Clearing &c,
                                      std::int32_t *answer)
{
    Case pocket{c.name, "", Kind::Pocket, Rule::InsideFill, [&c](Paths &r) {
                    c.strategy(r);
                    r.getTools().front()->setStepOver(c.stepOver);
                }};
    pocket.tool = c.tool;
    pocket.arcFitting = c.arcFitting;
    std::unique_ptr<Paths> record;
    std::int32_t calculated = -2;
    Program program;
    // A fatal failure in there leaves only that call, so callers must test HasFailure() before
    // using the program.
    exportedProgram(pocket, path, nullptr, record, calculated, program);
    if (answer)
        *answer = calculated;
    else
        EXPECT_EQ(calculated, 0);
    return program;
}

} // namespace camcheck
