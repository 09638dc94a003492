#include "DesignAreaController.h"

#include "internal/Log.h"

#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <render/scene/commands/CommandStack.h>

#include <QFile>
#include <QFileInfo>

DesignAreaController *DesignAreaController::instance()
{
    static DesignAreaController controller;
    return &controller;
}

DesignAreaController::DesignAreaController()
{
    resetScene();
}

DesignAreaController::~DesignAreaController() = default;

void DesignAreaController::resetScene()
{
    // The history holds meshes of the scene that goes.
    if (m_scene)
        (m_scene->commandStack ? m_scene->commandStack : CommandStack::instance())->clear();
    auto fresh = std::make_unique<Scene>();
    if (sceneReplaced)
        sceneReplaced(fresh.get());
    m_scene = std::move(fresh);
    // No STEP reader is plugged in yet: faces come from the stored triangles.
    m_scene->faceFeatureSources.isProjectFile = [this](const std::string &path) {
        return isProjectModelFile(QString::fromStdString(path));
    };
}

void DesignAreaController::addProjectModelFile(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (!canonical.isEmpty())
        m_projectModelFiles.insert(canonical);
}

bool DesignAreaController::isProjectModelFile(const QString &path) const
{
    const QFileInfo info(path);
    return info.isFile() && m_projectModelFiles.contains(info.canonicalFilePath());
}

bool DesignAreaController::saveScene(const QString &path, QString &error)
{
    error.clear();
    std::string why;
    if (m_scene->saveSceneFile(QFile::encodeName(path).toStdString(), &why))
        return true;
    error = QString::fromStdString(why);
    qCWarning(lcWorkarea).noquote() << "Cannot write scene file" << path << ":" << error;
    return false;
}

bool DesignAreaController::saveScene(const QString &path)
{
    QString error;
    return saveScene(path, error);
}

bool DesignAreaController::loadScene(const QString &path)
{
    QString error;
    return loadScene(path, error);
}

bool DesignAreaController::loadScene(const QString &path, QString &error)
{
    error.clear();
    std::string why;
    // The load frees the meshes it replaces; nothing may stay selected in them.
    m_scene->clearSelectionHighlight();
    bLastLoadAccepted = m_scene->loadSceneFile(QFile::encodeName(path).toStdString(), &why);
    if (!bLastLoadAccepted) {
        error = QString::fromStdString(why);
        qCWarning(lcWorkarea).noquote() << "Scene file not loaded:" << path << ":" << error;
        return false;
    }
    // The scene file does not name the current node; a fresh scene takes
    // the first one, as the load made it current.
    if (!m_scene->currentAxisNode()) {
        const auto layer = m_scene->layers.find(m_scene->currentLayer);
        if (layer != m_scene->layers.end() && !layer->second.empty())
            if (auto *node = dynamic_cast<AxisNodeMesh *>(layer->second.front().get()))
                m_scene->currentAxisNodeUuid = node->id;
    }
    // The history spoke of meshes the load has replaced.
    CommandStack *stack = m_scene->commandStack ? m_scene->commandStack : CommandStack::instance();
    stack->clear();
    return true;
}

void DesignAreaController::renderThumbnail(const QString &path)
{
    if (thumbnailWriter)
        thumbnailWriter(path);
}
