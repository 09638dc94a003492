/*
 * Finds the files tests need: test data in the source tree, and built files relative to the
 * running program. FENRIK_SOURCE_DIR, if not empty, overrides the built-in source path.
 */
#include "support/TestData.h"

#include "SourceDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace fenrik::test {

static QString sourceDir()
{
    const QByteArray env = qgetenv("FENRIK_SOURCE_DIR");
    return env.isEmpty() ? defaultSourceDir() : QString::fromLocal8Bit(env);
}

QString builtFile(const char *relativeToProgram)
{
    return QDir::cleanPath(QDir(QCoreApplication::applicationDirPath())
                               .absoluteFilePath(QString::fromUtf8(relativeToProgram)));
}

QString testDataPath(const QString &relative)
{
    return sourceDir() + QStringLiteral("/tests/data/") + relative;
}

// For sources in /work/app this is /work/shared, or an empty string if no such directory exists.
QString sharedDir()
{
    const QString dir = QDir::cleanPath(sourceDir() + QStringLiteral("/../shared"));
    return QFileInfo(dir).isDir() ? dir : QString();
}

} // namespace fenrik::test
