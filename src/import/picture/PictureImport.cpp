#include "picture/PictureImport.h"

#include "ModelImport.h"
#include "internal/ReadProgress.h"

#include <platform/Job.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QImageReader>

#include <cstdio>
#include <utility>

ImportResult readPicture(const std::wstring &path, JobContext &context,
                         const ImportStages &stages)
{
    ReadProgress progress(context, stages);
    progress.stage(2);
    ImportResult result;
    result.path = toUtf8Path(path);
    const QString file = QString::fromStdString(result.path);
    const auto refuse = [&result](const QString &why) {
        std::printf("load image failed:[%s]\n", result.path.c_str());
        result.error = why;
        return result;
    };
    const QString unreadable =
        QCoreApplication::translate("ModelLoader", "The picture cannot be read.");
    const QString tooLarge =
        QCoreApplication::translate("ModelLoader", "The file is too large to import.");
    const QFileInfo info(file);
    if (!info.isFile())
        return refuse(unreadable);
    if (info.size() > kMaxPictureFileBytes)
        return refuse(tooLarge);
    // The header's size decides before a pixel is decoded.
    QImageReader reader(file);
    const QSize size = reader.size();
    if (!size.isValid())
        return refuse(unreadable);
    if (size.width() > kMaxPictureSide || size.height() > kMaxPictureSide ||
        static_cast<long long>(size.width()) * size.height() > kMaxPicturePixels)
        return refuse(tooLarge);
    progress.check();
    QImage image = reader.read();
    progress.check();
    if (image.isNull() || image.size() != size)
        return refuse(unreadable);
    ImportedNode node;
    node.kind = ImportedNode::Kind::Picture;
    node.image = image.convertToFormat(QImage::Format_RGBA8888);
    node.size = glm::vec2(static_cast<float>(size.width()) * 0.1f,
                          static_cast<float>(size.height()) * 0.1f);
    result.nodes.push_back(std::move(node));
    return result;
}
