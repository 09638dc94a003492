/*
 * Turns a project record into JSON and back, and makes deep copies of it. Plain fields go through
 * one field table, while the scheme groups, design items and models are handled by hand in toJson,
 * writeJson and readJson. Those three must agree on keys and on which group belongs to
 * emSchemeType. Both writers stamp nSaveDate before the fields go out, and readJson reads the
 * fields first because emSchemeType then decides which group is loaded.
 */
#include "ProjectData.h"

#include "DesignItem.h"
#include "Graphics.h"
#include "internal/RecordFields.h"

#include <geometry/mesh/SharedEach.h>
#include <geometry/mesh/ThreadPool.h>

#include <QDate>
#include <QJsonArray>

#include <utility>

namespace {

// Collet codes 0..4 and their diameters in mm.
constexpr double kClampDiameters[] = {3.0, 3.175, 4.0, 6.0, 6.35};

} // namespace

// One table of member pointers and keys serves RecordFields::write in both writers and
// RecordFields::read in readJson, so a field listed here is saved and loaded alike. A new plain
// member has to be added here to be stored, and in the copy constructor to survive a copy. The
// image is marked Base64 because JSON text cannot carry raw bytes.
template <> FieldTable::Fields<ProjectData> RecordFields::fields<ProjectData>()
{
    using R = ProjectData;
    using FieldTable::field;
    namespace Key = ProjectKeys;
    // The scheme groups, design items and models follow by hand.
    return {
        field<&R::strProjectName>(Key::strProjectName),
        field<&R::nSaveDate>(Key::nSaveDate),
        field<&R::emUnit>(Key::emUnit),
        field<&R::machine>(Key::machine),
        field<&R::emMachineType>(Key::emMachineType),
        field<&R::b4DType>(Key::b4DType),
        field<&R::bCurSchemeWidget>(Key::bCurSchemeWidget),
        field<&R::nSchemePageIndex>(Key::nSchemePageIndex),
        field<&R::strCNC3DSchemePageId>(Key::strCNC3DSchemePageId),
        field<&R::emSchemeType>(Key::emSchemeType),
        field<&R::strSchemeName>(Key::strSchemeName),
        field<&R::vecClamDiameter>(Key::vecClamDiameter),
        field<&R::lstClamDiameter>(Key::lstClamDiameter),
        field<&R::emCurMachiningAngle>(Key::emCurMachiningAngle),
        field<&R::emOriginPoint>(Key::emOriginPoint),
        field<&R::arrPrjImage, FieldTable::Base64>(Key::arrPrjImage),
        field<&R::stStockInfo>(Key::stStockInfo),
        field<&R::stModelAutoProcess>(Key::stModelAutoProcess),
        field<&R::stModelInfo>(Key::stModelInfo),
        field<&R::em3DBasePosition>(Key::em3DBasePosition),
        field<&R::em4DBasePosition>(Key::em4DBasePosition),
        field<&R::dClampLength>(Key::dClampLength),
        field<&R::bEnableTailTop>(Key::bEnableTailTop),
        field<&R::bShow3DModels>(Key::bShow3DModels),
        field<&R::nGraphihcessMaxNum>(Key::nGraphihcessMaxNum),
        field<&R::nToolPathesMaxNum>(Key::nToolPathesMaxNum),
        field<&R::bEnableArcFit>(Key::bEnableArcFit),
    };
}

// These are defaulted here and not in the header because the header only forward-declares
// DesignItem and Graphics. Destroying or moving the unique_ptr containers needs the complete
// types, which are included above.
ProjectData::ProjectData() = default;
ProjectData::~ProjectData() = default;
ProjectData::ProjectData(ProjectData &&other) noexcept = default;
ProjectData &ProjectData::operator=(ProjectData &&other) noexcept = default;

