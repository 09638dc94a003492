#include "DesignAreaController.h"

#include "internal/Log.h"

#include <QFile>
#include <QSaveFile>
#include <QtEndian>

namespace {

// Scene file: little-endian int32 counts, texts as int32 length + bytes.
const QByteArray kSceneHeaderV1("scene");
const QByteArray kSceneHeaderV2("scene_v2");
const QByteArray kSceneHeaderV3("scene_v3");
const QByteArray kGroupTag("group");
// The scene reader's text buffer; longer texts mean a damaged file.
constexpr qint32 kMaxTextLength = 1024;

void appendInt32(QByteArray &out, qint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void appendText(QByteArray &out, const QByteArray &text)
{
    appendInt32(out, static_cast<qint32>(text.size()));
    out.append(text);
}

class SceneReader
{
public:
    explicit SceneReader(QFile &file) : m_file(file) {}

    bool readInt32(qint32 &value)
    {
        char bytes[4];
        if (m_file.read(bytes, 4) != 4)
            return false;
        value = qFromLittleEndian<qint32>(bytes);
        return true;
    }

    bool readText(QByteArray &text)
    {
        qint32 length = 0;
        if (!readInt32(length) || length < 0 || length > kMaxTextLength)
            return false;
        text = m_file.read(length);
        return text.size() == length;
    }

private:
    QFile &m_file;
};

// Reads the group section; members of an empty scene can only name nothing.
bool readGroups(SceneReader &reader)
{
    QByteArray tag;
    qint32 groupCount = 0;
    if (!reader.readText(tag) || !reader.readInt32(groupCount) || groupCount < 0)
        return false;
    for (qint32 group = 0; group < groupCount; ++group) {
        qint32 memberCount = 0;
        if (!reader.readInt32(memberCount) || memberCount < 0)
            return false;
        for (qint32 member = 0; member < memberCount; ++member) {
            QByteArray layer;
            qint32 position = 0;
            if (!reader.readText(layer) || !reader.readInt32(position))
                return false;
        }
    }
    return true;
}

} // namespace

DesignAreaController *DesignAreaController::instance()
{
    static DesignAreaController controller;
    return &controller;
}

void DesignAreaController::saveScene(const QString &path)
{
    qCDebug(lcWorkarea).noquote() << QStringLiteral("SaveFile:%1").arg(path);
    if (path.isEmpty())
        return;

    QByteArray bytes;
    appendText(bytes, kSceneHeaderV3);
    appendInt32(bytes, 0); // top-level objects of the current layer
    appendText(bytes, kGroupTag);
    appendInt32(bytes, 0); // groups

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        qCWarning(lcWorkarea).noquote() << "Cannot write scene file" << path << ":"
                                        << file.errorString();
}

void DesignAreaController::loadScene(const QString &path)
{
    bLastLoadAccepted = false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcWorkarea).noquote() << "Cannot open scene file" << path << ":"
                                        << file.errorString();
        return;
    }
    SceneReader reader(file);
    QByteArray header;
    if (!reader.readText(header)
        || (header != kSceneHeaderV1 && header != kSceneHeaderV2 && header != kSceneHeaderV3)) {
        qCWarning(lcWorkarea).noquote() << "Not a scene file:" << path;
        return;
    }
    qint32 objectCount = 0;
    if (!reader.readInt32(objectCount) || objectCount < 0) {
        qCWarning(lcWorkarea).noquote() << "Damaged scene file:" << path;
        return;
    }
    if (objectCount > 0) {
        qCWarning(lcWorkarea).noquote()
            << "Scene objects need the 3D view and were not loaded:" << objectCount << path;
        return;
    }
    if (!readGroups(reader)) {
        qCWarning(lcWorkarea).noquote() << "Damaged scene file:" << path;
        return;
    }
    bLastLoadAccepted = true;
}

void DesignAreaController::renderThumbnail(const QString &path)
{
    Q_UNUSED(path)
}
