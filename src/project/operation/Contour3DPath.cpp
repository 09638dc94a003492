#include "operation/Contour3DPath.h"

#include "internal/RecordFields.h"

template <> FieldTable::Fields<Contour3DPath> RecordFields::fields<Contour3DPath>()
{
    using FieldTable::Absent;
    using FieldTable::field;
    namespace Key = ProjectKeys;
    using R = Contour3DPath;
    return FieldTable::join<R>({
        {
            field<&R::endOffset>(Key::endOffset),
            field<&R::isShowStrategy2>(Key::isShowStrategy2),
            field<&R::pocketStrategy>(Key::pocketStrategy),
            field<&R::direction>(Key::direction),
            field<&R::parallelAngle>(Key::parallelAngle),
            field<&R::bEnableStartPosition>(Key::bEnableStartPosition),
            field<&R::position_offset>(Key::position_offset),
        },
        contour<R>(),
        modelChoice<R>(),
        {
            field<&R::keepModelOpaque>(Key::keepModelOpaque),
            field<&R::outerContourOnly>(Key::outerContourOnly),
            field<&R::innerContourOnly>(Key::innerContourOnly),
            // Earlier files name the small-hole flag "fineHoleInnerContourOnly".
            field<&R::smallHoleInnerContourOnly>(Key::smallHoleInnerContourOnly, Absent::Empty,
                                                 Key::fineHoleInnerContourOnly),
        },
    });
}

Contour3DPath::Contour3DPath() : Paths(PathType::kContour3D) {}

Contour3DPath::Contour3DPath(ToBeRead read) : Paths(PathType::kContour3D, read) {}

Contour3DPath::Contour3DPath(const Contour3DPath &other)
    : Paths(other), isShowStrategy2(other.isShowStrategy2),
      bEnableStartPosition(other.bEnableStartPosition), appliedFromDialog(false),
      selectModel(other.selectModel), tabScratch(other.tabScratch),
      keepModelOpaque(other.keepModelOpaque), outerContourOnly(other.outerContourOnly),
      innerContourOnly(other.innerContourOnly),
      smallHoleInnerContourOnly(other.smallHoleInnerContourOnly), useHelix(other.useHelix),
      helixStartOffset(other.helixStartOffset), useHelixRetract(other.useHelixRetract),
      retractLayerDepth(other.retractLayerDepth), endOffset(other.endOffset),
      pocketStrategy(other.pocketStrategy), direction(other.direction),
      parallelAngle(other.parallelAngle), contourPosition(other.contourPosition),
      position_offset(other.position_offset), workDirection(other.workDirection),
      pathOrder(other.pathOrder), ramping(other.ramping), tab(other.tab),
      supportmeshesuuid(other.supportmeshesuuid), groupid(other.groupid),
      chooseType(other.chooseType), nModelObjCount(other.nModelObjCount),
      lstContourMeshID(other.lstContourMeshID), lstModelMeshID(other.lstModelMeshID),
      support_tab_list(other.support_tab_list)
{
}

void Contour3DPath::completeClone(const Paths &source)
{
    Paths::completeClone(source);
    const auto &other = static_cast<const Contour3DPath &>(source);
    appliedFromDialog = other.appliedFromDialog;
    sceneNamesA = other.sceneNamesA;
    sceneNamesB = other.sceneNamesB;
}

QJsonObject Contour3DPath::toJson() const
{
    QJsonObject obj = Paths::toJson();
    RecordFields::write(*this, obj);
    return obj;
}

void Contour3DPath::writeJson(RecordJson::ObjectWriter &out) const
{
    Paths::writeJson(out);
    RecordFields::write(*this, out);
}

template <typename JsonObject> void Contour3DPath::readJson(const JsonObject &obj)
{
    RecordFields::readOperation(*this, obj);
}

void Contour3DPath::fromJson(const QJsonObject &obj)
{
    readJson(obj);
}

void Contour3DPath::fromJson(const RecordJson::Object &obj)
{
    readJson(obj);
}
