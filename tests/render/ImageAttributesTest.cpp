/*
 * Checks how brightness, contrast, gamma and grey conversion change a picture, first as single
 * filters and then combined on a picture plane. One-pixel images keep each expected value small
 * enough to work out by hand. The plane tests apply attributes to a mesh and read the result from
 * its material, while the mesh's sourceImage must keep the original colours. That separation is
 * what lets a later adjustment replace an earlier one instead of adding to it.
 */
#include <render/primitives/Mesh.h>
#include <render/primitives/MeshBasicMaterial.h>
#include <render/scene/ImageAttributes.h>

#include <support/CaseName.h>

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// RGBA8888 stores colour unmultiplied by alpha, so a pixel with alpha 0 still keeps its red, green
// and blue. A premultiplied format would lose them and break the transparent case below.
QImage onePixel(int r, int g, int b, int a = 255)
{
    QImage picture(1, 1, QImage::Format_RGBA8888);
    picture.setPixelColor(0, 0, QColor(r, g, b, a));
    return picture;
}

QColor only(const QImage &picture)
{
    return picture.pixelColor(0, 0);
}

// A picture plane as the import leaves it: a colour source, a basic material.
std::unique_ptr<Mesh> picturePlane(const QImage &source)
{
    auto plane = std::make_unique<Mesh>(std::string(), nullptr, MeshKind::Transparent);
    plane->material = new MeshBasicMaterial(glm::vec3(1.0f));
    plane->sourceImage = source;
    return plane;
}

// The cast is to a reference, so a plane with another kind of material throws std::bad_cast
// instead of giving a wrong picture.
const QImage &shown(const Mesh &plane)
{
    return dynamic_cast<const MeshBasicMaterial &>(*plane.material).picture();
}

} // namespace

struct FilterCase
{
    const char *label;
    // A plain function pointer accepts only lambdas without captures, so each case writes its
    // amount as a literal inside the lambda.
    QImage (*filter)(const QImage &);
    int in;
    int out;
};

class ImageFilter : public ::testing::TestWithParam<FilterCase>
{
};

TEST_P(ImageFilter, MapsEveryColourChannelAndKeepsAlpha)
{
    const FilterCase &c = GetParam();
    // Alpha 7 differs from both 0 and 255, so a filter that resets alpha to either end is noticed.
    // Equal channels let greyCopy share this test, since its weights add up to 1.
    const QColor result = only(c.filter(onePixel(c.in, c.in, c.in, 7)));
    EXPECT_EQ(result, QColor(c.out, c.out, c.out, 7));
}

// Contrast 100 gives 127 + 2 * (150 - 127) = 173, and for 20 it gives -87, which clamps to 0.
// Gamma g gives 255 * (v / 255)^(1 / g), rounded: 64 at gamma 2 is 127.7, so 128, and 128 at gamma
// 0.5 is 64.25, so 64. The grey case guards against a weighted sum just under 127 being cut down
// to 126.
INSTANTIATE_TEST_SUITE_P(
    Tones, ImageFilter,
    ::testing::Values(
        FilterCase{"brightness adds", [](const QImage &p) { return brightnessAdjusted(p, 2); }, 100,
                   102},
        FilterCase{"brightness clamps at white",
                   [](const QImage &p) { return brightnessAdjusted(p, 40); }, 230, 255},
        FilterCase{"contrast -100 gives 127",
                   [](const QImage &p) { return contrastAdjusted(p, -100.0f); }, 3, 127},
        FilterCase{"contrast beyond -100 acts as -100",
                   [](const QImage &p) { return contrastAdjusted(p, -500.0f); }, 250, 127},
        FilterCase{"contrast 100 doubles the distance from 127",
                   [](const QImage &p) { return contrastAdjusted(p, 100.0f); }, 150, 173},
        FilterCase{"contrast 100 clamps",
                   [](const QImage &p) { return contrastAdjusted(p, 100.0f); }, 20, 0},
        FilterCase{"gamma 2 lifts a dark grey", [](const QImage &p) { return gammaAdjusted(p, 2.0f); },
                   64, 128},
        FilterCase{"gamma 2 keeps 16 far from white",
                   [](const QImage &p) { return gammaAdjusted(p, 2.0f); }, 16, 64},
        FilterCase{"gamma 0.5 keeps white",
                   [](const QImage &p) { return gammaAdjusted(p, 0.5f); }, 255, 255},
        FilterCase{"gamma 0.5 darkens the mid tones",
                   [](const QImage &p) { return gammaAdjusted(p, 0.5f); }, 128, 64},
        FilterCase{"gamma of zero gives black",
                   [](const QImage &p) { return gammaAdjusted(p, 0.0f); }, 200, 0},
        FilterCase{"gamma of no number gives black",
                   [](const QImage &p) { return gammaAdjusted(p, std::nanf("")); }, 200, 0},
        FilterCase{"grey keeps a whole grey level", [](const QImage &p) { return greyCopy(p); },
                   127, 127}),
    [](const ::testing::TestParamInfo<FilterCase> &param) {
        // GoogleTest wants unique names of letters, digits and underscores, so labels must still
        // differ once converted.
        return fenrik::test::caseName(param.param.label);
    });

