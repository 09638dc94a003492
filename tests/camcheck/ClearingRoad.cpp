#include "ClearingRoad.h"

#include "../workarea/ExportOnJob.h"

#include <project/ProjectManager.h>
#include <project/Tool.h>
#include <project/operation/Pocket2DPath.h>
#include <render/primitives/Mesh.h>

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace camcheck {

bgref::Lines finalRuns(const Program &program, double lowest)
{
    bgref::Lines runs;
    bool open = false;
    for (const Program::Cut &m : program.moves) {
        const bool atFloor = !m.rapid && std::max(m.z0, m.z1) < lowest + kTolerance;
        if (!atFloor) {
            open = false;
            continue;
        }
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
    Program none;
    std::vector<std::string> uuids;
    for (Mesh *shape : importShapes(path))
        uuids.push_back(shape->id);
    EXPECT_FALSE(uuids.empty());
    Case pocket{c.name, "", Kind::Pocket, Rule::InsideFill, pocketOffset, true};
    pocket.tool = c.tool;
    pocket.arcFitting = c.arcFitting;
    std::unique_ptr<Paths> record = recordOf(pocket);
    record->setPathName(QString::fromUtf8(c.name));
    record->setSelectedMeshes(uuids);
    c.strategy(*record);
    record->getTools().front()->setStepOver(c.stepOver);
    const std::int32_t calculated = calculateOnJob(*record);
    if (answer) {
        *answer = calculated;
        if (calculated != 0)
            return none;
    }
    EXPECT_EQ(calculated, 0);
    record->setPathState(1);
    const QString programPath = dir.filePath(QStringLiteral("program.nc"));
    QString error;
    bool &arcFitting = ProjectManager::instance()->projectData().bEnableArcFit;
    arcFitting = c.arcFitting;
    const bool exported = controllertest::exportFileOnJob({record.get()}, programPath, &error);
    arcFitting = false;
    EXPECT_TRUE(exported) << error.toStdString();
    QFile file(programPath);
    if (!exported || !file.open(QIODevice::ReadOnly))
        return none;
    const std::string text = file.readAll().toStdString();
    if (const char *keep = std::getenv("CAMCHECK_KEEP")) {
        QFile copy(QString::fromUtf8(keep) + QLatin1Char('/') + QString::fromUtf8(c.name) +
                   QStringLiteral(".nc"));
        if (copy.open(QIODevice::WriteOnly))
            copy.write(text.data(), qint64(text.size()));
    }
    return readProgramByRs274(text);
}

} // namespace camcheck
