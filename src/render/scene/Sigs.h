#pragma once

#include "ImageAttributes.h"
#include "OriginPoint.h"
#include "commands/TransformMessage.h"

#include <glm/vec3.hpp>

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class Mesh;

// One typed signal: callables run on the emitting thread, in the order they
// were connected, before emit returns. Connecting and emitting lock briefly;
// the callables run outside the lock.
template <typename... Args>
class Signal
{
public:
    using Slot = std::function<void(Args...)>;

    void connect(Slot slot)
    {
        std::lock_guard<std::mutex> lock(mutex);
        connected.push_back(std::make_shared<Slot>(std::move(slot)));
    }
    void operator()(Args... args)
    {
        std::vector<std::shared_ptr<Slot>> copy;
        {
            std::lock_guard<std::mutex> lock(mutex);
            copy = connected;
        }
        for (const auto &slot : copy)
            (*slot)(args...);
    }
    std::size_t connectionCount() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return connected.size();
    }

private:
    mutable std::mutex mutex;
    std::vector<std::shared_ptr<Slot>> connected;
};

// The process-wide hub through which the 3D view, its commands and the
// importers tell the work area what happened. Created on first use; the
// render application releases it.
class Sigs
{
public:
    static Sigs *instance();
    static void release();
    virtual ~Sigs() = default;

    using MeshList = std::vector<Mesh *>;
    // In this order; the spare members keep their places.
    Signal<MessageTranslate> translateApplied;
    Signal<MessageRotate> rotateApplied;
    Signal<MessageScale> scaleApplied;
    Signal<MessageTransform> transformApplied;
    Signal<MeshList> selectMeshes;
    Signal<MeshList> selectionCleared;
    Signal<MeshList> spare6;
    Signal<MeshList, bool> selectionModified;
    Signal<Mesh *> addSpriteMesh;
    Signal<Image_Attr> imageTransformed;
    Signal<Mesh *> spare10;
    Signal<bool> spare11;
    Signal<Mesh *> moveStarted;
    Signal<Mesh *> moveFinished;
    Signal<std::string> meshPicked;
    Signal<std::int32_t> spare15;
    Signal<std::int32_t> importProgress;
    Signal<bool> spare17;
    Signal<QString, std::int32_t> progressStarted;
    Signal<std::int32_t> progressStep;
    Signal<bool> progressVisible;
    Signal<std::int32_t> spare21;
    Signal<glm::vec3> gridChanged;
    Signal<std::int32_t> spare23;
    Signal<> spare24;
    Signal<OriginPoint &> originChanged;
    Signal<std::map<std::int32_t, std::string>, std::vector<glm::vec3>, bool,
           std::vector<std::string>>
        designObjectsChanged;
    Signal<Mesh *> modelCreated;
    Signal<Mesh *, std::int32_t &> meshPasted;
    Signal<Mesh *, std::int32_t &> meshMirrored;
    Signal<> objectListChanged;

    // Set by the progress display's Stop while a calculation reports over this hub; the
    // calculation reads it at its steps and clears it when it starts. Any thread.
    std::atomic<bool> calculationStopRequested{false};

private:
    Sigs() = default;
};