// The unique_ptr containers rule out a defaulted copy, so every other member is listed by hand. A
// member left out of this list would compile and silently start from its default in each copy.
// Keep the list in declaration order, since that is the order in which the members are
// initialised.
ProjectData::ProjectData(const ProjectData &other)
    : strProjectName(other.strProjectName), nSaveDate(other.nSaveDate), emUnit(other.emUnit),
      machine(other.machine), emMachineType(other.emMachineType), b4DType(other.b4DType),
      bCurSchemeWidget(other.bCurSchemeWidget), nSchemePageIndex(other.nSchemePageIndex),
      strCNC3DSchemePageId(other.strCNC3DSchemePageId), emSchemeType(other.emSchemeType),
      strSchemeName(other.strSchemeName), vecClamDiameter(other.vecClamDiameter),
      lstClamDiameter(other.lstClamDiameter), emCurMachiningAngle(other.emCurMachiningAngle),
      emOriginPoint(other.emOriginPoint), arrPrjImage(other.arrPrjImage),
      stStockInfo(other.stStockInfo), stModelAutoProcess(other.stModelAutoProcess),
      stModelInfo(other.stModelInfo), em3DBasePosition(other.em3DBasePosition),
      em4DBasePosition(other.em4DBasePosition), dClampLength(other.dClampLength),
      bEnableTailTop(other.bEnableTailTop), cnc2DScheme(other.cnc2DScheme),
      laserScheme(other.laserScheme), relief3DScheme(other.relief3DScheme),
      relief4DScheme(other.relief4DScheme), cnc3DScheme(other.cnc3DScheme),
      pcbProject(other.pcbProject), bShow3DModels(other.bShow3DModels),
      nGraphihcessMaxNum(other.nGraphihcessMaxNum), nToolPathesMaxNum(other.nToolPathesMaxNum),
      bEnableArcFit(other.bEnableArcFit)
{
    // Null entries are copied as null under the same key, so the copy has the same keys as the
    // source.
    for (const auto &entry : other.designItems)
        designItems.emplace(entry.first, entry.second ? entry.second->clone() : nullptr);
    lst3DModels.reserve(other.lst3DModels.size());
    // Positions are kept too: a null model stays null at its index instead of being dropped, as it
    // is when saving.
    for (const auto &graphics : other.lst3DModels)
        lst3DModels.push_back(graphics ? std::make_unique<Graphics>(*graphics) : nullptr);
}

// Builds a full copy first and then moves it in. If copying throws, this record is still
// unchanged; the old items are released only once the new ones exist.
ProjectData &ProjectData::operator=(const ProjectData &other)
{
    // Without this test, assigning a record to itself would clone everything and replace its
    // items, leaving pointers to the old ones dangling.
    if (this != &other) {
        ProjectData copy(other);
        *this = std::move(copy);
    }
    return *this;
}

// Looks the code up as an index: 1 gives 3.175, while 5 or -1 gives -1.0. Real diameters are all
// positive, so callers can test the sign.
double ProjectData::clampDiameterForCode(int code)
{
    // The size is cast to int so that the comparison stays signed.
    if (code < 0 || code >= int(std::size(kClampDiameters)))
        return -1.0;
    return kClampDiameters[code];
}

// Call this after changing vecClamDiameter, since nothing else here keeps the two lists in step.
// Codes without a diameter are skipped: {1, 9, 4} gives {3.175, 6.35}, so positions in the two
// lists need not match. Order and duplicates are kept.
void ProjectData::updateClampDiameters()
{
    lstClamDiameter.clear();
    // qAsConst keeps the range loop from detaching the shared vector, which would copy it for
    // nothing.
    for (int code : qAsConst(vecClamDiameter)) {
        const double diameter = clampDiameterForCode(code);
        if (diameter > 0.0)
            lstClamDiameter.append(diameter);
    }
}

// Builds the whole document as a Qt object tree. A change in what is stored here has to be made in
// writeJson as well, because both must give the same bytes.
QJsonObject ProjectData::toJson()
{
    const QDate today = QDate::currentDate();
    // Packs the date into decimal digits: 7 March adds 3 * 100 + 7 = 307 to the year times 10000.
    // It must come before the fields are written, or the document would carry the previous date.
    nSaveDate = today.year() * 10000 + today.month() * 100 + today.day();
    QJsonObject obj;
    RecordFields::write(*this, obj);

    // Only the group of the project's own kind is stored; the others stay empty.
    QJsonObject schemes;
    schemes.insert(ProjectKeys::SchemeInfo3DRelief,
                   emSchemeType == Scheme3DRelief ? relief3DScheme.toJson() : QJsonObject());
    schemes.insert(ProjectKeys::SchemeInfo4DRelief,
                   emSchemeType == Scheme4DRelief ? relief4DScheme.toJson() : QJsonObject());
    schemes.insert(ProjectKeys::SchemeInfo2DCNC,
                   emSchemeType == Scheme2DCNC ? cnc2DScheme.toJson() : QJsonObject());
    schemes.insert(ProjectKeys::SchemeInfo2DLaser,
                   emSchemeType == Scheme2DLaser ? laserScheme.toJson() : QJsonObject());
    schemes.insert(ProjectKeys::SchemeInfo3DCNC,
                   emSchemeType == Scheme3DCNC ? cnc3DScheme.toJson() : QJsonObject());
    // Unlike the five groups above, which are present but empty for other kinds, the board group
    // is left out entirely when there is no board. A custom project made from a board therefore
    // has five empty groups plus this one.
    if (holdsBoard())
        schemes.insert(ProjectKeys::SchemeInfoPCB, pcbProject.toJson());
    obj.insert(ProjectKeys::SchemeInfo, schemes);

    QJsonObject coordinates;
    // The integer keys become member names, since JSON allows only strings there; readJson parses
    // them back. Null items are left out.
    for (const auto &entry : designItems) {
        if (entry.second)
            coordinates.insert(QString::number(entry.first), entry.second->toJson());
    }
    obj.insert(ProjectKeys::lstCoordinate, coordinates);

    // Null models are skipped, so later models move up: {a, null, b} is stored as two elements and
    // loads as two.
    QJsonArray models;
    for (const auto &graphics : lst3DModels) {
        if (graphics)
            models.append(graphics->toJson());
    }
    obj.insert(ProjectKeys::lst3DModels, models);

    return obj;
}

