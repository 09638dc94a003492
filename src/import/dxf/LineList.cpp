/*
 * Keeps a polyline as a vector of points and grows it by joining other pieces onto it.
 * LineList::join hands its points and layer to joinPointList, which matches either end of the
 * receiver with either end of the other piece and copies that piece's points in. The other object
 * is not removed, only marked TypeJoined, so callers must pass over such entries.
 */
#include "internal/LineList.h"

#include "internal/Arc.h"

#include <algorithm>

namespace dxfwrap {

LineList::LineList(const std::vector<glm::vec2> &pointList, const std::string &layerName)
    : points(pointList)
{
    layer = layerName;
    type = TypeLineList;
}

std::unique_ptr<Geometry2D> LineList::clone() const
{
    return std::make_unique<LineList>(*this);
}

bool LineList::join(Geometry2D *other)
{
    return joinPointList(points, layer, other);
}

void LineList::transform(const glm::mat2 &m, const glm::vec2 &t)
{
    for (glm::vec2 &p : points)
        p = m * p + t;
}

bool joinPointList(std::vector<glm::vec2> &p, const std::string &layer, Geometry2D *other)
{
    if (!other || p.empty())
        return false;
    const std::vector<glm::vec2> *q = nullptr;
    const bool otherIsArc = other->type == Geometry2D::TypeArc;
    if (other->type == Geometry2D::TypeLineList) {
        const auto &list = static_cast<LineList *>(other)->points;
        // A closed receiver takes no more polylines, only arcs.
        if (list.size() < 2 || other->layer != layer || p.front() == p.back())
            return false;
        q = &list;
    } else if (otherIsArc) {
        if (other->layer != layer)
            return false;
        q = &static_cast<Arc *>(other)->points;
        if (q->empty())
            return false;
    } else {
        return false;
    }
    const std::vector<glm::vec2> &o = *q;
    // The first match wins. The shared point stays in twice: (0,0),(1,0) joined with (1,0),(2,0)
    // matches in the second test and gives four points.
    if (samePoint(o.front(), p.front())) {
        std::reverse(p.begin(), p.end());
        p.insert(p.end(), o.begin(), o.end());
    } else if (samePoint(o.front(), p.back())) {
        p.insert(p.end(), o.begin(), o.end());
    } else if (samePoint(o.back(), p.front())) {
        std::reverse(p.begin(), p.end());
        p.insert(p.end(), o.rbegin(), o.rend());
    } else if (samePoint(o.back(), p.back())) {
        // An arc keeps its own point order and goes in front of the reversed receiver, while a
        // polyline is appended backwards.
        if (otherIsArc) {
            std::reverse(p.begin(), p.end());
            p.insert(p.begin(), o.begin(), o.end());
        } else {
            p.insert(p.end(), o.rbegin(), o.rend());
        }
    } else {
        return false;
    }
    other->type = Geometry2D::TypeJoined;
    return true;
}

} // namespace dxfwrap
