#pragma once

// A scene the choosers and the card find through selection::surfaceSceneSource while the
// holder lives; the source it replaced comes back after.

#include <render/scene/Scene.h>
#include <selection/SurfaceClassSelection.h>

#include <functional>
#include <utility>

class ChooserScene
{
public:
    ChooserScene() : kept(std::move(selection::surfaceSceneSource()))
    {
        selection::surfaceSceneSource() = [this] { return &scene; };
    }
    ~ChooserScene() { selection::surfaceSceneSource() = std::move(kept); }
    ChooserScene(const ChooserScene &) = delete;
    ChooserScene &operator=(const ChooserScene &) = delete;

    features::FeatureCache &choice() { return scene.featureCache; }

    Scene scene;

private:
    std::function<Scene *()> kept;
};