void ProjectData::writeJson(RecordJson::ObjectWriter &out)
{
    const QDate today = QDate::currentDate();
    nSaveDate = today.year() * 10000 + today.month() * 100 + today.day();
    RecordFields::write(*this, out);

    // Only the group of the project's own kind is stored; the others stay empty.
    RecordJson::ObjectWriter schemes(out.depth() + 1);
    // A group that is not stored still inserts its untouched writer, which gives the same empty
    // object that toJson inserts.
    auto group = [&](QLatin1String key, bool stored, const auto &scheme) {
        RecordJson::ObjectWriter child(schemes.depth() + 1);
        if (stored)
            scheme.writeJson(child);
        schemes.insert(key, std::move(child));
    };
    group(ProjectKeys::SchemeInfo3DRelief, emSchemeType == Scheme3DRelief, relief3DScheme);
    group(ProjectKeys::SchemeInfo4DRelief, emSchemeType == Scheme4DRelief, relief4DScheme);
    group(ProjectKeys::SchemeInfo2DCNC, emSchemeType == Scheme2DCNC, cnc2DScheme);
    group(ProjectKeys::SchemeInfo2DLaser, emSchemeType == Scheme2DLaser, laserScheme);
    group(ProjectKeys::SchemeInfo3DCNC, emSchemeType == Scheme3DCNC, cnc3DScheme);
    // The board state goes in as a ready-made Qt object, not through a child writer like the other
    // groups.
    if (holdsBoard())
        schemes.insert(ProjectKeys::SchemeInfoPCB, QJsonValue(pcbProject.toJson()));
    out.insert(ProjectKeys::SchemeInfo, std::move(schemes));

    // The design items are most of the document and each is written on its own: they are
    // written on the shared workers and here at once, then joined in order.
    RecordJson::ObjectWriter coordinates(out.depth() + 1);
    // A map cannot be indexed by position, so the non-null items are first gathered in a vector,
    // in ascending key order. The pointers are borrowed: designItems must not change until the
    // texts are done.
    std::vector<std::pair<int, const DesignItem *>> items;
    items.reserve(designItems.size());
    for (const auto &entry : designItems) {
        if (entry.second)
            items.emplace_back(entry.first, entry.second.get());
    }
    // Sized in full before the work starts, so each worker fills its own element and the vector
    // never reallocates under them. No lock is needed for the results.
    std::vector<RecordJson::Pieces> itemTexts(items.size());
    geometry::SharedEach(geometry::ThreadPool::lasting(), items.size(), [&](std::size_t k) {
        RecordJson::ObjectWriter item(coordinates.depth() + 1);
        items[k].second->writeJson(item);
        item.finishInto(itemTexts[k]);
    }).finish({}, 0.0, 1.0);
    // Runs after finish() and in index order, so the output does not depend on which worker ended
    // first.
    for (std::size_t k = 0; k < items.size(); ++k)
        coordinates.insert(QString::number(items[k].first), std::move(itemTexts[k]));
    out.insert(ProjectKeys::lstCoordinate, std::move(coordinates));

    RecordJson::ArrayWriter models(out.depth() + 1);
    for (const auto &graphics : lst3DModels) {
        if (graphics)
            models.appendRecord(*graphics);
    }
    out.insert(ProjectKeys::lst3DModels, std::move(models));
}

