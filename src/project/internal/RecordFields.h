#pragma once

// The field tables of the project's records. RecordFields is a friend of each
// record class with private stored members, so that its tables can name them.
// A record's fields are listed beside that record's toJson()/fromJson(); the
// parts a family of records shares are listed here once.

#include "Paths.h"
#include "internal/FieldTable.h"
#include "internal/ProjectKeys.h"

#include <QJsonObject>

struct RecordFields
{
    // The fields of Record in the order its keys are read; specialized beside
    // the record's toJson()/fromJson().
    template <typename Record> static FieldTable::Fields<Record> fields();

    // The table of Record, built once.
    template <typename Record> static const FieldTable::Fields<Record> &table()
    {
        static const FieldTable::Fields<Record> built = fields<Record>();
        return built;
    }

    // The table in key order, for writing: an object keeps its keys sorted, so inserting
    // them in that order appends each instead of moving the ones after it.
    template <typename Record> static const FieldTable::Fields<Record> &writeTable()
    {
        static const FieldTable::Fields<Record> sorted = FieldTable::byKey(table<Record>());
        return sorted;
    }

    template <typename Record> static void write(const Record &record, QJsonObject &obj)
    {
        FieldTable::write(record, writeTable<Record>(), obj);
    }
    template <typename Record>
    static void write(const Record &record, RecordJson::ObjectWriter &out)
    {
        FieldTable::write(record, writeTable<Record>(), out);
    }
    template <typename Record> static void read(Record &record, const QJsonObject &obj)
    {
        FieldTable::read(record, table<Record>(), obj);
    }
    template <typename Record> static void read(Record &record, const RecordJson::Object &obj)
    {
        static const RecordJson::KeySet keys = FieldTable::keysOf(table<Record>());
        FieldTable::read(record, table<Record>(), keys, obj);
    }

    // An operation record: the base record's values and then the kind's own fields, all
    // found in one walk over a document's object.
    template <typename Record> static void readOperation(Record &record, const QJsonObject &obj)
    {
        record.Paths::fromJson(obj);
        read(record, obj);
    }
    template <typename Record>
    static void readOperation(Record &record, const RecordJson::Object &obj)
    {
        static const RecordJson::KeySet keys =
            FieldTable::keysOf(table<Record>(), Paths::storedKeyNames());
        FieldTable::readBeside(
            record, Paths::storedKeyNames().size(),
            [&record](const RecordJson::Value *found) { record.Paths::readFound(found); },
            table<Record>(), keys, obj);
    }

    // Operation records.

    // Clearing passes: pockets, V carving and the reliefs.
    template <typename R> static FieldTable::Fields<R> clearing()
    {
        using FieldTable::field;
        namespace Key = ProjectKeys;
        return {
            field<&R::pocket_strategy>(Key::pocket_strategy),
            field<&R::direction>(Key::direction),
            field<&R::parallel_angle>(Key::parallel_angle),
            field<&R::path_direction>(Key::path_direction),
            field<&R::Ramping_clear>(Key::Ramping_clear),
        };
    }

    // Where the passes of a pocket start and in which order its shapes are cut.
    template <typename R> static FieldTable::Fields<R> pocketOrder()
    {
        using FieldTable::field;
        namespace Key = ProjectKeys;
        return {
            field<&R::position_offset>(Key::position_offset),
            field<&R::pathOrder>(Key::pathOrder),
        };
    }

    // The reliefs: per-tool allowances and finishing flags, limit boundary
    // and carving direction.
    template <typename R> static FieldTable::Fields<R> relief()
    {
        using FieldTable::field;
        namespace Key = ProjectKeys;
        return {
            field<&R::enablestartposition>(Key::enablestartposition),
            field<&R::machining_allowance>(Key::machining_allowance),
            field<&R::finishing>(Key::finishing),
            field<&R::bounding>(Key::bounding),
            field<&R::bound_offset>(Key::bound_offset),
            field<&R::reliefdirection>(Key::reliefdirection),
        };
    }

    // The contours (2D, 3D, tangential): side, direction, order, entry ramp,
    // holding tabs and the helical entry and retract.
    template <typename R> static FieldTable::Fields<R> contour()
    {
        using FieldTable::field;
        namespace Key = ProjectKeys;
        return {
            field<&R::contourPosition>(Key::contourPosition),
            field<&R::workDirection>(Key::workDirection),
            field<&R::pathOrder>(Key::pathOrder),
            field<&R::ramping>(Key::ramping),
            field<&R::tab>(Key::tab),
            field<&R::supportmeshesuuid>(Key::supportmeshesuuid),
            field<&R::groupid>(Key::groupid),
            // Replaced rather than appended to: a second read (reloading the
            // type's defaults into an open record) must not double every tab.
            field<&R::support_tab_list>(Key::support_tab_list),
            field<&R::useHelix>(Key::useHelix),
            field<&R::helixStartOffset>(Key::helixStartOffset),
            field<&R::useHelixRetract>(Key::useHelixRetract),
            field<&R::retractLayerDepth>(Key::retractLayerDepth),
        };
    }

    // The 2D contour and the tangential cut store the same values.
    template <typename R> static FieldTable::Fields<R> contour2D()
    {
        using FieldTable::field;
        namespace Key = ProjectKeys;
        return FieldTable::join<R>({
            contour<R>(),
            {
                field<&R::offset>(Key::offset),
                field<&R::enablestartposition>(Key::enablestartposition),
            },
        });
    }

