// The registration pins' layout rule on the stock: first use, inset limits and their
// messages, unusable stocks and diameters, single-sided boards, and a drag of the left pin
// clamped to what fits, with the right pin its mirror image about the stock's centreline.

#include <pcb/PcbRegistrationPinLayout.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Checks where the pins land by building a stock frame, applying the layout to a pin record and
// reading back positions, insets and error text. One frame, 100 by 80 by 1.6 mm, serves most
// tests; the expected coordinates put its centre at the origin, so X runs from -50 to 50 and Y
// from -40 to 40. Insets count inward from the left and front edges. The layout turns insets into
// positions, a drag turns a position back into insets, and a diameter change moves the insets
// without a layout having to come first.
const RegistrationPinStockFrame kStock = registrationPinStockFrame(1, 100, 80, 1.6);

TEST(PcbRegistrationPinLayout, ATwoSidedBoardsFirstLayoutLiesFiveMillimetresIn)
{
    ASSERT_TRUE(kStock.valid);
    // Half the 1.6 mm thickness is 0.8, so the expected top lies 0.02 mm above the stock's upper
    // face.
    EXPECT_NEAR(kStock.topZ, 0.82, 1e-12);
    EXPECT_EQ(kStock.message.toStdString(),
              "Using rectangular stock: 100.00 x 80.00 mm. Offsets are measured inward from the "
              "stock edges.");
    PcbRegistrationPins pins;
    // The record is as constructed, neither enabled nor given insets, so all that is checked below
    // comes from this first call. An inset of 5 puts the left pin at -50 + 5 = -45 and both pins
    // at -40 + 5 = -35.
    applyRegistrationPinLayout(pins, true, kStock);
    EXPECT_TRUE(pins.enabled);
    EXPECT_EQ(pins.layoutMode, QStringLiteral("HorizontalStockMirror"));
    EXPECT_EQ(pins.layoutRuleVersion, QStringLiteral("horizontal_stock_y_axis_mirror_v1"));
    EXPECT_EQ(pins.executionSide, PcbSide::Top);
    EXPECT_TRUE(pins.layoutError.isEmpty());
    ASSERT_EQ(pins.positions.size(), 2);
    EXPECT_EQ(pins.positions[0].pointId, QStringLiteral("registration-pin-left"));
    EXPECT_DOUBLE_EQ(pins.positions[0].x, -45);
    EXPECT_DOUBLE_EQ(pins.positions[0].y, -35);
    EXPECT_EQ(pins.positions[1].pointId, QStringLiteral("registration-pin-right"));
    EXPECT_DOUBLE_EQ(pins.positions[1].x, 45);
    EXPECT_DOUBLE_EQ(pins.positions[1].y, -35);

    // Laid out again, the user's insets stay.
    pins.datumX = 12;
    applyRegistrationPinLayout(pins, true, kStock);
    ASSERT_EQ(pins.positions.size(), 2);
    EXPECT_DOUBLE_EQ(pins.positions[0].x, -38);
    EXPECT_DOUBLE_EQ(pins.positions[1].x, 38);
}

