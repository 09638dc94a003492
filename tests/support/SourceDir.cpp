/*
 * Gives the source path that the build defines as a macro.
 */
#include "SourceDir.h"

namespace fenrik::test {

QString defaultSourceDir()
{
    return QStringLiteral(FENRIK_SOURCE_DIR_DEFAULT);
}

} // namespace fenrik::test
