#pragma once

#include "SchemeRunHooks.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

class DesignAreaController;
class Paths;

// What a 3D milling scheme run makes before its records' jobs: the top-clearance pockets and
// the hole contours of its records, and the outlines a 3D contour cuts along, as hidden line
// meshes of the controller's scene the records then own. GUI thread only.
class SchemePreparation
{
    // Its texts were the design page's and keep the page's translations.
    Q_DECLARE_TR_FUNCTIONS(CutterPathDesignArea)

public:
    // Starts a record's job as the page's generateToolpath does: kJobStarted, done then called
    // at the job's end; else the refusal, done never called.
    using Generate =
        std::function<std::int32_t(Paths *record, std::function<void(std::int32_t)> done)>;

    SchemePreparation(DesignAreaController &controller, Generate generate);

    // A 3D contour that clears the stock above its models' tops along their outer outlines.
    static bool isTopClearancePocket(const Paths *record);

    // The top-clearance contour pockets: each gets its tool, its outlines at the clearance
    // height and its depths; one without room above its models is dropped. The later records
    // of the bodies then start where the clearance ended. False, with the failing index and
    // the message, when a pocket cannot be made.
    bool prepareTopClearance(QList<Paths *> &records, const SchemeRunHooks &hooks, int &failed,
                             QString &message);
    // The hole contours of the inner-contour records: records left without any are dropped;
    // false, with the failing index and the message, when a small-hole record gets none or
    // too few.
    bool prepareHoleContours(QList<Paths *> &records, const SchemeRunHooks &hooks, int &failed,
                             QString &message);
    // A 3D contour: along its fixed contours, else along the outlines of its bodies made now,
    // then started through Generate.
    std::int32_t generateContour3D(Paths &record, std::function<void(std::int32_t)> done);

private:
    DesignAreaController &m_controller;
    Generate m_generate;
};
