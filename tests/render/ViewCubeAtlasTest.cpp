// The view cube's face labels are written in the interface language over the installed atlas:
// a Chinese interface shows Chinese labels, not the English words the picture carries.

#include <render/core/internal/DataPaths.h>
#include <render/view/ViewCube.h>
#include <widgets/WidgetResources.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

// The atlas block of a face, as labelledAtlas lays the six out.
QImage faceBlock(const QImage &atlas, int face)
{
    const int w = atlas.width() / 4, h = atlas.height() / 4;
    return atlas.copy((face % 4) * w, atlas.height() - (face / 4 + 1) * h, w, h);
}

// Whether the block holds anything besides the colour at its centre's corner, i.e. a label.
bool holdsText(const QImage &block)
{
    const QColor ground = block.pixelColor(block.width() / 8, block.height() / 8);
    int differing = 0;
    for (int y = block.height() / 4; y < block.height() * 3 / 4; ++y)
        for (int x = block.width() / 8; x < block.width() * 7 / 8; ++x)
            if (block.pixelColor(x, y) != ground)
                ++differing;
    return differing > 20;
}

TEST(ViewCubeAtlas, FaceLabelsSpeakTheInterfaceLanguage)
{
    const QImage installed(QString::fromStdString(predefinedDataPath("texture.png")));
    ASSERT_FALSE(installed.isNull()) << predefinedDataPath("texture.png");
    const QImage english = CustomCubeGizmo::labelledAtlas(installed);

    registerWidgetResources();
    QTranslator translator;
    ASSERT_TRUE(translator.load(QStringLiteral(":/translations/FenrikStudio_zh_CN.qm")));
    QCoreApplication::installTranslator(&translator);
    const QImage chinese = CustomCubeGizmo::labelledAtlas(installed);
    const QString top = CustomCubeGizmo::faceLabel(4);
    QCoreApplication::removeTranslator(&translator);

    EXPECT_EQ(top, QStringLiteral("\u4e0a"));
    for (int face = 0; face < 6; ++face) {
        SCOPED_TRACE(face);
        EXPECT_TRUE(holdsText(faceBlock(english, face)));
        EXPECT_TRUE(holdsText(faceBlock(chinese, face)));
        EXPECT_NE(faceBlock(english, face), faceBlock(chinese, face));
    }
    chinese.save(
        QDir(QCoreApplication::applicationDirPath()).filePath("view_cube_atlas_zh_CN.png"));
    EXPECT_TRUE(CustomCubeGizmo::labelledAtlas(QImage()).isNull());
}

} // namespace
