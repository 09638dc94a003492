#pragma once

#include <stocksim/worker_ipc/PreviewRequests.h>

#include <QMatrix4x4>

#include <cstring>
#include <vector>

// Render requests of a camera and the stocks the tests render: a camera above the stock
// looking straight down, orthographic, and maps built column by column.
namespace shadehosttest {

inline stocksim::worker_ipc::FrameMetadata renderRequest(const QMatrix4x4 &view,
                                                         const QMatrix4x4 &projection, int width,
                                                         int height, std::uint64_t sequence,
                                                         std::uint64_t generation = 1)
{
    stocksim::worker_ipc::FrameMetadata p;
    p.renderId = sequence;
    p.generation = generation;
    p.width = width;
    p.height = height;
    std::memcpy(p.view, view.constData(), sizeof(p.view));
    std::memcpy(p.projection, projection.constData(), sizeof(p.projection));
    std::memcpy(p.inverseViewProjection, (projection * view).inverted().constData(),
                sizeof(p.inverseViewProjection));
    return p;
}

// Looking down -z from (cx, cy, cz) over a square of side `span`.
inline stocksim::worker_ipc::FrameMetadata topView(float cx, float cy, float cz, float span,
                                                   int pixels, std::uint64_t sequence)
{
    QMatrix4x4 view;
    view.translate(-cx, -cy, -cz);
    QMatrix4x4 projection;
    projection.ortho(-span / 2, span / 2, -span / 2, span / 2, 0.01f, 1000.0f);
    return renderRequest(view, projection, pixels, pixels, sequence);
}

inline stocksim::worker_ipc::PreviewDexelColumn column(std::initializer_list<float> z)
{
    stocksim::worker_ipc::PreviewDexelColumn c;
    int k = 0;
    for (float v : z)
        c.z[k++] = v;
    c.count = k / 2;
    return c;
}

// One column [0, 1] at cell 0.1 from (0, 0) to (0.1, 0.1).
inline stocksim::worker_ipc::MapRequest oneColumnMap()
{
    stocksim::worker_ipc::MapRequest request;
    request.map.width = 1;
    request.map.height = 1;
    request.map.cellSize = 0.1f;
    request.map.maxX = 0.1f;
    request.map.maxY = 0.1f;
    request.map.columns = {column({0.0f, 1.0f})};
    return request;
}

} // namespace shadehosttest
