#pragma once

// A small tool library for the PCB checks and operation creators, and board geometry answered
// from tables instead of a scene.

#include <pcb/PcbOperationRecords.h>
#include <project/PcbProjectState.h>
#include <project/ProjectData.h>
#include <project/Tool.h>

#include <QMap>
#include <QString>
#include <QStringList>

namespace pcbtest {

Tool libraryTool(const QString &id, int type, double diameter, int number = 0,
                 double tipDiameter = 0.0);
// One official group holding the tools.
PcbToolLibrary toolLibrary(const QList<Tool> &tools);
PcbLayerStrategy layerStrategy(PcbLayerType type, PcbSide side, const QString &toolId = QString(),
                               const QJsonObject &parameters = {});

// Mesh ids per process and side. A collector whose side has no ids fails with
// "no <process> <side>"; the calls are counted, to tell a check that collected from one that
// did not.
class TableGeometry : public PcbGeometrySource
{
public:
    QMap<int, QStringList> copper, silkscreen, solderMask, outline;
    int copperCalls = 0, silkscreenCalls = 0, solderMaskCalls = 0, outlineCalls = 0;
    // When set, the copper's filtering refuses with it (copper leaving no board to machine).
    QString copperRefusal;

    bool copperMeshIds(const PcbLayerStrategy &strategy, QStringList &ids,
                       QString *message) override;
    bool silkscreenMeshIds(const PcbLayerStrategy &strategy, QStringList &ids,
                           QString *message) override;
    bool solderMaskMeshIds(const PcbLayerStrategy &strategy, QStringList &ids,
                           QString *message) override;
    QStringList featureMeshIds(const QList<PcbGraphicsReference> &, int *unresolved) override;
    QStringList outlineFallbackMeshIds(const PcbOutlineFallback &, int, QString *) override;
    QStringList outlineSourceMeshIds(const PcbLayerStrategy &, int) override;
    QStringList outlineMeshIdsForSide(int side) override;
    bool filterCopperMeshesForSide(int, const QStringList &ids, QStringList &kept,
                                   QString *message) override;
    PcbOutlineSideStatus outlineStatusForSide(int) override;
};

// The project and library must outlive the inputs.
PcbOperationInputs operationInputs(const ProjectData &project, const PcbToolLibrary &library,
                                   PcbGeometrySource &geometry);

} // namespace pcbtest