QByteArray ProjectData::settingsDocument()
{
    RecordJson::ObjectWriter document(1);
    document.insertRecord(ProjectKeys::project, *this);
    return document.document();
}

// Replaces the record's contents from either JSON object type. The template body lives in this
// source file, and the two fromJson overloads below instantiate it for the types they take.
template <typename JsonObject> void ProjectData::readJson(const JsonObject &obj)
{
    // Every field is assigned: a missing key gives the empty value, not the
    // constructor default, so files of older versions read predictably.
    RecordFields::read(*this, obj);

    const auto schemes = obj.value(ProjectKeys::SchemeInfo).toObject();
    // Cleared for every kind before anything is loaded. Sources left from an earlier project would
    // make holdsBoard() true and put the old board into the next save.
    pcbProject = PcbProjectState();
    // A kind with its own group first resets all five scheme groups, so values of the previously
    // loaded project cannot remain in the groups that the second switch does not read.
    switch (emSchemeType) {
    case Scheme2DCNC:
    case Scheme2DLaser:
    case Scheme3DRelief:
    case Scheme4DRelief:
    case Scheme3DCNC:
    case SchemePCB:
        cnc2DScheme = CNC2DSchemeInfo();
        laserScheme = LaserSchemeInfo();
        relief3DScheme = Relief3DSchemeInfo();
        relief4DScheme = Relief4DSchemeInfo();
        cnc3DScheme = CNC3DSchemeInfo();
        break;
    default:
        // Kinds without a scheme group leave the groups in memory as they are.
        break;
    }
    // Loads only the group that matches emSchemeType, mirroring the writers. That value was set by
    // RecordFields::read above, so this cannot move ahead of it.
    switch (emSchemeType) {
    case Scheme2DCNC:
        cnc2DScheme.fromJson(schemes.value(ProjectKeys::SchemeInfo2DCNC).toObject());
        break;
    case Scheme2DLaser:
        laserScheme.fromJson(schemes.value(ProjectKeys::SchemeInfo2DLaser).toObject());
        break;
    case Scheme3DRelief:
        relief3DScheme.fromJson(schemes.value(ProjectKeys::SchemeInfo3DRelief).toObject());
        break;
    case Scheme4DRelief:
        relief4DScheme.fromJson(schemes.value(ProjectKeys::SchemeInfo4DRelief).toObject());
        break;
    case Scheme3DCNC:
        cnc3DScheme.fromJson(schemes.value(ProjectKeys::SchemeInfo3DCNC).toObject());
        break;
    case SchemePCB:
        pcbProject.fromJson(schemes.value(ProjectKeys::SchemeInfoPCB).toObject());
        break;
    default: {
        // A generated board is saved as a custom project with its board document; another
        // kind's stray group is no board.
        PcbProjectState board;
        // Read into a local first and kept only if it has sources, the same test holdsBoard()
        // uses. Otherwise pcbProject stays in the reset state from above.
        board.fromJson(schemes.value(ProjectKeys::SchemeInfoPCB).toObject());
        if (!board.sources.isEmpty())
            pcbProject = std::move(board);
        break;
    }
    }

    designItems.clear();
    RecordJson::forEachMember(obj.value(ProjectKeys::lstCoordinate).toObject(),
                              [&](const QString &name, const auto &value) {
                                  // A name that is not a decimal integer falls back to key 0.
                                  // Items sharing a key replace one another, so with "abc" and "0"
                                  // the one visited last stays.
                                  bool ok = false;
                                  int key = name.toInt(&ok, 10);
                                  if (!ok)
                                      key = 0;
                                  auto item = std::make_unique<DesignItem>();
                                  item->fromJson(value.toObject());
                                  designItems[key] = std::move(item);
                              });

    // The old models are dropped first; without this, reading into a used record would append to
    // them.
    lst3DModels.clear();
    const auto models = obj.value(ProjectKeys::lst3DModels).toArray();
    for (const auto &model : models) {
        auto graphics = std::make_unique<Graphics>();
        graphics->fromJson(model.toObject());
        lst3DModels.push_back(std::move(graphics));
    }

}

// Both overloads run the same template, so a record loads by the same rules from a Qt object and
// from a RecordJson one.
void ProjectData::fromJson(const QJsonObject &obj)
{
    readJson(obj);
}

void ProjectData::fromJson(const RecordJson::Object &obj)
{
    readJson(obj);
}
