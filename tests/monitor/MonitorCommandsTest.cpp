/*
 * Checks the builders of the monitor's machine commands: numbers keep three decimals and a point
 * under a comma locale, NaN and infinity give no line, and quick moves exist for 1 to 4 only. A
 * builder answers with an empty optional when it has no valid line. The text checks use value_or,
 * so a missing line fails the comparison instead of being dereferenced.
 */
#include <monitor/MonitorCommands.h>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

namespace {

// Switches the C library's number format for one test and puts it back.
class NumericLocale
{
public:
    // A null name only asks for the present locale. The answer is copied, as a later setlocale may
    // overwrite it.
    explicit NumericLocale(const char *name)
        : saved(std::setlocale(LC_NUMERIC, nullptr))
        , active(std::setlocale(LC_NUMERIC, name) != nullptr)
    {
    }
    ~NumericLocale() { std::setlocale(LC_NUMERIC, saved.c_str()); }
    bool isActive() const { return active; }

private:
    // Must stay before active: members are initialised in this order, and the old name has to be
    // read before the switch.
    std::string saved;
    bool active;
};

// A comma-decimal user locale never reaches the machine's lines.
TEST(MonitorCommands, LinesKeepTheDecimalPointUnderACommaLocale)
{
    const NumericLocale german("de_DE.UTF-8");
    if (!german.isActive())
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    EXPECT_EQ(monitor::pathOriginCommand(12.5, -3).value_or(QString()),
              QStringLiteral("G21 G90 M496.5 X12.500 Y-3.000"));
    EXPECT_EQ(monitor::workOriginCommand(-120.25, 7).value_or(QString()),
              QStringLiteral("G21 G10L2P0X-120.250Y7.000"));
}

TEST(MonitorCommands, NoLineForANumberThatIsNone)
{
    const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity()};
    for (const double v : bad) {
        EXPECT_FALSE(monitor::pathOriginCommand(v, 0));
        EXPECT_FALSE(monitor::pathOriginCommand(0, v));
        EXPECT_FALSE(monitor::workOriginCommand(v, 0));
        EXPECT_FALSE(monitor::workOriginCommand(0, v));
    }
}

TEST(MonitorCommands, QuickMovesOnlyForTheFourPlaces)
{
    const struct
    {
        int index;
        const char *line;
    } cases[] = {{0, nullptr}, {1, "M496.1"}, {2, "M496.2"}, {3, "M496.3"}, {4, "M496.4"}, {5, nullptr}, {-1, nullptr}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.index);
        const auto line = monitor::quickMoveCommand(c.index);
        if (c.line)
            EXPECT_EQ(line.value_or(QString()), QLatin1String(c.line));
        else
            EXPECT_FALSE(line);
    }
}

} // namespace
