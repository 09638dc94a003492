/*
 * Reads block insertions and expands them into placed copies of the block's objects. readInsert
 * turns an insertion into an InsertRecord, which is stored when it sits inside a block and
 * expanded at once otherwise, so a block has to be in blocks before a top-level insertion uses it.
 * placedObjects first counts what the expansion would make, and expandInsert then clones,
 * transforms and outputs the items, calling itself for nested insertions. Both carry the names of
 * the blocks being walked in path, push and pop them in pairs, and refuse a name already there.
 */
#include "internal/DxfReader.h"

#include "internal/Arc.h"
#include "internal/Circle.h"
#include "internal/LineList.h"

#include <dime/entities/Block.h>
#include <dime/entities/Insert.h>

#include <algorithm>
#include <cmath>

namespace dxfwrap {

namespace {

// The value is read from the double member without a check of its type, so the code must be one
// that dime stores as a double. The fallback stands for a record the file leaves out.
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

// Counts past the object cap only need to stay past it.
constexpr long long kCountCeiling = kMaxDxfObjects + 1;

// Saturates instead of wrapping. If kMaxDxfObjects were 1000, the ceiling would be 1001 and 600 +
// 700 would give 1001, still over the cap when compared.
long long cappedSum(long long a, long long b)
{
    long long sum = 0;
    if (__builtin_add_overflow(a, b, &sum) || sum > kCountCeiling)
        return kCountCeiling;
    return sum;
}

// A zero factor stays zero, so a huge array of an empty block counts as nothing.
long long cappedProduct(long long a, long long b)
{
    long long product = 0;
    if (__builtin_mul_overflow(a, b, &product) || product > kCountCeiling)
        return kCountCeiling;
    return product;
}

long long placementsOf(const InsertRecord &insert)
{
    return cappedProduct(insert.columns, insert.rows);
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
    // A factor of -1 is a plain mirror and not a scaling: (-1, 1) sets only mirrorX, while (2, -1)
    // sets scaled and mirrorY. The expansion uses just the signs.
    record.scaled = std::fabs(scale.x) != 1.0 || std::fabs(scale.y) != 1.0;
    record.mirrorX = scale.x < 0.0;
    record.mirrorY = scale.y < 0.0;
    // An absent, zero or negative count becomes 1, so an insertion has at least one placement.
    record.columns = std::max(1, recordInt16(e, 70, 1));
    record.rows = std::max(1, recordInt16(e, 71, 1));
    record.columnSpacing = recordDouble(e, 44, 0.0);
    record.rowSpacing = recordDouble(e, 45, 0.0);
    // Checked before the record is stored or expanded, since one bad number would spread to every
    // copy of the block.
    if (!finiteAll({record.insertionPoint.x, record.insertionPoint.y, record.insertionPoint.z,
                    extrusion.x, extrusion.y, extrusion.z, record.rotationDegrees,
                    record.basePoint.x, record.basePoint.y, scale.x, scale.y,
                    record.columnSpacing, record.rowSpacing})) {
        refuse();
        return;
    }
    // Only the insertion point is mapped here; the rotation takes the extrusion into account in
    // expandInsert, through the sign of extrusionZ.
    if (!isDefaultExtrusion(extrusion))
        record.insertionPoint = ocsAxes(extrusion).map(record.insertionPoint);
    if (inBlock) {
        addToBlock(std::move(record));
        return;
    }
    if (record.hasBlock && blocks.count(record.blockName)) {
        // Nesting multiplies: a few kilobytes of insertions can ask for
        // billions of objects. Count them before building any.
        std::vector<std::string> path;
        // A 10 by 10 array of a block with 50 lines asks for 5000 objects. The count leaves path
        // empty again, ready for the expansion.
        const long long objects =
            cappedProduct(placementsOf(record), placedObjects(record.blockName, path));
        if (cappedSum(objectCount, objects) > kMaxDxfObjects) {
            report.tooManyPlacements = true;
            report.limitReached = true;
            return;
        }
        expandInsert(record, glm::mat2(1.0f), glm::vec2(0.0f), path);
    }
}

// Counts the objects one placement of the block makes, and remembers the result by name so that
// repeated nesting is not walked again. If C holds 10 lines, B 10 insertions of C and A 10 of B,
// the counts are 10, 100 and 1000. A refused placement returns 0 before anything is remembered.
long long DxfReader::placedObjects(const std::string &blockName, std::vector<std::string> &path)
{
    const auto known = placementCounts.find(blockName);
    if (known != placementCounts.end())
        return known->second;
    const auto found = blocks.find(blockName);
    // Placements the expansion refuses (a block inside itself, nesting too
    // deep) make nothing.
    if (found == blocks.end() ||
        std::find(path.begin(), path.end(), blockName) != path.end() ||
        static_cast<int>(path.size()) >= kMaxInsertDepth)
        return 0;
    path.push_back(blockName);
    long long count = 0;
    for (const BlockItem &item : found->second) {
        if (const auto *nested = std::get_if<InsertRecord>(&item)) {
            if (nested->hasBlock)
                count = cappedSum(count, cappedProduct(placementsOf(*nested),
                                                       placedObjects(nested->blockName, path)));
        } else {
            count = cappedSum(count, 1);
        }
    }
    path.pop_back();
    placementCounts[blockName] = count;
    return count;
}

// u and tp take the coordinates of the surrounding block to the drawing: p becomes u * p + tp. A
// top-level insertion passes the identity and zero.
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
    // Counts calls, not objects: nested insertions of empty blocks output nothing and pass the
    // object count, yet they still cost time.
    if (++expansions > kMaxDxfObjects) {
        report.limitReached = true;
        return;
    }
    if (insert.scaled)
        ++report.scaledInserts;
    const auto theta = static_cast<float>(insert.rotationDegrees * 3.141592653589793 / 180.0);
    const float c = std::cos(theta);
    const float s = std::sin(theta);
    // Columns: the images of x and y. The insertion seen from below mirrors x
    // after the rotation; negative scale factors mirror the block before it.
    const float ex = insert.extrusionZ >= 0.0 ? 1.0f : -1.0f;
    // At 90 degrees seen from above the columns are (0, 1) and (-1, 0); seen from below they are
    // (0, 1) and (1, 0).
    const glm::mat2 r(ex * c, s, -ex * s, c);
    const float sx = insert.mirrorX ? -1.0f : 1.0f;
    const float sy = insert.mirrorY ? -1.0f : 1.0f;
    const glm::mat2 m(r[0] * sx, r[1] * sy);
    const glm::vec2 at = glm::vec2(insert.insertionPoint.x, insert.insertionPoint.y);
    // The array cells differ only in their translation, so this product serves them all.
    const glm::mat2 mn = u * m;
    const auto skipped = blockNotDrawn.find(insert.blockName);
    if (skipped != blockNotDrawn.end()) {
        for (const auto &[kind, count] : skipped->second)
            report.notDrawn[kind] += count;
    }
    path.push_back(insert.blockName);
    for (int row = 0; row < insert.rows && !report.limitReached; ++row) {
        for (int column = 0; column < insert.columns && !report.limitReached; ++column) {
            // Array cells step along the rotated axes, unscaled and unmirrored.
            const glm::vec2 cell = r * glm::vec2(static_cast<float>(column * insert.columnSpacing),
                                                 static_cast<float>(row * insert.rowSpacing));
            // Makes the base point land on the cell's position. With base (2, 0), insertion at
            // (10, 5) and no rotation, the block's point (3, 0) goes to (11, 5).
            const glm::vec2 tl = at + cell - m * glm::vec2(insert.basePoint);
            const glm::vec2 tn = u * tl + tp;
            for (const BlockItem &item : found->second) {
                // Output or a nested expansion can raise the limit midway. The loops then run out
                // rather than return, so that path is still popped.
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
                // Stays null for a nested insertion, whose own call has already output its copies.
                if (copy) {
                    copy->transform(mn, tn);
                    output(std::move(copy), false);
                }
            }
        }
    }
    path.pop_back();
}

} // namespace dxfwrap
