/*
 * Turns a laser project into scheme steps and later into path records. applyScheme looks at the
 * model files and offers a vector step, an image step or both, while restoreSchemeSteps puts up
 * both without objects. buildPaths does not look at those steps: it reads the project's stored
 * laser scheme and makes one record per entry, vector entries before image entries.
 */
#include "internal/LaserStrategy.h"

#include <project/PathType.h>
#include <project/operation/LaserImagePath.h>
#include <project/operation/LaserVectorPath.h>

#include <QCoreApplication>

void LaserStrategy::restoreSchemeSteps(ISchemeContext *context)
{
    if (!context)
        return;
    context->addSchemeStep(SchemeStepConfig{Scheme2DLaser, PathType::kLaserVector, false, {}, 0});
    context->addSchemeStep(SchemeStepConfig{Scheme2DLaser, PathType::kLaserImage, false, {}, 0});
}

void LaserStrategy::applyScheme(ISchemeContext *context, QList<QString> modelFiles)
{
    if (!setUpGuidedTopScheme(context, modelFiles))
        return;
    // The collected ids and count reach only the image step; the vector step starts without
    // objects in each branch.
    std::vector<std::string> ids;
    int count = 0;
    context->collectObjectIds(ids, count);

    // A file can only clear these flags, so a vector-only file followed by an image-only file
    // clears both and ends the loop. An empty list leaves both true, hence the isEmpty() tests
    // below.
    bool allVector = true;
    bool allImage = true;
    for (const QString &file : modelFiles) {
        allVector = allVector && isVectorFile(file);
        allImage = allImage && isImageFile(file);
        if (!allVector && !allImage)
            break;
    }
    const SchemeStepConfig vector{Scheme2DLaser, PathType::kLaserVector, false, {}, 0};
    const SchemeStepConfig image{Scheme2DLaser, PathType::kLaserImage, false, ids, count};
    if (!modelFiles.isEmpty() && allVector) {
        context->addSchemeStep(vector);
    } else if (!modelFiles.isEmpty() && allImage) {
        context->addSchemeStep(image);
    } else {
        // Mixed, unrecognised and empty file lists all get both steps.
        context->addSchemeStep(vector);
        context->addSchemeStep(image);
    }
}

QList<Paths *> LaserStrategy::buildPaths(ISchemeContext *)
{
    clearPathOrigins();
    m_lastError.clear();
    QList<Paths *> out;
    const LaserSchemeInfo &scheme = project().laserScheme;
    for (int i = 0; i < static_cast<int>(scheme.lstLaserVectorScheme.size()); ++i) {
        const LaserVectorScheme &entry = scheme.lstLaserVectorScheme[static_cast<std::size_t>(i)];
        auto path = newRecord<LaserVectorPath>();
        if (!path)
            return failedOrDone(out);
        path->setPathName(path->formatToolNumbers() +
                          QCoreApplication::translate("LaserStrategy", "Laser Vector"));
        path->setSelectedMeshes(entry.lstSelectMashID);
        path->setSelectObjCount(entry.nSelectObjCount);
        path->setSpeed(static_cast<float>(entry.speed));
        path->setLaserPower(static_cast<float>(entry.power));
        path->setLaserMode(entry.laserMode);
        // release() gives up the record, so everything has to be set on it before this call. The
        // index i counts within its own list and starts again at 0 for the images.
        registerPath(out, path.release(), PathType::kLaserVector, false, i);
    }
    for (int i = 0; i < static_cast<int>(scheme.lstLaserImageScheme.size()); ++i) {
        const LaserImageScheme &entry = scheme.lstLaserImageScheme[static_cast<std::size_t>(i)];
        auto path = newRecord<LaserImagePath>();
        if (!path)
            return failedOrDone(out);
        path->setPathName(path->formatToolNumbers() +
                          QCoreApplication::translate("LaserStrategy", "Laser Image"));
        path->setSelectedMeshes(entry.lstSelectMashID);
        path->setSelectObjCount(entry.nSelectObjCount);
        path->setSpeed(static_cast<float>(entry.speed));
        path->setLaserPower(static_cast<float>(entry.power));
        registerPath(out, path.release(), PathType::kLaserImage, false, i);
    }
    return out;
}
