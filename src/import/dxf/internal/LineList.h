#pragma once

#include "Geometry2D.h"

#include <vector>

namespace dxfwrap {

// An ordered polyline; consecutive points may repeat.
class LineList : public Geometry2D
{
public:
    LineList(const std::vector<glm::vec2> &pointList, const std::string &layerName);

    std::unique_ptr<Geometry2D> clone() const override;
    bool join(Geometry2D *other) override;
    void transform(const glm::mat2 &m, const glm::vec2 &t) override;

    std::vector<glm::vec2> points;
};

// Chains other onto the point list p of a receiver on the given layer (the
// shared rule of polylines and arcs). False when they do not touch.
bool joinPointList(std::vector<glm::vec2> &p, const std::string &layer, Geometry2D *other);

} // namespace dxfwrap
