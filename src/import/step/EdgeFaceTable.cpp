/*
 * Links the edges of a shape to the faces that use them, by number. mapEdgeFaces lists the faces
 * of each edge, and buildFaceNeighbours turns that table into one sorted neighbour list per face.
 * Face and edge numbers start at 1, but the neighbour lists start at 0, so face k has list k - 1.
 */
#include "internal/EdgeFaceTable.h"

#include <TopExp.hxx>
#include <TopoDS.hxx>

#include <algorithm>

EdgeFaceTable mapEdgeFaces(const TopTools_IndexedMapOfShape &faces,
                           const TopTools_IndexedMapOfShape &edges)
{
    EdgeFaceTable table(static_cast<std::size_t>(edges.Extent()) + 1);
    for (int k = 1; k <= faces.Extent(); ++k) {
        TopTools_IndexedMapOfShape own;
        TopExp::MapShapes(faces(k), TopAbs_EDGE, own);
        for (int i = 1; i <= own.Extent(); ++i) {
            // own holds an edge once even when the face uses it twice, so a seam adds its face a
            // single time. An edge not in edges gives 0 and is skipped, which leaves slot 0 empty.
            const int e = edges.FindIndex(own(i));
            if (e > 0)
                table[static_cast<std::size_t>(e)].push_back(k);
        }
    }
    return table;
}

std::vector<std::vector<std::int32_t>> buildFaceNeighbours(int faceCount,
                                                           const EdgeFaceTable &table)
{
    std::vector<std::vector<std::int32_t>> lists(static_cast<std::size_t>(std::max(faceCount, 0)));
    for (std::size_t e = 1; e < table.size(); ++e) {
        const std::vector<std::int32_t> &entry = table[e];
        // An edge that lists faces 2, 5 and 7 makes neighbours of all three pairs.
        for (std::size_t i = 0; i < entry.size(); ++i)
            for (std::size_t j = i + 1; j < entry.size(); ++j) {
                const std::int32_t a = entry[i];
                const std::int32_t b = entry[j];
                if (a < 1 || b < 1 || a > faceCount || b > faceCount)
                    continue;
                lists[static_cast<std::size_t>(a) - 1].push_back(b);
                lists[static_cast<std::size_t>(b) - 1].push_back(a);
            }
    }
    for (std::vector<std::int32_t> &list : lists) {
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
    }
    return lists;
}