TEST(PcbRegistrationPinLayout, InsetsOutsideTheStockLeaveNoPinsAndSayWhy)
{
    struct Case
    {
        const char *what;
        double diameter, x, y;
        const char *message; // empty: laid out
    };
    // The limits run from the pin's radius to 50 minus the radius in X and 80 minus the radius in
    // Y, both ends included. For 120 mm the radius is 60 and the X maximum would be -10; it is
    // raised to the minimum, which is why the message reads 60.00 twice. Y = 5 is out of range
    // there too, but X is reported first.
    const Case cases[] = {
        {"the smallest X inset", 2, 1, 5, ""},
        {"the largest X inset", 2, 49, 5, ""},
        {"the largest Y inset", 2, 5, 79, ""},
        {"X inside the pin's radius", 2, 0.5, 5,
         "X offset must be between 1.00 and 49.00 mm for the current stock."},
        {"Y past the back edge", 2, 5, 79.5,
         "Y offset must be between 1.00 and 79.00 mm for the current stock."},
        {"X not finite", 2, std::nan(""), 5,
         "X offset must be between 1.00 and 49.00 mm for the current stock."},
        {"a pin wider than half the stock", 120, 5, 5,
         "X offset must be between 60.00 and 60.00 mm for the current stock."},
        {"a diameter of 0 becomes 2", 0, 0.5, 5,
         "X offset must be between 1.00 and 49.00 mm for the current stock."},
        {"a negative diameter becomes 2", -3, 1, 5, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PcbRegistrationPins pins;
        // With the rule version and the enabled switch set, the record looks like one laid out
        // before, so the call works on the case's own insets and not on the first-use ones.
        pins.layoutRuleVersion = QStringLiteral("horizontal_stock_y_axis_mirror_v1");
        pins.enabled = true;
        pins.diameterMm = c.diameter;
        pins.datumX = c.x;
        pins.datumY = c.y;
        applyRegistrationPinLayout(pins, true, kStock);
        EXPECT_EQ(pins.layoutError.toStdString(), c.message);
        // Reads the first character of the message: a case with no message expects both pins, a
        // failing case none. A single pin is never an accepted result.
        EXPECT_EQ(pins.positions.size(), *c.message ? 0 : 2);
        EXPECT_GT(pins.diameterMm, 0.0);
    }
}

TEST(PcbRegistrationPinLayout, UnusableStocksSingleSidedBoardsAndDisabledPinsHaveNone)
{
    PcbRegistrationPins pins;
    applyRegistrationPinLayout(pins, true, registrationPinStockFrame(0, 100, 80, 1.6));
    EXPECT_EQ(pins.layoutError, QStringLiteral("Registration pins require rectangular stock."));
    EXPECT_EQ(pins.executionSide, PcbSide::Unassigned);
    EXPECT_TRUE(pins.positions.isEmpty());
    // One bad dimension is enough to make the frame invalid. The top height is then not a number
    // even though the thickness passed in is good, so it cannot be mistaken for a real height.
    for (double bad : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        const RegistrationPinStockFrame frame = registrationPinStockFrame(1, 100, bad, 1.6);
        EXPECT_FALSE(frame.valid);
        EXPECT_TRUE(std::isnan(frame.topZ));
        EXPECT_EQ(frame.message, QStringLiteral("The stock dimensions are invalid. Registration "
                                                "pins are unavailable."));
    }

    // The same record that failed above is laid out once the stock is usable, so an earlier error
    // does not stick.
    applyRegistrationPinLayout(pins, true, kStock);
    ASSERT_EQ(pins.positions.size(), 2);
    // Switching off a record that has been laid out is not taken for a first use: it stays without
    // pins, and that is no error.
    pins.enabled = false;
    applyRegistrationPinLayout(pins, true, kStock);
    EXPECT_TRUE(pins.layoutError.isEmpty());
    EXPECT_TRUE(pins.positions.isEmpty());

    // A single-sided board clears the mode, both version strings and the side, not just the
    // positions.
    applyRegistrationPinLayout(pins, false, kStock);
    EXPECT_FALSE(pins.enabled);
    EXPECT_EQ(pins.layoutMode, QStringLiteral("Unspecified"));
    EXPECT_TRUE(pins.layoutRuleVersion.isEmpty());
    EXPECT_TRUE(pins.xySemanticsVersion.isEmpty());
    EXPECT_EQ(pins.executionSide, PcbSide::Unassigned);

    // Pins the user turned into geometry are not laid out again.
    PcbRegistrationPins editable;
    editable.layoutMode = QStringLiteral("EditableGeometry");
    // One default position is enough to tell: a layout would have replaced it with two.
    editable.positions = {PcbRegistrationPinPosition{}};
    applyRegistrationPinLayout(editable, true, kStock);
    EXPECT_EQ(editable.positions.size(), 1);
}

TEST(PcbRegistrationPinLayout, ADragCommitsInsetsThatFit)
{
    PcbRegistrationPins pins;
    applyRegistrationPinLayout(pins, true, kStock);
    struct Case
    {
        const char *what;
        double x, y;
        double insetX, insetY;
    };
    // The inset is the dragged X plus 50 and the dragged Y plus 40, then clamped to 1..49 and
    // 1..79. A drag to (10, -20) gives 60 and 20, stored as 49 and 20; one to (-80, -60) gives -30
    // and -20, both stored as 1.
    const Case cases[] = {
        {"inside", -30, -20, 20, 20},
        {"past the centre", 10, -20, 49, 20},
        {"outside the stock", -80, -60, 1, 1},
        {"past the back edge", -30, 100, 20, 79},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case keeps the insets of one drag out of the next.
        PcbRegistrationPins dragged = pins;
        ASSERT_TRUE(registrationPinsFromDrag(dragged, kStock, c.x, c.y));
        EXPECT_DOUBLE_EQ(dragged.datumX, c.insetX);
        EXPECT_DOUBLE_EQ(dragged.datumY, c.insetY);
        ASSERT_EQ(dragged.positions.size(), 2);
        // The centreline is X = 0, so mirrored pins sum to zero.
        EXPECT_DOUBLE_EQ(dragged.positions[0].x + dragged.positions[1].x, 0.0)
            << "mirrored about the centreline";
        EXPECT_DOUBLE_EQ(dragged.positions[0].y, dragged.positions[1].y);
    }
    // A drag that cannot be laid out changes nothing.
    PcbRegistrationPins unchanged = pins;
    EXPECT_FALSE(registrationPinsFromDrag(unchanged, kStock, std::nan(""), 0));
    EXPECT_FALSE(registrationPinsFromDrag(unchanged, registrationPinStockFrame(0, 1, 1, 1), 0, 0));
    unchanged.enabled = false;
    EXPECT_FALSE(registrationPinsFromDrag(unchanged, kStock, -30, -20));
    EXPECT_DOUBLE_EQ(unchanged.datumX, 5);
}

} // namespace

