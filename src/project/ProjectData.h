#pragma once

#include "MachineInfo.h"
#include "ModelAutoProcess.h"
#include "ModelInfo.h"
#include "PcbProjectState.h"
#include "StockInfo.h"
#include "scheme/CNC2DSchemeInfo.h"
#include "scheme/CNC3DSchemeInfo.h"
#include "scheme/LaserSchemeInfo.h"
#include "scheme/Relief3DSchemeInfo.h"
#include "scheme/Relief4DSchemeInfo.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVector>

#include <map>
#include <memory>
#include <vector>

namespace RecordJson {
class Object;
class ObjectWriter;
}

class DesignItem;
class Graphics;

// Project kinds ("emSchemeType").
enum SchemeType : int {
    SchemeNone = -1,
    Scheme2DCNC = 0,
    Scheme2DLaser = 1,
    Scheme3DRelief = 2,
    Scheme4DRelief = 3,
    Scheme3DCNC = 4,
    SchemePCB = 5,
    SchemeCustom3D = 30,
    SchemeCustom4D = 40,
};

// The settings record of the open project. It owns its design items and 3D
// model groups; copying makes an independent deep copy, so two records never
// share (and never delete twice) the same item.
class ProjectData
{
public:
    ProjectData();
    ~ProjectData();
    ProjectData(const ProjectData &other);
    ProjectData &operator=(const ProjectData &other);
    ProjectData(ProjectData &&other) noexcept;
    ProjectData &operator=(ProjectData &&other) noexcept;

    // Stores today's date in nSaveDate first, hence not const.
    QJsonObject toJson();
    // toJson() straight to a record writer, the same bytes.
    void writeJson(RecordJson::ObjectWriter &out);
    // The text of a project settings file: {"project": toJson()}, indented, as
    // QJsonDocument writes it.
    QByteArray settingsDocument();
    // A board project, or a project made from one: once its operations are generated it is
    // a custom one, and its layers, holes and outline are still what they machine.
    bool holdsBoard() const { return emSchemeType == SchemePCB || !pcbProject.sources.isEmpty(); }
    void fromJson(const QJsonObject &obj);
    void fromJson(const RecordJson::Object &obj);
    // Both readers above, written once.
    template <typename JsonObject> void readJson(const JsonObject &obj);

    // Rebuilds lstClamDiameter from the collet codes of vecClamDiameter.
    void updateClampDiameters();
    // Diameter in mm of a collet code 0..4, or a negative value for other codes.
    static double clampDiameterForCode(int code);

    QString strProjectName;
    int nSaveDate = 0; // yyyymmdd of the last serialisation
    int emUnit = 0;
    MachineInfo machine;
    int emMachineType = 0;
    bool b4DType = false;
    bool bCurSchemeWidget = true;
    int nSchemePageIndex = -1;
    QString strCNC3DSchemePageId;
    int emSchemeType = SchemeNone;
    QString strSchemeName;
    QVector<int> vecClamDiameter{1};
    QList<double> lstClamDiameter;
    int emCurMachiningAngle = 0;
    int emOriginPoint = 0;
    QByteArray arrPrjImage;
    StockInfo stStockInfo;
    ModelAutoProcess stModelAutoProcess;
    ModelInfo stModelInfo;
    int em3DBasePosition = 0;
    int em4DBasePosition = 0;
    double dClampLength = 0.0;
    bool bEnableTailTop = true;
    CNC2DSchemeInfo cnc2DScheme;
    LaserSchemeInfo laserScheme;
    Relief3DSchemeInfo relief3DScheme;
    Relief4DSchemeInfo relief4DScheme;
    CNC3DSchemeInfo cnc3DScheme;
    PcbProjectState pcbProject;
    // Design item of each machining side, keyed by machining-angle code.
    std::map<int, std::unique_ptr<DesignItem>> designItems;
    std::vector<std::unique_ptr<Graphics>> lst3DModels;
    bool bShow3DModels = true;
    int nGraphihcessMaxNum = 0;
    int nToolPathesMaxNum = 0;
    bool bEnableArcFit = false;
};
