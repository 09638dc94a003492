#pragma once

#include <project/SceneStore.h>

#include <QMutex>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class CommandStack;
class Scene;

// The process-wide controller of the work area's 3D scene: the project
// archive and auto-save reach the scene through it. The work area's 3D view
// shows this scene and draws the thumbnail through thumbnailWriter. GUI
// thread only.
class DesignAreaController : public SceneStore
{
public:
    // Never destroyed before the program ends; the project manager keeps it.
    static DesignAreaController *instance();
    ~DesignAreaController() override;

    // Writes the scene file (version 3) of the scene. The file is replaced
    // only once completely written, so a failed write leaves it missing
    // rather than short; `error` then says why.
    bool saveScene(const QString &path, QString &error) override;
    bool saveScene(const QString &path);
    // Reads the scene file at `path` into the scene and clears the undo
    // history. False for a missing, unknown or damaged file, which leaves
    // both as they were; `error` then says why.
    bool loadScene(const QString &path, QString &error) override;
    bool loadScene(const QString &path);
    // Reads the scene file into meshes of no scene on the calling thread (the project's
    // model files as they are now decide which face models are read again); adoptScene
    // then does the rest of loadScene.
    std::shared_ptr<PreparedScene> prepareScene(const QString &path, JobContext &job,
                                                QString &error) override;
    bool adoptScene(PreparedScene &scene, QString &error) override;
    // Through thumbnailWriter; without a view it returns at once.
    void renderThumbnail(const QString &path) override;
    std::function<void(const QString &)> thumbnailWriter;

    // True when the last loadScene() read a well-formed scene file.
    bool lastLoadAccepted() const { return bLastLoadAccepted; }

    // The work area's scene; never null.
    Scene *scene() const { return m_scene.get(); }
    // The scene's undo history: its own stack, else the shared one.
    CommandStack *commandStack() const;
    // A new, empty scene in place of the current one. The 3D view is told
    // while the old scene still exists, so it can let go of it first.
    void resetScene();
    std::function<void(Scene *)> sceneReplaced;
    // Called once a load has put a project's scene in place (the view frames and draws it).
    std::function<void()> sceneLoaded;
    // Model files imported into this project. Names of face models in a scene
    // file come from the file itself: only these are read again, any other
    // name has its faces rebuilt from the stored triangles.
    void addProjectModelFile(const QString &path);
    void clearProjectModelFiles();
    bool isProjectModelFile(const QString &path) const;

private:
    DesignAreaController();
    QSet<QString> modelFilesSnapshot() const;

    std::unique_ptr<Scene> m_scene;
    // Read by prepareScene on the worker of a project open while an import may add to it.
    mutable QMutex m_modelFilesLock;
    QSet<QString> m_projectModelFiles;
    bool bLastLoadAccepted = false;
};
