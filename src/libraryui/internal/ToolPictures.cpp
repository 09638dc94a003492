/*
 * Turns a tool type number into a resource path and that path into a style sheet, with one table's
 * order deciding the picture.
 */
#include "ToolPictures.h"

namespace {

// Indexed by tool type; the names are kept from the first library files.
const char *const kPictures[] = {"cutter_qiutou.png",         "cutter_pingdi.png",
                                 "cutter_v.png",              "cutter_pingdijiandao.png",
                                 "cutter_yuanjiaopingdi.png", "cutter_drill.png",
                                 "cutter_screw.png",          "TaperedBallNose.png"};

} // namespace

QString toolPicturePath(int type)
{
    // The bound follows the table's length: 7 gives TaperedBallNose.png, 8 an empty string.
    if (type < 0 || type >= int(sizeof(kPictures) / sizeof(kPictures[0])))
        return QString();
    return QStringLiteral(":/images/CutterImg/") + QLatin1String(kPictures[type]);
}

QString toolPictureStyleSheet(int type)
{
    const QString path = toolPicturePath(type);
    return path.isEmpty() ? QString() : QStringLiteral("image:url(%1);").arg(path);
}
