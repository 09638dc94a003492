/*
 * Builds a project settings object in JSON from two counts, with nothing random, so equal
 * arguments give equal objects. Tools go into operations, operations and layers into design items,
 * and those into the project object, next to scheme records that share a common base. Ids and
 * measures are derived from the item and operation indices, which keeps records apart. The loader
 * passes the finished object to ProjectData::fromJson, and the library helper registers a category
 * under the same id that the stock material carries, so the two have to stay in step.
 */
#include "SampleProject.h"

#include <project/LibraryLists.h>
#include <project/ProjectData.h>

#include <QJsonArray>

namespace fenrik::test {

namespace {

// The number and the diameter tell tools apart: 7 and 6.0 give the id "{tool-7}" and the name
// "Flat 6 mm". The remaining values are the same for each tool.
QJsonObject toolJson(int number, double diameter)
{
    return QJsonObject{
        {QStringLiteral("id"), QStringLiteral("{tool-%1}").arg(number)},
        {QStringLiteral("gID"), QStringLiteral("G-%1").arg(number)},
        {QStringLiteral("toolName"), QStringLiteral("Flat %1 mm").arg(diameter)},
        {QStringLiteral("toolNumber"), number},
        {QStringLiteral("toolType"), 1},
        {QStringLiteral("diameter"), diameter},
        {QStringLiteral("stepOver"), 45.0},
        {QStringLiteral("feedrate"), 800},
        {QStringLiteral("metalDuty"), 1},
        {QStringLiteral("pitch"), 0.5},
    };
}

// The id joins item and index, so operations with the same index on different sides stay distinct,
// such as "{op-0-2}" and "{op-1-2}".
QJsonObject operationJson(int item, int index)
{
    // Types run from 0 to 17 and start again at index 18. A side with four operations therefore
    // holds types 0 to 3 only, and it takes 18 to reach them all.
    const int type = index % 18;
    // Index 5 gives startDepth 1.0, endDepth 6.5, enablelastlayer true and finishStepDown 0.15.
    // The start depth never exceeds 1.0 and the end depth begins at 1.5, so the end stays below
    // the start for indices from zero up.
    QJsonObject op{
        {QStringLiteral("id"), QStringLiteral("{op-%1-%2}").arg(item).arg(index)},
        {QStringLiteral("type"), type},
        {QStringLiteral("pathName"), QStringLiteral("Operation %1").arg(index)},
        {QStringLiteral("depth"),
         QJsonObject{{QStringLiteral("startDepth"), 0.5 * (index % 3)},
                     {QStringLiteral("endDepth"), 1.5 + index},
                     {QStringLiteral("enablelastlayer"), index % 2 == 1},
                     {QStringLiteral("finishStepDown"), 0.1 + 0.05 * (index % 4)}}},
        {QStringLiteral("luoJu"), 0.7},
        {QStringLiteral("enablestartpoition"), index % 2 == 0},
        {QStringLiteral("tools"), QJsonArray{toolJson(index + 1, 3.175)}},
        {QStringLiteral("stepmesh_face_selection_map"),
         QJsonObject{{QStringLiteral("mesh-a"), QJsonArray{1, 4}}}},
    };
    // Two record classes share type 15, and this key selects one of them when the record is read.
    if (type == 15)
        op.insert(QStringLiteral("rotationV4D"), true);
    return op;
}

// Even ids make active layers and odd ids inactive ones, so the pair in a design item shows both
// states.
QJsonObject layerJson(int id, const QString &color)
{
    return QJsonObject{
        {QStringLiteral("name"), QStringLiteral("Layer %1").arg(id)},
        {QStringLiteral("id"), id},
        {QStringLiteral("type"), 1},
        {QStringLiteral("color"), color},
        {QStringLiteral("activeState"), id % 2 == 0},
        {QStringLiteral("showState"), true},
        {QStringLiteral("list_meshes_uuids"),
         QJsonArray{QStringLiteral("{mesh-%1-a}").arg(id), QStringLiteral("{mesh-%1-b}").arg(id)}},
    };
}

// Layer ids are 2 * key and 2 * key + 1, so side 2 gets 4 and 5 and no two sides share one. Only
// side 0 is active. The second colour has eight digits, which Qt reads with the alpha value first.
QJsonObject designItemJson(int key, int operations)
{
    QJsonArray ops;
    for (int i = 0; i < operations; ++i)
        ops.append(operationJson(key, i));
    return QJsonObject{
        {QStringLiteral("name"), QStringLiteral("Side %1").arg(key)},
        {QStringLiteral("originPoint"), key % 10},
        {QStringLiteral("fileName"), QStringLiteral("part-%1.step").arg(key)},
        {QStringLiteral("images"),
         QJsonArray{layerJson(2 * key, QStringLiteral("#ff8000")),
                    layerJson(2 * key + 1, QStringLiteral("#80112233"))}},
        {QStringLiteral("path"), ops},
        {QStringLiteral("id"), key},
        {QStringLiteral("graphicsshow"), true},
        {QStringLiteral("pathsshow"), key % 2 == 1},
        {QStringLiteral("active"), key == 0},
        {QStringLiteral("uuid"), QStringLiteral("{node-%1}").arg(key)},
    };
}

// The count of 2 matches the two mesh ids listed, while the face map names only the first mesh.
// Callers add the members of their own kind to the returned object.
QJsonObject schemeBase(const QString &mesh)
{
    return QJsonObject{
        {QStringLiteral("nSelectObjCount"), 2},
        {QStringLiteral("lstSelectMashID"), QJsonArray{mesh, mesh + QStringLiteral("-2")}},
        {QStringLiteral("stepmesh_face_selection_map"),
         QJsonObject{{mesh, QJsonArray{3, 5}}}},
        {QStringLiteral("lstTools"), QJsonArray{toolJson(7, 6.0), toolJson(8, 2.0)}},
    };
}

} // namespace

QJsonObject sampleProjectJson(int designItems, int operationsPerItem)
{
    QJsonObject coordinates;
    // Sides are keyed by their number as text, and QJsonObject sorts keys as text, so with more
    // than ten sides "10" comes before "2". With zero sides the object is empty and the other
    // sections are still written.
    for (int key = 0; key < designItems; ++key)
        coordinates.insert(QString::number(key), designItemJson(key, operationsPerItem));

    QJsonObject pocket = schemeBase(QStringLiteral("{mesh-pocket}"));
    pocket.insert(QStringLiteral("startDepth"), 0.5);
    pocket.insert(QStringLiteral("endDepth"), 4.0);
    pocket.insert(QStringLiteral("minCornerRadius"), 1.5);
    QJsonObject contour = schemeBase(QStringLiteral("{mesh-contour}"));
    contour.insert(QStringLiteral("endDepth"), 6.0);
    contour.insert(QStringLiteral("cutThrough"), false);
    contour.insert(QStringLiteral("contourPosition"), 1);
    QJsonObject drill = schemeBase(QStringLiteral("{mesh-drill}"));
    drill.insert(QStringLiteral("tipDepth"), 2.5);
    drill.insert(QStringLiteral("toolSelected"), toolJson(9, 1.0));

    // The id comes from the same function as the library category's, so the stock material can be
    // matched to it by id.
    const QJsonObject material{{QStringLiteral("id"), QLatin1String(sampleMaterialCategoryId())},
                               {QStringLiteral("name"), QStringLiteral("Wood")},
                               {QStringLiteral("metalDuty"), 0},
                               {QStringLiteral("lastUpdateDate"), QStringLiteral("2026-01-02")}};

    // The two maximum numbers follow from the arguments: 3 sides with 4 operations give 6 layers
    // and 12 operations. The 3D model layer has id 900, which stays clear of the side layers up to
    // 450 sides, whose highest id is 899.
    return QJsonObject{
        {QStringLiteral("strProjectName"), QStringLiteral("Sample")},
        {QStringLiteral("emUnit"), 0},
        {QStringLiteral("machine"),
         QJsonObject{{QStringLiteral("id"), QStringLiteral("machine-q7")},
                     {QStringLiteral("model"), QStringLiteral("Q7")},
                     {QStringLiteral("range_x"), 300.0},
                     {QStringLiteral("isATC"), true},
                     {QStringLiteral("ATC_Number"), 6}}},
        {QStringLiteral("emMachineType"), 1},
        {QStringLiteral("bCurSchemeWidget"), true},
        {QStringLiteral("nSchemePageIndex"), 2},
        {QStringLiteral("emSchemeType"), 0},
        {QStringLiteral("strSchemeName"), QStringLiteral("Sign")},
        {QStringLiteral("vecClamDiameter"), QJsonArray{1, 3}},
        {QStringLiteral("lstClamDiameter"), QJsonArray{3.175, 6.0}},
        {QStringLiteral("emCurMachiningAngle"), 1},
        {QStringLiteral("emOriginPoint"), 2},
        {QStringLiteral("arrPrjImage"), QStringLiteral("iVBORw0KGgo=")},
        {QStringLiteral("stStockInfo"),
         QJsonObject{{QStringLiteral("StockShape"), 1},
                     {QStringLiteral("length"), 120.0},
                     {QStringLiteral("width"), 80.0},
                     {QStringLiteral("height"), 18.0},
                     {QStringLiteral("diameter"), 50.0},
                     {QStringLiteral("material"), material}}},
        {QStringLiteral("stModelInfo"), QJsonObject{{QStringLiteral("modelLength"), 0.1}}},
        {QStringLiteral("bEnableTailTop"), true},
        {QStringLiteral("SchemeInfo"),
         QJsonObject{{QStringLiteral("SchemeInfo2DCNC"),
                      QJsonObject{{QStringLiteral("lstPocket2DScheme"), QJsonArray{pocket}},
                                  {QStringLiteral("lstContour2DScheme"), QJsonArray{contour}},
                                  {QStringLiteral("lstDrill2DScheme"), QJsonArray{drill}}}}}},
        {QStringLiteral("lstCoordinate"), coordinates},
        {QStringLiteral("lst3DModels"), QJsonArray{layerJson(900, QStringLiteral("#00ff00"))}},
        {QStringLiteral("bShow3DModels"), true},
        {QStringLiteral("nGraphihcessMaxNum"), 2 * designItems},
        {QStringLiteral("nToolPathesMaxNum"), designItems * operationsPerItem},
    };
}

void loadSampleProject(ProjectData &data, int designItems, int operationsPerItem)
{
    data.fromJson(sampleProjectJson(designItems, operationsPerItem));
}

void useSampleMaterialLibrary()
{
    MaterialInfo category;
    category.id = QLatin1String(sampleMaterialCategoryId());
    // The assignment replaces the whole list in the shared instance, so categories set earlier are
    // gone and the change outlasts this call.
    LibraryLists::instance().materialCategories = {category};
}

} // namespace fenrik::test
