/*
 * Checks how nine toolpath record classes write, read and copy themselves as JSON. For each class
 * a builder returns a Kind with a factory, a filler and the keys expected in three states: new,
 * filled, and filled then read from an object that holds only the type. allKinds() feeds these to
 * the RecordKind tests, which compare them with toJson() and with values fetched through the
 * getters, so a writer and a reader that swap the same two fields are still caught. kReadCases
 * adds the exceptions for single keys, and the last two tests cover Chamfer3DPath values outside
 * the JSON.
 */
#include <project/Tool.h>
#include <project/operation/Chamfer2DPath.h>
#include <project/operation/Chamfer3DPath.h>
#include <project/operation/Drill2DPath.h>
#include <project/operation/Drill3DPath.h>
#include <project/operation/LaserImagePath.h>
#include <project/operation/LaserVectorPath.h>
#include <project/operation/Thread2DPath.h>
#include <project/operation/Thread3DPath.h>
#include <project/operation/VToolPath.h>

#include <support/JsonCompare.h>
#include <support/QtPrinters.h>

#include "RecordTestSupport.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <typeinfo>
#include <vector>

using fenrik::test::jsonEqual;
using fenrik::test::ownMembers;

namespace {

// What a float field is written as.
double widened(float value)
{
    // Widening keeps the rounding of the float: 66.6f becomes about 66.5999985, not 66.6. An
    // expected value written as a plain double literal would therefore be a different number from
    // the one the record holds.
    return static_cast<double>(value);
}

QJsonArray idArray(const std::vector<std::string> &ids)
{
    // Order is kept, and an empty list gives an empty array, which is what the default keys of
    // Chamfer3DPath expect.
    QJsonArray array;
    for (const std::string &id : ids)
        array.append(QString::fromStdString(id));
    return array;
}

// The cast is to a reference, so a record of the wrong class throws std::bad_cast and fails the
// test at once instead of yielding a null pointer.
template <typename Record> Record &as(Paths &record)
{
    return dynamic_cast<Record &>(record);
}

// The const overload serves the viaAccessors functions, which get a const record and so can only
// use const getters and public members.
template <typename Record> const Record &as(const Paths &record)
{
    return dynamic_cast<const Record &>(record);
}

// One record class: how to make and fill it, and the own keys it should write.
// Filled values differ from the defaults and from each other, so a key that is
// not read, or read into the wrong field, shows up as a JSON difference.
struct Kind
{
    std::string name;
    // Compared both with getType() and with the "type" member of the written object.
    int typeCode;
    // Returns a new, unfilled record on each call, so tests never share one.
    std::function<std::unique_ptr<Paths>()> make;
    std::function<void(Paths &)> fill;
    // These three objects hold own keys only. The tests pass the record's JSON through
    // ownMembers() before comparing, so the values from fillCommon() do not have to be listed per
    // class.
    QJsonObject defaultKeys;
    QJsonObject filledKeys;
    // Own keys after reading an object without them into a filled record.
    QJsonObject afterEmptyRead;
    // Own keys rebuilt from the getters and public members.
    std::function<QJsonObject(const Paths &)> viaAccessors;
};

// GoogleTest finds this overload through the namespace of Kind and uses it to print the parameter;
// without it a failure would show the raw bytes of the struct.
void PrintTo(const Kind &kind, std::ostream *os)
{
    *os << kind.name;
}

template <typename Record> std::function<std::unique_ptr<Paths>()> maker()
{
    // The lambda returns a pointer to the concrete class, which std::function converts to the base
    // pointer, so factories of different classes fit one field.
    return [] { return std::make_unique<Record>(); };
}

Kind chamfer2D()
{
    // The braces follow the field order of Kind: name, type code and factory are set here, and the
    // five empty ones are assigned below. A field added in the middle of Kind would shift these
    // values in each builder.
    Kind k{"Chamfer2DPath", 13, maker<Chamfer2DPath>(), {}, {}, {}, {}, {}};
    k.fill = [](Paths &p) {
        auto &r = as<Chamfer2DPath>(p);
        r.chamferTipOffset = 0.35;
        r.setContourPosition(1);
        r.setWorkDirection(1);
        r.setPathOrder(3);
        // groupid has three distinct states: -1 in a new record, 7 when filled, and 0 after
        // reading an object without the key. The 0 shows that a missing key does not bring back
        // the default.
        r.groupid = 7;
        r.setEnableStartPosition(true);
    };
    k.defaultKeys = {{"chamferTipOffset", 0.0}, {"contourPosition", 0},
                     {"workDirection", 0},      {"pathOrder", 0},
                     {"groupid", -1},           {"bEnableStartPosition", false}};
    k.filledKeys = {
        {"chamferTipOffset", 0.35}, {"contourPosition", 1}, {"workDirection", 1},
        {"pathOrder", 3},           {"groupid", 7},         {"bEnableStartPosition", true}};
    k.afterEmptyRead = {
        {"chamferTipOffset", 0.0}, {"contourPosition", 0}, {"workDirection", 0},
        {"pathOrder", 0},          {"groupid", 0},         {"bEnableStartPosition", false}};
    k.viaAccessors = [](const Paths &p) {
        const auto &r = as<Chamfer2DPath>(p);
        return QJsonObject{{"chamferTipOffset", r.chamferTipOffset},
                           {"contourPosition", r.getContourPosition()},
                           {"workDirection", r.getWorkDirection()},
                           {"pathOrder", r.getPathOrder()},
                           {"groupid", r.groupid},
                           {"bEnableStartPosition", r.getEnableStartPosition()}};
    };
    return k;
}

Kind chamfer3D()
{
    Kind k{"Chamfer3DPath", 14, maker<Chamfer3DPath>(), {}, {}, {}, {}, {}};
    k.fill = [](Paths &p) {
        auto &r = as<Chamfer3DPath>(p);
        r.chamferTipOffset = 0.2;
        // Set to false because a new record has true; filling it with true would not show whether
        // the value is written and read at all.
        r.alreadyChamfer = false;
        r.chamferClearance = 0.05;
        r.setContourPosition(1);
        r.setWorkDirection(1);
        r.setPathOrder(2);
        r.setEnableStartPosition(true);
        r.setContourMeshIds({"contour-1", "contour-2"});
        // The braces and the non-ASCII letter would show an id that is altered on its way between
        // std::string and the JSON text. The two id lists also differ in length, two against
        // three, so swapping them cannot go unnoticed.
        r.setModelMeshIds({"{model-\u00e4}", "model-b", "model-c"});
        r.setModelObjCount(3);
        r.selectModel = true;
    };
    k.defaultKeys = {{"chamferTipOffset", 0.0},
                     {"alreadyChamfer", true},
                     {"chamferClearance", 0.0},
                     {"contourPosition", 0},
                     {"workDirection", 0},
                     {"pathOrder", 0},
                     {"bEnableStartPosition", false},
                     {"lstContourMeshID", QJsonArray()},
                     {"lstModelMeshID", QJsonArray()},
                     {"nModelObjCount", 0},
                     {"selectModel", false}};
    k.filledKeys = {
        {"chamferTipOffset", 0.2},
        {"alreadyChamfer", false},
        {"chamferClearance", 0.05},
        {"contourPosition", 1},
        {"workDirection", 1},
        {"pathOrder", 2},
        {"bEnableStartPosition", true},
        {"lstContourMeshID", QJsonArray{"contour-1", "contour-2"}},
        {"lstModelMeshID", QJsonArray{QString::fromUtf8("{model-\u00e4}"), "model-b", "model-c"}},
        {"nModelObjCount", 3},
        {"selectModel", true}};
    // alreadyChamfer ends as false here although its default is true, which is why this object
    // cannot simply be a copy of the default keys.
    k.afterEmptyRead = {{"chamferTipOffset", 0.0},
                        {"alreadyChamfer", false},
                        {"chamferClearance", 0.0},
                        {"contourPosition", 0},
                        {"workDirection", 0},
                        {"pathOrder", 0},
                        {"bEnableStartPosition", false},
                        {"lstContourMeshID", QJsonArray()},
                        {"lstModelMeshID", QJsonArray()},
                        {"nModelObjCount", 0},
                        {"selectModel", false}};
    k.viaAccessors = [](const Paths &p) {
        const auto &r = as<Chamfer3DPath>(p);
        return QJsonObject{{"chamferTipOffset", r.chamferTipOffset},
                           {"alreadyChamfer", r.alreadyChamfer},
                           {"chamferClearance", r.chamferClearance},
                           {"contourPosition", r.getContourPosition()},
                           {"workDirection", r.getWorkDirection()},
                           {"pathOrder", r.getPathOrder()},
                           {"bEnableStartPosition", r.getEnableStartPosition()},
                           {"lstContourMeshID", idArray(r.getContourMeshIds())},
                           {"lstModelMeshID", idArray(r.getModelMeshIds())},
                           {"nModelObjCount", r.getModelObjCount()},
                           {"selectModel", r.selectModel}};
    };
    return k;
}

Kind drill2D()
{
    Kind k{"Drill2DPath", 2, maker<Drill2DPath>(), {}, {}, {}, {}, {}};
    k.fill = [](Paths &p) {
        auto &r = as<Drill2DPath>(p);
        r.setRetractPosition(2);
        // The two lengths, 1.5 and 12.25, differ so that distance and height read into each
        // other's field would fail the comparison. Both are exact in binary.
        r.setRetractDistance(1.5);
        r.setRetractZ(12.25);
        r.setEnableStartPosition(true);
    };
    k.defaultKeys = {{"retract_position", 0},
                     {"retract_distance", 0.0},
                     {"retract_z", 0.0},
                     {"enablestartposition", false}};
    k.filledKeys = {{"retract_position", 2},
                    {"retract_distance", 1.5},
                    {"retract_z", 12.25},
                    {"enablestartposition", true}};
    // Each default of this class is already zero or false, so reading an object without the keys
    // ends in the same state as a new record. The same shortcut is used for Drill3DPath and
    // VToolPath.
    k.afterEmptyRead = k.defaultKeys;
    k.viaAccessors = [](const Paths &p) {
        const auto &r = as<Drill2DPath>(p);
        return QJsonObject{{"retract_position", r.getRetractPosition()},
                           {"retract_distance", r.getRetractDistance()},
                           {"retract_z", r.getRetractZ()},
                           {"enablestartposition", r.getEnableStartPosition()}};
    };
    return k;
}

Kind drill3D()
{
    Kind k{"Drill3DPath", 10, maker<Drill3DPath>(), {}, {}, {}, {}, {}};
    k.fill = [](Paths &p) {
        auto &r = as<Drill3DPath>(p);
        // Offset and start position are public members in this class, while the retract values go
        // through setters. The 2D drill record has no offset in its JSON, and a read case below
        // holds it to that.
        r.offset = 0.75;
        r.enablestartposition = true;
        r.setRetractPosition(1);
        r.setRetractDistance(2.5);
        r.setRetractZ(8.125);
    };
    k.defaultKeys = {{"offset", 0.0},
                     {"enablestartposition", false},
                     {"retract_position", 0},
                     {"retract_distance", 0.0},
                     {"retract_z", 0.0}};
    k.filledKeys = {{"offset", 0.75},
                    {"enablestartposition", true},
                    {"retract_position", 1},
                    {"retract_distance", 2.5},
                    {"retract_z", 8.125}};
    k.afterEmptyRead = k.defaultKeys;
    k.viaAccessors = [](const Paths &p) {
        const auto &r = as<Drill3DPath>(p);
        return QJsonObject{{"offset", r.offset},
                           {"enablestartposition", r.enablestartposition},
                           {"retract_position", r.getRetractPosition()},
                           {"retract_distance", r.getRetractDistance()},
                           {"retract_z", r.getRetractZ()}};
    };
    return k;
}

Kind vTool()
{
    // The class keeps code 16 even when the object it reads says otherwise; a read case below
    // feeds it type 3 to show this.
    Kind k{"VToolPath", 16, maker<VToolPath>(), {}, {}, {}, {}, {}};
    k.fill = [](Paths &p) {
        auto &r = as<VToolPath>(p);
        r.setStepDepth(0.4);
        r.setPathDirection(1);
        // A negative value, so that a lost sign would show.
        r.setPositionOffset(-0.15);
        r.setPathOrder(2);
        r.setEnableStartPosition(true);
    };
    k.defaultKeys = {{"stepDepth", 0.0},
                     {"path_direction", 0},
                     {"position_offset", 0.0},
                     {"pathOrder", 0},
                     {"enablestartposition", false}};
    k.filledKeys = {{"stepDepth", 0.4},
                    {"path_direction", 1},
                    {"position_offset", -0.15},
                    {"pathOrder", 2},
                    {"enablestartposition", true}};
    k.afterEmptyRead = k.defaultKeys;
    k.viaAccessors = [](const Paths &p) {
        const auto &r = as<VToolPath>(p);
        return QJsonObject{{"stepDepth", r.getStepDepth()},
                           {"path_direction", r.getPathDirection()},
                           {"position_offset", r.getPositionOffset()},
                           {"pathOrder", r.getPathOrder()},
                           {"enablestartposition", r.getEnableStartPosition()}};
    };
    return k;
}

Kind laserVector()
{
    Kind k{"LaserVectorPath", 4, maker<LaserVectorPath>(), {}, {}, {}, {}, {}};
    k.fill = [](Paths &p) {
        auto &r = as<LaserVectorPath>(p);
        r.setSpeed(1234.5f);
        r.setLaserPower(66.6f);
        r.setLaserMode(2);
        r.setIndentDistance(0.3f);
        r.setBidirectional(true);
        r.setLineInterval(0.05f);
        r.setLinesPerInch(508);
        r.setScanAngle(45);
        r.setZOffset(-1.25f);
        r.setPassesNum(3);
    };
    // The line interval of 0.10000000149011612 is 0.1f after widening to double, not a measured
    // value; plain 0.1 would be a different double.
    k.defaultKeys = {{"speed", 100.0},         {"laserpower", 20.0},
                     {"lasermode", 0},         {"fIndentDistance", 0.0},
                     {"bidirectional", false}, {"lineinterval", 0.10000000149011612},
                     {"linesperinch", 254},    {"scanangle", 0},
                     {"zoffset", 0.0},         {"passesnum", 1}};
    // 1234.5 and -1.25 are exact as floats and can be written as they are. 66.6, 0.3 and 0.05 are
    // not, so they pass through widened() to match what the float fields hold.
    k.filledKeys = {{"speed", 1234.5},       {"laserpower", widened(66.6f)},
                    {"lasermode", 2},        {"fIndentDistance", widened(0.3f)},
                    {"bidirectional", true}, {"lineinterval", widened(0.05f)},
                    {"linesperinch", 508},   {"scanangle", 45},
                    {"zoffset", -1.25},      {"passesnum", 3}};
    // The bidirectional flag and the indent distance change only when a key
    // of theirs is present.
    k.afterEmptyRead = {{"speed", 0.0},          {"laserpower", 0.0},
                        {"lasermode", 0},        {"fIndentDistance", widened(0.3f)},
                        {"bidirectional", true}, {"lineinterval", 0.0},
                        {"linesperinch", 0},     {"scanangle", 0},
                        {"zoffset", 0.0},        {"passesnum", 0}};
    k.viaAccessors = [](const Paths &p) {
        const auto &r = as<LaserVectorPath>(p);
        return QJsonObject{{"speed", widened(r.getSpeed())},
                           {"laserpower", widened(r.getLaserPower())},
                           {"lasermode", r.getLaserMode()},
                           {"fIndentDistance", widened(r.getIndentDistance())},
                           {"bidirectional", r.getBidirectional()},
                           {"lineinterval", widened(r.getLineInterval())},
                           {"linesperinch", r.getLinesPerInch()},
                           {"scanangle", r.getScanAngle()},
                           {"zoffset", widened(r.getZOffset())},
                           {"passesnum", r.getPassesNum()}};
    };
    return k;
}

Kind laserImage()
{
    Kind k{"LaserImagePath", 3, maker<LaserImagePath>(), {}, {}, {}, {}, {}};
    k.fill = [](Paths &p) {
        auto &r = as<LaserImagePath>(p);
        r.setSpeed(800.0f);
        r.setLaserPower(12.3f);
        // The three flags are filled with false because they are true in a new record, the reverse
        // of the bidirectional flag in LaserVectorPath.
        r.setForward(false);
        r.setBranches(false);
        r.setBidirectional(false);
        r.setLineInterval(0.08f);
        r.setDpi(318);
        r.setScanAngle(90);
        r.setZOffset(0.5f);
        r.setPassesNum(2);
    };
    k.defaultKeys = {
        {"speed", 100.0},   {"laserpower", 20.0},    {"forward", true},
        {"branches", true}, {"bidirectional", true}, {"lineinterval", 0.10000000149011612},
        {"dpi", 254},       {"scanangle", 0},        {"zoffset", 0.0},
        {"passesnum", 1}};
    k.filledKeys = {{"speed", 800.0},
                    {"laserpower", widened(12.3f)},
                    {"forward", false},
                    {"branches", false},
                    {"bidirectional", false},
                    {"lineinterval", widened(0.08f)},
                    {"dpi", 318},
                    {"scanangle", 90},
                    {"zoffset", 0.5},
                    {"passesnum", 2}};
    // bidirectional is false here because filling made it so, not because a missing key reads as
    // false. The first read case starts from a new record and shows that its true survives when
    // the key is absent; forward, in contrast, does drop to false.
    k.afterEmptyRead = {{"speed", 0.0},      {"laserpower", 0.0},      {"forward", false},
                        {"branches", false}, {"bidirectional", false}, {"lineinterval", 0.0},
                        {"dpi", 0},          {"scanangle", 0},         {"zoffset", 0.0},
                        {"passesnum", 0}};
    k.viaAccessors = [](const Paths &p) {
        const auto &r = as<LaserImagePath>(p);
        return QJsonObject{{"speed", widened(r.getSpeed())},
                           {"laserpower", widened(r.getLaserPower())},
                           {"forward", r.getForward()},
                           {"branches", r.getBranches()},
                           {"bidirectional", r.getBidirectional()},
                           {"lineinterval", widened(r.getLineInterval())},
                           {"dpi", r.getDpi()},
                           {"scanangle", r.getScanAngle()},
                           {"zoffset", widened(r.getZOffset())},
                           {"passesnum", r.getPassesNum()}};
    };
    return k;
}

// The thread records share their keys; the 3D one adds "offset".
const QJsonObject kThreadDefaults = {{"enableclear", false},    {"direction", 0},
                                     {"pathOrder", 0},          {"luoJu", 0.0},
                                     {"hangJu", 0.0},           {"jiaJiao", 0.0},
                                     {"holeScrew", 0.0},        {"guiGe", ""},
                                     {"zuoXuan", false},        {"setStartXYZ", false},
                                     {"fenCengJiaGong", false}, {"ChongfuJiaGong", false},
                                     {"inSide", true},          {"threadDiameter", 0.0},
                                     {"fencengshu", 1},         {"offsetXY", 0.0}};

// fillThread() sets the same values by hand, so a change to a number or flag here needs the
// matching change there. Only the guiGe text is taken from this object, which keeps its non-ASCII
// characters in one place.
const QJsonObject kThreadFilled = {
    {"enableclear", true},    {"direction", 1},
    {"pathOrder", 2},         {"luoJu", 0.7},
    {"hangJu", 0.35},         {"jiaJiao", 60.0},
    {"holeScrew", 3.3},       {"guiGe", QString::fromUtf8("M4\u00d70.7 \u7ec6\u7259")},
    {"zuoXuan", true},        {"setStartXYZ", true},
    {"fenCengJiaGong", true}, {"ChongfuJiaGong", true},
    {"inSide", false},        {"threadDiameter", 4.0},
    {"fencengshu", 3},        {"offsetXY", 0.12}};

// Starts from the defaults and corrects the two that are not zero: inSide goes from true to false
// and fencengshu from 1 to 0. Any further thread default that is not zero needs a line here too.
QJsonObject threadZeros()
{
    QJsonObject zeros = kThreadDefaults;
    zeros.insert("inSide", false);
    zeros.insert("fencengshu", 0);
    return zeros;
}

// A template because the 2D and 3D records are handled through the same member names; both classes
// must offer all of these members for it to compile.
template <typename Record> void fillThread(Record &r)
{
    r.enableclear = true;
    r.setDirection(1);
    r.setPathOrder(2);
    r.luoJu = 0.7;
    r.hangJu = 0.35;
    r.jiaJiao = 60.0;
    r.holeScrew = 3.3;
    r.guiGe = kThreadFilled.value("guiGe").toString();
    r.zuoXuan = true;
    // Despite its name this is a boolean field and not a setter.
    r.setStartXYZ = true;
    r.fenCengJiaGong = true;
    r.ChongfuJiaGong = true;
    r.inSide = false;
    r.threadDiameter = 4.0;
    r.fencengshu = 3;
    r.offsetXY = 0.12;
}

// The counterpart of fillThread(): it reads the fields directly, without toJson(), so a value
// written under the wrong key differs from this object.
template <typename Record> QJsonObject threadAccessors(const Record &r)
{
    return QJsonObject{{"enableclear", r.enableclear},
                       {"direction", r.getDirection()},
                       {"pathOrder", r.getPathOrder()},
                       {"luoJu", r.luoJu},
                       {"hangJu", r.hangJu},
                       {"jiaJiao", r.jiaJiao},
                       {"holeScrew", r.holeScrew},
                       {"guiGe", r.guiGe},
                       {"zuoXuan", r.zuoXuan},
                       {"setStartXYZ", r.setStartXYZ},
                       {"fenCengJiaGong", r.fenCengJiaGong},
                       {"ChongfuJiaGong", r.ChongfuJiaGong},
                       {"inSide", r.inSide},
                       {"threadDiameter", r.threadDiameter},
                       {"fencengshu", r.fencengshu},
                       {"offsetXY", r.offsetXY}};
}

Kind thread2D()
{
    Kind k{"Thread2DPath", 9, maker<Thread2DPath>(), {}, {}, {}, {}, {}};
    k.fill = [](Paths &p) { fillThread(as<Thread2DPath>(p)); };
    // The shared objects are used unchanged, so an "offset" key written by the 2D record would
    // make the comparison fail.
    k.defaultKeys = kThreadDefaults;
    k.filledKeys = kThreadFilled;
    k.afterEmptyRead = threadZeros();
    k.viaAccessors = [](const Paths &p) { return threadAccessors(as<Thread2DPath>(p)); };
    return k;
}

Kind thread3D()
{
    Kind k{"Thread3DPath", 12, maker<Thread3DPath>(), {}, {}, {}, {}, {}};
    k.fill = [](Paths &p) {
        auto &r = as<Thread3DPath>(p);
        // The shared values come first and the one extra field of the 3D record is set after them.
        fillThread(r);
        r.offset = -0.4;
    };
    k.defaultKeys = kThreadDefaults;
    // The Kind holds its own copy, and inserting into it detaches it from kThreadDefaults, so the
    // 2D record's expectations do not gain the key.
    k.defaultKeys.insert("offset", 0.0);
    k.filledKeys = kThreadFilled;
    k.filledKeys.insert("offset", -0.4);
    k.afterEmptyRead = threadZeros();
    k.afterEmptyRead.insert("offset", 0.0);
    k.viaAccessors = [](const Paths &p) {
        const auto &r = as<Thread3DPath>(p);
        QJsonObject obj = threadAccessors(r);
        obj.insert("offset", r.offset);
        return obj;
    };
    return k;
}

// A builder has to be listed here for its class to be tested; each entry runs through all five
// RecordKind tests.
std::vector<Kind> allKinds()
{
    return {chamfer2D(),   chamfer3D(),  drill2D(),  drill3D(), vTool(),
            laserVector(), laserImage(), thread2D(), thread3D()};
}

// Common values too, including generation results, so a record class that
// loses the common part in its copy or reader shows up.
void fillCommon(Paths &record)
{
    record.setId("{6b1f0b9e-2a41-4c4e-9d0e-0c3f5a1e7d21}");
    record.setPathName(QString::fromUtf8("Fase \u00e4u\u00dfen"));
    record.setShowState(false);
    record.depth().setStartDepth(0.5);
    record.depth().setEndDepth(4.25);
    PathSafePosition safe;
    safe.setSafeZ(15.0);
    record.setSafePosition(safe);
    auto tool = std::make_unique<Tool>();
    tool->setToolNumber(7);
    tool->setDiameter(6.0);
    // release() gives up the test's ownership, so from here on the tool belongs to the record.
    record.addTool(tool.release());
    record.setSelectedMeshes({"mesh-a", "mesh-b"});
    record.setSelectObjCount(2);
    // State, angle, processing time and the preview mesh map are generation results. They get
    // values other than those a copy is reset to, so the copy test can tell a reset from a value
    // carried over.
    record.setPathState(1);
    record.setPathAngle(90.0);
    record.setProcessingTime(42.5);
    record.setGcodeMeshUuidMap({{1, {"preview-1", "preview-2"}}});
    // Not a generation result: the copy test leaves it in the expected object, so a copy has to
    // keep this selection.
    record.setStepMeshFaceSelectionMap({{"mesh-a", {3, 4}}});
}

// Common values go in first and the class's own after them, so a kind's filler has the last word
// on any value both might set.
std::unique_ptr<Paths> filled(const Kind &kind)
{
    auto record = kind.make();
    fillCommon(*record);
    kind.fill(*record);
    return record;
}

// The fixture holds no state; each test builds its records from the Kind it gets as parameter.
class RecordKind : public ::testing::TestWithParam<Kind>
{
};

TEST_P(RecordKind, NewRecordHasItsTypeCodeAndDefaults)
{
    const Kind &kind = GetParam();
    const auto record = kind.make();
    EXPECT_EQ(record->getType(), kind.typeCode);
    const QJsonObject json = record->toJson();
    // The fallback of -1 makes a missing or non-numeric type differ from all the codes in use,
    // where the usual 0 could be mistaken for a real value.
    EXPECT_EQ(json.value("type").toInt(-1), kind.typeCode);
    EXPECT_TRUE(jsonEqual(kind.defaultKeys, ownMembers(json)));
}

TEST_P(RecordKind, WritesEachValueUnderItsOwnKey)
{
    const Kind &kind = GetParam();
    const auto record = filled(kind);
    // This checks the writer alone, since the record was filled through setters and members and
    // has not been read from JSON.
    EXPECT_TRUE(jsonEqual(kind.filledKeys, ownMembers(record->toJson())));
    // The getters report the same values the writer stores.
    EXPECT_TRUE(jsonEqual(kind.filledKeys, kind.viaAccessors(*record)));
}

TEST_P(RecordKind, RoundTripKeepsEveryValue)
{
    const Kind &kind = GetParam();
    // The temporary record is gone after this line, so the reread record depends on nothing but
    // the JSON.
    const QJsonObject written = filled(kind)->toJson();

    auto reread = kind.make();
    reread->fromJson(written);
    EXPECT_TRUE(jsonEqual(written, reread->toJson()));
    // Comparing JSON with JSON would miss two keys swapped in both the writer and the reader, as
    // the second swap undoes the first. The getters show which field each value really ended up
    // in.
    EXPECT_TRUE(jsonEqual(kind.filledKeys, kind.viaAccessors(*reread)));
}

TEST_P(RecordKind, AbsentKeysReadAsZeroNotAsDefaults)
{
    const Kind &kind = GetParam();
    // A filled record is used on purpose: in a new one a key that is skipped and a key that is
    // read as zero could look the same. For example, the filled passesnum of LaserVectorPath is 3,
    // and only a real read turns it into 0.
    const auto record = filled(kind);
    record->fromJson(QJsonObject{{"type", kind.typeCode}});
    EXPECT_EQ(record->getType(), kind.typeCode);
    EXPECT_TRUE(jsonEqual(kind.afterEmptyRead, ownMembers(record->toJson())));
}

TEST_P(RecordKind, CopyKeepsParametersAndDropsGenerationResults)
{
    const Kind &kind = GetParam();
    auto source = filled(kind);
    // Taken before the copy is made, because the source no longer exists when the comparison is
    // done.
    const QJsonObject sourceJson = source->toJson();

    const auto copy = source->duplicate();
    ASSERT_TRUE(copy);
    // typeid on a reference to a polymorphic class gives the class of the object itself, so a
    // duplicate() that returned some other record class would fail here.
    const Paths &copied = *copy;
    const Paths &original = *source;
    EXPECT_EQ(typeid(copied), typeid(original));
    // An assertion that ends the test, because first() on the next line needs a list that is not
    // empty.
    ASSERT_EQ(copy->getTools().size(), 1);
    // Different pointers mean that the tool was cloned. Two records sharing one tool would both
    // hold it after the source is gone.
    EXPECT_NE(copy->getTools().first(), source->getTools().first());

    QJsonObject expected = sourceJson;
    // Only these four members may differ from the source. The filled record had state 1, angle 90
    // and time 42.5, and the copy has to show 0, -1 and 3120 with an empty mesh map; everything
    // else must match as it is.
    expected.insert("emPathState", 0);
    expected.insert("dPathAngle", -1.0);
    expected.insert("processingTime", 3120.0);
    expected.insert("gcodemeshuuidmap", QJsonObject());
    // The copy owns its own tools: they outlive the source.
    source.reset();
    EXPECT_TRUE(jsonEqual(expected, copy->toJson()));
}

// GoogleTest appends this to the test name, as in RoundTripKeepsEveryValue/Drill2DPath. It must be
// unique and made of letters, digits and underscores, which rules out spaces or dashes in
// Kind::name.
std::string kindName(const ::testing::TestParamInfo<Kind> &param)
{
    return param.param.name;
}

INSTANTIATE_TEST_SUITE_P(ChamferDrillLaserThread, RecordKind, ::testing::ValuesIn(allKinds()),
                         kindName);

// Reading rules beyond "absent reads as zero": legacy keys, keys read only
// when present, fractional integers, mistyped values.
struct ReadCase
{
    const char *label;
    // The starting state is part of the case: a new record shows what happens to a default, a
    // filled one whether an old value is kept or cleared.
    std::function<std::unique_ptr<Paths>()> make;
    QJsonObject input;
    // Checked key by key, so members not listed here are not compared and a case can stay limited
    // to the rule it is about.
    QJsonObject expected; // members of the record's JSON after reading
    QStringList absent;   // keys its JSON must not hold
};

// The Kind is taken and captured by value, because the returned function runs long after the
// builder's temporary is gone.
std::function<std::unique_ptr<Paths>()> filledMaker(Kind kind)
{
    return [kind] { return filled(kind); };
}

// A start value other than zero separates two results that would otherwise look alike. From 3.0,
// an old key holding 0.5 leads to 0, so the key was acted on; with no indent key the distance
// stays 3.0, so nothing touched it.
std::function<std::unique_ptr<Paths>()> laserVectorWithIndent(float indent)
{
    return [indent] {
        auto record = std::make_unique<LaserVectorPath>();
        record->setIndentDistance(indent);
        // Naming the base pointer makes the lambda return the type that the std::function is
        // declared with.
        return std::unique_ptr<Paths>(std::move(record));
    };
}

std::function<std::unique_ptr<Paths>()> chamfer3DWithIds()
{
    return [] {
        auto record = std::make_unique<Chamfer3DPath>();
        // Old ids are needed to see that a wrongly typed list clears the previous ones; with empty
        // lists at the start, a reader that ignored the key would pass as well.
        record->setContourMeshIds({"old-contour"});
        record->setModelMeshIds({"old-model-1", "old-model-2"});
        return std::unique_ptr<Paths>(std::move(record));
    };
}

// This table is built during static initialisation and calls builders such as thread3D(), which
// copy kThreadDefaults and kThreadFilled. It therefore has to stay below those objects, since
// objects in one source file are initialised in the order they are written.
const std::vector<ReadCase> kReadCases = {
    {"image: no bidirectional key keeps a new record's true, no forward key gives false",
     maker<LaserImagePath>(),
     {{"dpi", 254}},
     {{"bidirectional", true}, {"forward", false}},
     {}},
    {"image: current bidirectional key wins over the old spelling",
     maker<LaserImagePath>(),
     {{"bidirecttional", true}, {"bidirectional", false}},
     {{"bidirectional", false}},
     {"bidirecttional"}},
    {"image: old bidirectional spelling alone is read",
     maker<LaserImagePath>(),
     {{"bidirecttional", false}},
     {{"bidirectional", false}},
     {}},
    {"vector: old bidirectional spelling alone is read",
     maker<LaserVectorPath>(),
     {{"bidirecttional", true}},
     {{"bidirectional", true}},
     {"bidirecttional"}},
    {"vector: current bidirectional key wins over the old spelling",
     filledMaker(laserVector()),
     {{"bidirecttional", true}, {"bidirectional", false}},
     {{"bidirectional", false}},
     {}},
    {"vector: old indent flag true reads as 1 mm",
     maker<LaserVectorPath>(),
     {{"indentdisatance", true}},
     {{"fIndentDistance", 1.0}},
     {"indentdisatance"}},
    {"vector: old indent key holding a number reads as 0",
     laserVectorWithIndent(3.0f),
     {{"indentdisatance", 0.5}},
     {{"fIndentDistance", 0.0}},
     {}},
    {"vector: current indent key wins over the old flag",
     maker<LaserVectorPath>(),
     {{"indentdisatance", true}, {"fIndentDistance", 2.5}},
     {{"fIndentDistance", 2.5}},
     {}},
    {"vector: no indent key keeps the current distance",
     laserVectorWithIndent(3.0f),
     {{"speed", 50}},
     {{"fIndentDistance", 3.0}},
     {}},
    {"vector: fractional mode reads as 0, whole double as its integer",
     maker<LaserVectorPath>(),
     {{"lasermode", 1.5}, {"linesperinch", 300.0}},
     {{"lasermode", 0}, {"linesperinch", 300}},
     {}},
    {"drill 2D: fractional retract strategy and mistyped values read as zero",
     filledMaker(drill2D()),
     {{"retract_position", 2.5}, {"retract_z", "5"}, {"enablestartposition", 1}},
     {{"retract_position", 0}, {"retract_z", 0.0}, {"enablestartposition", false}},
     {}},
    {"drill 2D: writes no offset even when the object has one",
     maker<Drill2DPath>(),
     {{"offset", 1.25}},
     {},
     {"offset"}},
    {"v-tool: stays type 16 whatever the object says",
     maker<VToolPath>(),
     {{"type", 3}, {"path_direction", 1}},
     {{"type", 16}, {"path_direction", 1}},
     {}},
    {"v-tool: fractional cutting order reads as 0",
     filledMaker(vTool()),
     {{"pathOrder", 1.5}},
     {{"pathOrder", 0}},
     {}},
    {"chamfer 2D: no groupid reads as 0, not -1",
     maker<Chamfer2DPath>(),
     {{"pathOrder", 1}},
     {{"groupid", 0}, {"pathOrder", 1}},
     {}},
    {"chamfer 3D: a non-array id list empties the previous ids",
     chamfer3DWithIds(),
     {{"lstModelMeshID", "model-1"}, {"lstContourMeshID", QJsonObject{{"0", "c"}}}},
     {{"lstModelMeshID", QJsonArray()}, {"lstContourMeshID", QJsonArray()}},
     {}},
    {"chamfer 3D: non-string ids are kept as empty ids in place",
     chamfer3DWithIds(),
     {{"lstContourMeshID", QJsonArray{"a", 7, "b"}}},
     {{"lstContourMeshID", QJsonArray{"a", "", "b"}}},
     {}},
    {"thread 2D: ignores an offset key",
     maker<Thread2DPath>(),
     {{"offset", 4.5}, {"offsetXY", 1.5}},
     {{"offsetXY", 1.5}},
     {"offset"}},
    {"thread 3D: fractional layer count reads as 0",
     maker<Thread3DPath>(),
     {{"fencengshu", 2.5}, {"inSide", true}},
     {{"fencengshu", 0}, {"inSide", true}},
     {}},
    {"thread 3D: a numeric thread size label reads as empty text",
     filledMaker(thread3D()),
     {{"guiGe", 8}},
     {{"guiGe", ""}},
     {}},
};

TEST(ChamferDrillLaserThreadReading, FollowsTheRecordsReadingRules)
{
    for (const ReadCase &c : kReadCases) {
        SCOPED_TRACE(c.label);
        const auto record = c.make();
        record->fromJson(c.input);
        const QJsonObject json = record->toJson();
        // For a key the record did not write, value() gives an undefined value, so a missing key
        // fails the comparison just as a wrong one does.
        for (auto it = c.expected.begin(); it != c.expected.end(); ++it) {
            SCOPED_TRACE(it.key().toStdString());
            EXPECT_TRUE(jsonEqual(it.value(), json.value(it.key())));
        }
        // The old spellings are listed here to show that they are accepted on reading but not
        // written back; the record stores the value under the current key.
        for (const QString &key : c.absent)
            EXPECT_FALSE(json.contains(key)) << key.toStdString();
    }
}

// The JSON comparison in the copy test cannot see these members, so they are checked one by one.
// The dialog flag is dropped by the copy, while the chosen type and the name lists go along with
// it.
TEST(Chamfer3DPathCopy, ClearsDialogFlagAndKeepsUnstoredChoice)
{
    Chamfer3DPath source;
    source.appliedFromDialog = true;
    source.setChooseType(1);
    source.sceneNameLists[2] = {"edge-1", "edge-2"};
    source.sceneNameLists[3] = {"face-9"};

    const Chamfer3DPath copy(source);
    EXPECT_FALSE(copy.appliedFromDialog);
    EXPECT_EQ(copy.getChooseType(), 1);
    EXPECT_EQ(copy.sceneNameLists, source.sceneNameLists);
}

TEST(Chamfer3DPathReading, LeavesUnstoredChoiceAlone)
{
    Chamfer3DPath record;
    record.setChooseType(1);
    record.sceneNameLists[3] = {"face-9"};
    // The object read comes from a new record and so carries the stored keys with their default
    // values. The choice and the names survive even a complete read, not just one where the keys
    // are absent.
    record.fromJson(Chamfer3DPath().toJson());
    EXPECT_EQ(record.getChooseType(), 1);
    EXPECT_EQ(record.sceneNameLists[3], std::vector<std::string>{"face-9"});
}

} // namespace
