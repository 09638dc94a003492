#include "support/TestData.h"

#include <QDir>
#include <QFileInfo>

namespace fenrik::test {

static QString sourceDir()
{
    const QByteArray env = qgetenv("FENRIK_SOURCE_DIR");
    return env.isEmpty() ? QStringLiteral(FENRIK_SOURCE_DIR_DEFAULT) : QString::fromLocal8Bit(env);
}

QString testDataPath(const QString &relative)
{
    return sourceDir() + QStringLiteral("/tests/data/") + relative;
}

QString sharedDir()
{
    const QString dir = QDir::cleanPath(sourceDir() + QStringLiteral("/../shared"));
    return QFileInfo(dir).isDir() ? dir : QString();
}

} // namespace fenrik::test
