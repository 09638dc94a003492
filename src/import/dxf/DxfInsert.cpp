#include "DxfReader.h"

#include "Arc.h"
#include "Circle.h"
#include "LineList.h"

#include <dime/entities/Block.h>
#include <dime/entities/Insert.h>

#include <algorithm>
#include <cmath>

namespace dxfwrap {

namespace {

double recordDouble(const dimeInsert *e, int code, double fallback)
{
    dimeParam param;
    if (!e->getRecord(code, param))
        return fallback;
    return param.double_data;
}

int recordInt16(const dimeInsert *e, int code, int fallback)
{
    dimeParam param;
    if (!e->getRecord(code, param))
        return fallback;
    return param.int16_data;
}

bool finiteAll(std::initializer_list<double> values)
{
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

} // namespace

void DxfReader::readInsert(const dimeInsert *e, bool inBlock)
{
    InsertRecord record;
    auto *block = const_cast<dimeInsert *>(e)->getBlock();
    if (block) {
        record.hasBlock = true;
        record.blockName = block->getName() ? block->getName() : "";
        const dimeVec3f &base = block->getBasePoint();
        record.basePoint = glm::dvec2(base.x, base.y);
    }
    const dimeVec3f &at = e->getInsertionPoint();
    record.insertionPoint = glm::dvec3(at.x, at.y, at.z);
    const glm::dvec3 extrusion(recordDouble(e, 210, 0.0), recordDouble(e, 220, 0.0),
                               recordDouble(e, 230, 1.0));
    record.extrusionZ = extrusion.z;
    record.rotationDegrees = e->getRotAngle();
    const dimeVec3f &scale = e->getScale();
    record.scaled = scale.x != 1.0 || scale.y != 1.0;
    record.arrayed = recordInt16(e, 70, 1) > 1 || recordInt16(e, 71, 1) > 1;
    if (!finiteAll({record.insertionPoint.x, record.insertionPoint.y, record.insertionPoint.z,
                    extrusion.x, extrusion.y, extrusion.z, record.rotationDegrees,
                    record.basePoint.x, record.basePoint.y})) {
        refuse();
        return;
    }
    if (!isDefaultExtrusion(extrusion))
        record.insertionPoint = ocsAxes(extrusion).map(record.insertionPoint);
    if (inBlock) {
        addToBlock(std::move(record));
        return;
    }
    if (record.hasBlock && blocks.count(record.blockName)) {
        std::vector<std::string> path;
        expandInsert(record, glm::mat2(1.0f), glm::vec2(0.0f), path);
    }
}

void DxfReader::expandInsert(const InsertRecord &insert, const glm::mat2 &u, const glm::vec2 &tp,
                             std::vector<std::string> &path)
{
    const auto found = blocks.find(insert.blockName);
    if (!insert.hasBlock || found == blocks.end())
        return;
    // A block placed inside itself would expand without end; deep nesting
    // and wide fan-out are bounded by the depth and the expansion count.
    if (std::find(path.begin(), path.end(), insert.blockName) != path.end() ||
        static_cast<int>(path.size()) >= kMaxInsertDepth) {
        ++report.recursiveInserts;
        return;
    }
    if (++expansions > kMaxDxfObjects) {
        report.limitReached = true;
        return;
    }
    if (insert.scaled)
        ++report.scaledInserts;
    if (insert.arrayed)
        ++report.arrayInserts;
    const auto theta = static_cast<float>(insert.rotationDegrees * 3.141592653589793 / 180.0);
    const float c = std::cos(theta);
    const float s = std::sin(theta);
    // Columns: the images of x and y.
    const glm::mat2 m = insert.extrusionZ >= 0.0 ? glm::mat2(c, s, -s, c) : glm::mat2(-c, s, s, c);
    const glm::vec2 tl = glm::vec2(insert.insertionPoint.x, insert.insertionPoint.y) -
                         m * glm::vec2(insert.basePoint);
    const glm::mat2 mn = u * m;
    const glm::vec2 tn = u * tl + tp;
    path.push_back(insert.blockName);
    for (const BlockItem &item : found->second) {
        if (report.limitReached)
            break;
        std::unique_ptr<Geometry2D> copy;
        if (const auto *line = std::get_if<std::unique_ptr<LineList>>(&item))
            copy = (*line)->clone();
        else if (const auto *circle = std::get_if<std::unique_ptr<Circle>>(&item))
            copy = (*circle)->clone();
        else if (const auto *arc = std::get_if<std::unique_ptr<Arc>>(&item))
            copy = (*arc)->clone();
        else if (const auto *nested = std::get_if<InsertRecord>(&item))
            expandInsert(*nested, mn, tn, path);
        if (copy) {
            copy->transform(mn, tn);
            output(std::move(copy), false);
        }
    }
    path.pop_back();
}

} // namespace dxfwrap
