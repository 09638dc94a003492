#pragma once

#include <stocksim/worker_ipc/PreviewRequests.h>

#include <QByteArray>

#include <functional>

// The Cache command: one collision map per requested angle, each streamed to the client in
// record batches as soon as it is built, then the summary as the command's reply body.
// `sendBatch` sends one kind-3 reply. Throws std::invalid_argument for an invalid profile and
// std::runtime_error "cache angle failed map=%1 angle=%2: %3" for an angle that failed.
QByteArray runCacheCommand(const stocksim::worker_ipc::CacheRequest &request,
                           const std::function<void(const QByteArray &)> &sendBatch);
