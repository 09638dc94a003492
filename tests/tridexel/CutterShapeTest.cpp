/*
 * Checks the cutter shapes of the tri-dexel simulation by numbers worked out by hand. Shapes come
 * from the make functions, and some tests then change single fields to reach cases those functions
 * do not build. The radius at a height above the tip is compared with plain geometry, validation
 * by the exact text of its exception, and the revolved mesh by its vertex and index counts.
 */
#include <tridexel/CutterShape.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace {

using namespace tridexel;

// The ball of radius 3 at height 1.5 gives sqrt(9 - 1.5 * 1.5) = 3 * sqrt(0.75). The tapered
// cutter starts at radius 1 and gains 1 per mm at 45 degrees until it stays at 3. The top end
// still belongs to the tool: 20 gives 3, 20.0001 gives 0.
TEST(CutterShape, RadiusAlongTheProfile)
{
    const CutterShape ball = makeBallCutter(6, 20, 1);
    const CutterShape flat = makeFlatCutter(6, 20);
    const CutterShape vbit = makeTaperedFlatCutter(2, 6, 10, 45);
    const struct
    {
        CutterShape shape;
        double h, radius;
    } cases[] = {
        {ball, 0, 0},       {ball, 1.5, 3 * std::sqrt(0.75)},
        {ball, 3, 3},       {ball, 20, 3},
        {ball, 20.0001, 0}, {flat, 0, 3},
        {flat, -0.001, 0},  {vbit, 0, 1},
        {vbit, 1, 2},       {vbit, 2, 3},
        {vbit, 7, 3},
    };
    for (const auto &c : cases)
        EXPECT_NEAR(cutterRadiusAt(c.shape, c.h), c.radius, 1e-12) << "at " << c.h;
}

// With a tip radius of 1 and a half-angle of 30 degrees, ball and cone touch at height 1 - sin 30
// = 0.5, where the radius is cos 30, about 0.866.
TEST(CutterShape, TaperedBallIsContinuousAtItsTangent)
{
    const CutterShape s = makeTaperedBallCutter(2, 6, 20, 30);
    EXPECT_NEAR(ballTaperTangentHeight(s), 0.5, 1e-12);
    EXPECT_NEAR(ballTaperTangentRadius(s), std::cos(30 * M_PI / 180), 1e-12);
    EXPECT_NEAR(cutterRadiusAt(s, 0.5 - 1e-9), cutterRadiusAt(s, 0.5), 1e-6);
}

TEST(CutterShape, EnvelopeVariantIsACylinder)
{
    CutterShape s = makeBallCutter(4, 10, 0);
    for (double h : {0.0, 1.0, 10.0})
        EXPECT_EQ(cutterRadiusAt(s, h), 2.0);
}

// An empty string means the shape was accepted. Exceptions of other types are not caught and fail
// the test.
std::string validationMessage(const CutterShape &s)
{
    try {
        validateToolShape(s);
    } catch (const std::invalid_argument &e) {
        return e.what();
    }
    return {};
}

TEST(CutterShape, ValidationMessages)
{
    const std::string sizes =
        "Tool diameter, cutting length, and overall length must be finite positive numbers.";
    const std::string taper = "Taper half-angle must be between 0 and 90 degrees.";
    CutterShape equator = makeTaperedBallCutter(2, 6, 20, 0);
    equator.variant = 2;
    // This shape breaks two rules, as its cutting length of 12 also exceeds the overall 10. The
    // message expected is the tip's, which fixes the order of the checks.
    CutterShape tipAbove = makeFlatCutter(5, 10);
    tipAbove.tipDiameter = 6;
    tipAbove.cuttingLength = 12;
    CutterShape longCut = makeFlatCutter(5, 10);
    longCut.cuttingLength = 11;
    CutterShape smallAngle = makeFlatCutter(5, 10);
    // An angle of 1e-13 counts as no taper, while 1e-11 below is refused.
    smallAngle.taperHalfAngle = 1e-13;
    CutterShape angle = makeFlatCutter(5, 10);
    angle.taperHalfAngle = 1e-11;
    const struct
    {
        CutterShape shape;
        std::string message;
    } cases[] = {
        {makeFlatCutter(6, 20), ""},
        {makeFlatCutter(6, std::numeric_limits<double>::quiet_NaN()), sizes},
        {makeFlatCutter(0, 20), sizes},
        {tipAbove, "Tool tip diameter cannot be greater than shank diameter."},
        {longCut, "Tool cutting length cannot be greater than overall length."},
        {makeTaperedBallCutter(2, 6, 20, 0), taper},
        {equator, ""},
        {makeTaperedFlatCutter(2, 6, 20, 90), taper},
        {smallAngle, ""},
        {angle, "Non-tapered tools cannot specify a taper angle."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(validationMessage(c.shape), c.message);
}

// The sides take 48 * 4 = 192 vertices and 96 triangles, the cap 49 and 48. The cap's vertices
// come last, so the normals are checked from index 192 on.
TEST(CutterShape, RevolvedConeHasSidesAndTopCapOnly)
{
    const TriDexelMesh cone = buildRevolvedProfileMesh({{0, 0}, {10, 5}});
    EXPECT_EQ(cone.vertices.size(), 48u * 4 + 49);
    EXPECT_EQ(cone.indices.size(), (96u + 48) * 3);
    for (std::size_t i = 48 * 4; i < cone.vertices.size(); ++i)
        EXPECT_EQ(cone.vertices[i].nz, 1.0f);
    EXPECT_TRUE(buildRevolvedProfileMesh({{0, 1}}).vertices.empty());
}

} // namespace
