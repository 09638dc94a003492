#include "ProbeResources.h"

#include <QFile>
#include <QtGlobal>

// Outside any namespace: Q_INIT_RESOURCE declares the init function where it expands.
void registerProbeResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(probe);
        return true;
    }();
    Q_UNUSED(done)
}

namespace jobui::probe3d {

QString pictureSheet(const QString &name)
{
    registerProbeResources();
    const QString path = QStringLiteral(":/images/ControlImage/Probe3D_%1.svg").arg(name);
    return QFile::exists(path) ? QStringLiteral("image: url(%1);").arg(path) : QString();
}

} // namespace jobui::probe3d