    // Contours, chamfers and their cutting side, direction and order.
    template <typename R> static FieldTable::Fields<R> chamfer()
    {
        using FieldTable::field;
        namespace Key = ProjectKeys;
        return {
            field<&R::chamferTipOffset>(Key::chamferTipOffset),
            field<&R::contourPosition>(Key::contourPosition),
            field<&R::workDirection>(Key::workDirection),
            field<&R::pathOrder>(Key::pathOrder),
            field<&R::bEnableStartPosition>(Key::bEnableStartPosition),
        };
    }

    // Records made from chosen models or faces (3D contour and chamfer).
    template <typename R> static FieldTable::Fields<R> modelChoice()
    {
        using FieldTable::field;
        namespace Key = ProjectKeys;
        return {
            field<&R::nModelObjCount>(Key::nModelObjCount),
            field<&R::lstContourMeshID>(Key::lstContourMeshID),
            field<&R::lstModelMeshID>(Key::lstModelMeshID),
            field<&R::selectModel>(Key::selectModel),
        };
    }

    template <typename R> static FieldTable::Fields<R> drill()
    {
        using FieldTable::field;
        namespace Key = ProjectKeys;
        return {
            field<&R::retract_position>(Key::retract_position),
            field<&R::retract_distance>(Key::retract_distance),
            field<&R::retract_z>(Key::retract_z),
            field<&R::enablestartposition>(Key::enablestartposition),
        };
    }

    template <typename R> static FieldTable::Fields<R> thread()
    {
        using FieldTable::field;
        namespace Key = ProjectKeys;
        return {
            field<&R::enableclear>(Key::enableclear),
            field<&R::pathOrder>(Key::pathOrder),
            field<&R::direction>(Key::direction),
            field<&R::luoJu>(Key::luoJu),
            field<&R::hangJu>(Key::hangJu),
            field<&R::jiaJiao>(Key::jiaJiao),
            field<&R::holeScrew>(Key::holeScrew),
            field<&R::guiGe>(Key::guiGe),
            field<&R::zuoXuan>(Key::zuoXuan),
            field<&R::setStartXYZ>(Key::setStartXYZ),
            field<&R::fenCengJiaGong>(Key::fenCengJiaGong),
            field<&R::ChongfuJiaGong>(Key::ChongfuJiaGong),
            field<&R::fencengshu>(Key::fencengshu),
            field<&R::inSide>(Key::inSide),
            field<&R::threadDiameter>(Key::threadDiameter),
            field<&R::offsetXY>(Key::offsetXY),
        };
    }

    // Laser passes. The current "bidirectional" key wins over the misspelt
    // one of older files; without either the flag keeps its value.
    template <typename R> static FieldTable::Fields<R> laser()
    {
        using FieldTable::Absent;
        using FieldTable::field;
        namespace Key = ProjectKeys;
        return {
            field<&R::speed>(Key::speed),
            field<&R::laserpower>(Key::laserpower),
            field<&R::bidirectional>(Key::bidirectional, Absent::KeepMember, Key::bidirecttional),
            field<&R::lineinterval>(Key::lineinterval),
            field<&R::scanangle>(Key::scanangle),
            field<&R::zoffset>(Key::zoffset),
            field<&R::passesnum>(Key::passesnum),
        };
    }

    // Scheme records.

    template <typename R> static FieldTable::Fields<R> schemeDepth()
    {
        using FieldTable::field;
        namespace Key = ProjectKeys;
        return {
            field<&R::startDepth>(Key::startDepth),
            field<&R::endDepth>(Key::endDepth),
        };
    }

    // The tool recommendation's measures: kSchemeNoValue when absent.
    struct Measure : FieldTable::Plain
    {
        static void read(const QJsonValue &value, float &member);
    };

    template <typename R> static FieldTable::Fields<R> schemeMeasures()
    {
        using FieldTable::field;
        namespace Key = ProjectKeys;
        return {
            field<&R::minCornerRadius, Measure>(Key::minCornerRadius),
            field<&R::minLineSpacing, Measure>(Key::minLineSpacing),
        };
    }

    // 3D scheme records whose objects are chosen as models or faces. The
    // face map hides the inherited one under the same key, so it is stored
    // after the common part and wins.
    template <typename R> static FieldTable::Fields<R> schemeModelChoice()
    {
        using FieldTable::field;
        namespace Key = ProjectKeys;
        return {
            field<&R::nModelObjCount>(Key::nModelObjCount),
            field<&R::nChooseType>(Key::nChooseType),
            field<&R::selectModel>(Key::selectModel),
            field<&R::lstModelMeshID>(Key::lstModelMeshID),
            field<&R::lstContourMeshID>(Key::lstContourMeshID),
            field<&R::stepmesh_face_selection_map>(Key::stepmesh_face_selection_map),
            field<&R::cutterID>(Key::cutterID),
        };
    }

    // 3D drilling and threading: the chooser's options and the face map.
    template <typename R> static FieldTable::Fields<R> schemeHoleChoice()
    {
        using FieldTable::field;
        namespace Key = ProjectKeys;
        return {
            field<&R::sameDiameter>(Key::sameDiameter),
            field<&R::sameDepth>(Key::sameDepth),
            field<&R::cutterID>(Key::cutterID),
            field<&R::stepmesh_face_selection_map>(Key::stepmesh_face_selection_map),
        };
    }

    template <typename R> static FieldTable::Fields<R> schemeLaser()
    {
        using FieldTable::field;
        namespace Key = ProjectKeys;
        return {
            field<&R::speed>(Key::speed),
            field<&R::power>(Key::power),
        };
    }
};
