#pragma once

#include <QString>

#include <memory>

class JobContext;

// A scene read by SceneStore::prepareScene and not yet shown; what it holds is the store's.
class PreparedScene
{
public:
    virtual ~PreparedScene() = default;
};

// What the project archive and auto-save need of the 3D work area: writing and
// reading the scene file and rendering the thumbnail. The work area's
// controller implements it and registers itself with the ProjectManager, so
// the project model does not depend on the render code.
class SceneStore
{
public:
    virtual ~SceneStore() = default;

    // Writes the whole scene to `path` (binary scene file). False when it could
    // not be written, with the reason in `error` (English); the file is then
    // missing or short. Callers still check the file on true.
    virtual bool saveScene(const QString &path, QString &error) = 0;
    // Replaces the current scene by the one in `path` and clears the undo
    // history. False when the file is missing or cannot be read as a scene,
    // with the reason in `error` when one is known: the scene is then as it was.
    virtual bool loadScene(const QString &path, QString &error) = 0;
    // The reading part of loadScene: the file at `path` read and built into a scene that is
    // not shown yet, leaving the current one alone. Any thread; progress and Stop through
    // `job` (it throws JobCancelled). Null with the reason in `error` when the file is missing
    // or cannot be read. The default leaves all the work to adoptScene.
    virtual std::shared_ptr<PreparedScene> prepareScene(const QString &path, JobContext &job,
                                                        QString &error);
    // GUI thread: what prepareScene read replaces the current scene, and the undo history is
    // cleared. False, with the scene as it was, when it cannot.
    virtual bool adoptScene(PreparedScene &scene, QString &error);
    // Renders the scene off-screen at 800 x 600 and saves it as PNG to `path`;
    // returns once the file is written, or at once when there is no 3D view.
    virtual void renderThumbnail(const QString &path) = 0;
};

// The default of a store that reads on the GUI thread: the path, loaded by adoptScene.
class DeferredScene : public PreparedScene
{
public:
    explicit DeferredScene(const QString &scenePath) : path(scenePath) {}
    QString path;
};

inline std::shared_ptr<PreparedScene> SceneStore::prepareScene(const QString &path, JobContext &,
                                                               QString &)
{
    return std::make_shared<DeferredScene>(path);
}

inline bool SceneStore::adoptScene(PreparedScene &scene, QString &error)
{
    auto *deferred = dynamic_cast<DeferredScene *>(&scene);
    return deferred && loadScene(deferred->path, error);
}
