#pragma once

// The user's board files and archives into the board project: each new file read into layer
// entries of the current face and recorded as a source of the board document with the side
// and layer type its name and content tell; a repeat of a source is passed over, or gets the
// sublayers deleted since put back where the others now lie. GUI thread
// only; the scene and the project are changed directly.

#include <QString>
#include <QStringList>

#include <functional>

class PcbSceneHost;
class ProjectManager;
class Graphics;
class Scene;
struct PcbSource;

// Asked before a file is imported beside a source of the same file name: (the source's
// originalFilePath, the new file's source key, 1 the contents differ, 2 one cannot be read);
// true imports it. An empty one refuses.
using PcbSameNameConfirmation = std::function<bool(const QString &, const QString &, int)>;

// Imports the paths in order (zip archives member by member); true when the board document
// changed. Messages (HTML, at most the import messages' limit) go to *messages when given. In
// a project that is no board project every path goes to the model import unchanged.
bool importPcbFiles(ProjectManager &project, PcbSceneHost *controller, const QStringList &paths,
                    QStringList *messages, const PcbSameNameConfirmation &confirm = {});

// Removes the sources none of whose layer entries is left; true when one was removed.
bool prunePcbSourcesWithoutGraphics(ProjectManager &project, PcbSceneHost *controller);

// Records a file read into these new layer entries as a source of the board document; false
// when nothing was recorded (read-only document, or an unsupported file that gave nothing).
bool createPcbSourceFromImport(ProjectManager &project, const QString &path,
                               const QList<Graphics *> &graphics, const QString &sourceKey,
                               const QString &displayName, const QString &hash, Scene *scene);

// The sublayer role in a mesh or entry name ("basic" or "pad", after its last "--"), or empty.
QString sublayerRoleFromName(const QString &name);

// A fabrication file that is valid and draws nothing (format, unit and end only).
bool isValidEmptyFabricationFile(const QString &path);
