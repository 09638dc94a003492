#include <job/MdiCommand.h>

#include <gtest/gtest.h>

TEST(MdiCommand, OnlyOnePrintableAsciiLineReachesTheMachine)
{
    struct Case
    {
        QString text;
        job::MdiCheck check;
    } cases[] = {
        {QStringLiteral("G0 X10 Y5"), job::MdiCheck::Accepted},
        {QStringLiteral("  M3 S1000  "), job::MdiCheck::Accepted},
        {QString(), job::MdiCheck::Empty},
        {QStringLiteral("   "), job::MdiCheck::Empty},
        {QStringLiteral("G0 X1\nG0 X400"), job::MdiCheck::ControlCharacter},
        {QStringLiteral("G0 X1\r"), job::MdiCheck::ControlCharacter},
        {QStringLiteral("G0\tX1"), job::MdiCheck::ControlCharacter},
        {QStringLiteral("\x18"), job::MdiCheck::ControlCharacter},
        {QStringLiteral("G0 X1\x7f"), job::MdiCheck::ControlCharacter},
        {QString(QChar(0x85)), job::MdiCheck::ControlCharacter},
        {QStringLiteral("G0 X1") + QChar(0x2028) + QStringLiteral("M5"), job::MdiCheck::ControlCharacter},
        {QString::fromUtf8("G0 X\xef\xbc\x91"), job::MdiCheck::NotAscii},
        {QString(256, QLatin1Char('G')), job::MdiCheck::TooLong},
        {QString(255, QLatin1Char('G')), job::MdiCheck::Accepted},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        QString line = QStringLiteral("untouched");
        EXPECT_EQ(job::checkMdiLine(c.text, &line), c.check);
        if (c.check == job::MdiCheck::Accepted)
            EXPECT_EQ(line, c.text.trimmed());
        else
            EXPECT_EQ(line, QStringLiteral("untouched"));
    }
}

// A typed motion line is held to the travel like the panel's own moves: every point it would
// pass through, in machine coordinates, from where the machine stands.
TEST(MdiCommand, MotionLinesStayInsideTheTravel)
{
    job::MdiMachine machine;
    machine.positionKnown = true;
    // The work origin lies at machine (10, 5, 10): work = machine - offset.
    machine.machine = {100, 50, -5, 0};
    machine.work = {90, 45, -15, 0};
    machine.travel[0] = job::MdiMachine::Range{-10, 300};
    machine.travel[1] = job::MdiMachine::Range{-10, 200};
    machine.travel[2] = job::MdiMachine::Range{-80, 10};

    using M = job::MdiMotion;
    struct Case
    {
        const char *line;
        M motion;
        char axis;
    } cases[] = {
        {"G0 X50", M::Accepted, 0},
        {"G90 G0 X289", M::Accepted, 0},
        {"G90 G0 X295", M::OutsideTravel, 'X'},
        {"g90g0x295", M::OutsideTravel, 'X'},
        // Relative from 100: 295 is inside, although the absolute reading would not be.
        {"G91 G0 X195", M::Accepted, 0},
        {"G91 G1 Y151 F500", M::OutsideTravel, 'Y'},
        // Neither mode named: inside as absolute, outside as relative.
        {"G0 X250", M::OutsideTravelInOneMode, 'X'},
        {"G53 G0 X295", M::Accepted, 0},
        {"G53 G0 X305", M::OutsideTravel, 'X'},
        // A full circle of radius 80 round work (90, 125) reaches machine Y 210.
        {"G90 G2 X90 Y45 I0 J80", M::OutsideTravel, 'Y'},
        {"G90 G2 X90 Y45 I0 J50", M::Accepted, 0},
        // A drilling cycle's bottom and its R level are points of the line too.
        {"G90 G81 X10 Y10 Z-100 R-5 F100", M::OutsideTravel, 'Z'},
        {"G90 G81 X10 Y10 Z-60 R2 F100", M::OutsideTravel, 'Z'},
        {"G90 G81 X10 Y10 Z-60 R-5 F100", M::Accepted, 0},
        // Inches: 11 in is 279.4 mm, 12 in is 304.8 mm.
        {"G20 G90 G0 X11", M::Accepted, 0},
        {"G20 G90 G0 X12", M::OutsideTravel, 'X'},
        {"G90 G0 X10 (X900)", M::Accepted, 0},
        {"G90 G0 X10 ; X900", M::Accepted, 0},
        // No travel is known for A.
        {"G90 G0 A30", M::NoTravel, 'A'},
        {"M3 S1000", M::Accepted, 0},
        {"M8", M::Accepted, 0},
        {"suspend", M::Accepted, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        char axis = 0;
        EXPECT_EQ(job::checkMdiMotion(QString::fromLatin1(c.line), machine, &axis), c.motion);
        if (c.motion != M::Accepted) {
            EXPECT_EQ(axis, c.axis);
        }
    }

    machine.positionKnown = false;
    EXPECT_EQ(job::checkMdiMotion(QStringLiteral("G90 G0 X10"), machine), M::PositionUnknown);
    EXPECT_EQ(job::checkMdiMotion(QStringLiteral("M8"), machine), M::Accepted);
}