namespace {

// A new diameter brings the insets within what the larger pin allows; one too large for the
// stock leaves them, and the layout tells the user.
TEST(PcbRegistrationPinLayout, ANewDiameterClampsTheInsetsItFits)
{
    const struct
    {
        double diameter, x, y;
        double wantX, wantY;
    } cases[] = {
        {2, 5, 5, 5, 5},       // fits as it is
        {20, 5, 5, 10, 10},    // insets raised to the new radius
        {4, 60, 90, 48, 78},   // lowered to the new maximum (50 - 2, 80 - 2)
        {120, 5, 5, 5, 5},     // the pin cannot fit: insets kept
        {std::nan(""), 7, 7, 7, 7},
    };
    for (const auto &c : cases) {
        PcbRegistrationPins pins;
        pins.datumX = c.x;
        pins.datumY = c.y;
        // Called on a record that has never been laid out. For 20 mm the limits become 10..40 and
        // 10..70, so insets of 5 rise to 10.
        setRegistrationPinDiameter(pins, kStock, c.diameter);
        EXPECT_DOUBLE_EQ(pins.datumX, c.wantX) << c.diameter;
        EXPECT_DOUBLE_EQ(pins.datumY, c.wantY) << c.diameter;
    }
    PcbRegistrationPins big;
    big.layoutRuleVersion = QStringLiteral("horizontal_stock_y_axis_mirror_v1");
    big.enabled = true;
    big.datumX = big.datumY = 5;
    // Keeps the insets at 5 although they are below the radius of 60; the layout call that follows
    // is what produces the error.
    setRegistrationPinDiameter(big, kStock, 120);
    applyRegistrationPinLayout(big, true, kStock);
    EXPECT_TRUE(big.positions.isEmpty());
    EXPECT_EQ(big.layoutError.toStdString(),
              "X offset must be between 60.00 and 60.00 mm for the current stock.");
    // An invalid stock only takes the diameter.
    PcbRegistrationPins none;
    // Lies below the 1.5 mm radius of the new pin, so it would be raised if the frame offered
    // limits to clamp to.
    none.datumX = 0.2;
    setRegistrationPinDiameter(none, registrationPinStockFrame(0, 100, 80, 1.6), 3);
    EXPECT_DOUBLE_EQ(none.diameterMm, 3);
    EXPECT_DOUBLE_EQ(none.datumX, 0.2);
}

} // namespace
