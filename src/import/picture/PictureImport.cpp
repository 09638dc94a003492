/*
 * Decodes one picture file into a single Picture node, or into a result that holds only the path
 * and an error text. The decode is one call that is not given the job context, so progress.check()
 * runs just before and just after it.
 */
#include "picture/PictureImport.h"

#include "ModelImport.h"
#include "internal/FileErrorText.h"
#include "internal/ReadProgress.h"

#include <platform/ImageDecode.h>
#include <platform/Job.h>

#include <QCoreApplication>
#include <QImage>

#include <cstdio>
#include <utility>

ImportResult readPicture(const std::wstring &path, JobContext &context,
                         const ImportStages &stages)
{
    ReadProgress progress(context, stages);
    progress.stage(2);
    ImportResult result;
    result.path = toUtf8Path(path);
    // Returns a copy of result with the path already set. It holds no node, because the node is
    // added only after the last refusal.
    const auto refuse = [&result](const QString &why) {
        std::printf("load image failed:[%s]\n", result.path.c_str());
        result.error = why;
        return result;
    };
    const QString unreadable =
        QCoreApplication::translate("ModelLoader", "The picture cannot be read.");
    const QString large = fileTooLargeText();
    progress.check();
    bool tooLarge = false;
    const ImagePixels pixels = loadImagePixels(result.path, &tooLarge);
    progress.check();
    if (pixels.isEmpty())
        return refuse(tooLarge ? large : unreadable);
    ImportedNode node;
    node.kind = ImportedNode::Kind::Picture;
    // The decoder gives the bottom row first, as textures take it; mirrored() copies the
    // pixels out of the decoder's buffer.
    node.image = QImage(pixels.rgba.data(), pixels.width, pixels.height, pixels.width * 4,
                        QImage::Format_RGBA8888)
                     .mirrored();
    // Sets 0.1 per pixel, so a picture of 1920 x 1080 pixels gets a plane of 192 x 108.
    node.size = glm::vec2(static_cast<float>(pixels.width) * 0.1f,
                          static_cast<float>(pixels.height) * 0.1f);
    result.nodes.push_back(std::move(node));
    return result;
}