TEST(ImageAttributes, NeutralAttributesShowTheGreyPicture)
{
    const QImage colour = onePixel(200, 100, 50, 0);
    auto plane = picturePlane(colour);
    applyImageAttributes(plane.get(), Image_Attr{});
    // 0.299 * 200 + 0.587 * 100 + 0.114 * 50 = 124.2; a transparent pixel stays so.
    EXPECT_EQ(only(shown(*plane)), QColor(124, 124, 124, 0));
    // Compares the whole image, so neutral attributes may add nothing beyond the grey conversion.
    EXPECT_EQ(shown(*plane), greyCopy(colour));
    EXPECT_EQ(only(plane->sourceImage), QColor(200, 100, 50, 0)) << "the colour source stays";
}

TEST(ImageAttributes, EveryAdjustmentStartsFromTheColourSource)
{
    auto plane = picturePlane(onePixel(200, 100, 50));
    // The values are brightness, contrast and gamma in that order; 0, 0 and 1 are neutral. The
    // fraction matters: rounding 10.9 to 11 would end at grey 135 instead of 134.
    const Image_Attr brighter{10.9, 0.0, 1.0};
    applyImageAttributes(plane.get(), brighter);
    // Brightness truncated, before grey: (210, 110, 60) -> 134.2.
    EXPECT_EQ(only(shown(*plane)), QColor(134, 134, 134));
    applyImageAttributes(plane.get(), brighter);
    EXPECT_EQ(only(shown(*plane)), QColor(134, 134, 134)) << "not compounded";
    // The stored value keeps its fraction even though the filter works with 10.
    EXPECT_EQ(imageAttributesOf(plane.get()).brightness, 10.9);
    // Contrast and gamma act on the colour channels, then grey.
    applyImageAttributes(plane.get(), Image_Attr{0.0, -100.0, 1.0});
    EXPECT_EQ(only(shown(*plane)), QColor(127, 127, 127));
    // Gamma 2 on (200, 100, 50): (226, 160, 113) -> 174.4.
    applyImageAttributes(plane.get(), Image_Attr{0.0, 0.0, 2.0});
    // Gamma applied after grey would turn 124 into 178, and starting from the 127 shown before
    // would give 180, so 174 proves both the order and the source.
    EXPECT_EQ(only(shown(*plane)), QColor(174, 174, 174));
}

TEST(ImageAttributes, APlaneWithoutSourceTakesTheShownPictureOnce)
{
    auto plane = picturePlane(QImage());
    // The picture goes straight into the material, leaving sourceImage null until the first
    // adjustment.
    dynamic_cast<MeshBasicMaterial &>(*plane->material).setPicture(onePixel(90, 90, 90));
    applyImageAttributes(plane.get(), Image_Attr{10.0, 0.0, 1.0});
    EXPECT_EQ(only(shown(*plane)), QColor(100, 100, 100));
    applyImageAttributes(plane.get(), Image_Attr{20.0, 0.0, 1.0});
    // 90 + 20 = 110; working from the picture already shown would give 100 + 20 = 120.
    EXPECT_EQ(only(shown(*plane)), QColor(110, 110, 110)) << "the first picture stays the source";
}

TEST(ImageAttributes, NothingWithoutAPicture)
{
    applyImageAttributes(nullptr, Image_Attr{});
    Mesh bare(std::string(), nullptr, MeshKind::Transparent);
    // This mesh has neither a source image nor a picture to fall back on, so even a brightness of
    // 5 must leave no stored adjustment.
    applyImageAttributes(&bare, Image_Attr{5.0, 0.0, 1.0});
    EXPECT_TRUE(bare.imageAdjustments.empty());
}

TEST(ImageAttributes, ACopyOfAPicturePlaneShowsAndAdjustsLikeItsSource)
{
    auto plane = picturePlane(onePixel(200, 100, 50));
    // The texture itself is made at the first draw; the decoded source stands in.
    dynamic_cast<MeshBasicMaterial &>(*plane->material).texturePath = "picture.png";
    ImageEditState builder;
    builder.setImportedImage(plane.get());
    // Registering the plane is enough to show the neutral grey; no attributes have been applied by
    // the test yet.
    EXPECT_EQ(only(shown(*plane)), QColor(124, 124, 124));
    applyImageAttributes(plane.get(), Image_Attr{10.0, 0.0, 1.0});
    // clone hands back a raw pointer, and the unique_ptr takes over deleting it.
    std::unique_ptr<Mesh> copy(plane->clone());
    EXPECT_EQ(only(shown(*copy)), QColor(134, 134, 134));
    // The copy needs the colour source as well as the adjusted picture, or its later reset would
    // have nothing neutral to start from.
    EXPECT_EQ(only(copy->sourceImage), QColor(200, 100, 50));
    EXPECT_EQ(imageAttributesOf(copy.get()).brightness, 10.0);
    // Undoing the copy's adjustment goes back to the neutral grey, not to a
    // grey made from the adjusted one.
    applyImageAttributes(copy.get(), Image_Attr{});
    EXPECT_EQ(only(shown(*copy)), QColor(124, 124, 124));
    EXPECT_EQ(only(shown(*plane)), QColor(134, 134, 134)) << "the source is untouched";
}
