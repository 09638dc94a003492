/*
 * Runs a table of typed lines through checkMdiLine and compares both its verdict and the string it
 * hands back, which must be the trimmed text on acceptance and must stay as it was on rejection.
 */
#include <job/MdiCommand.h>

#include <gtest/gtest.h>

TEST(MdiCommand, OnlyOnePrintableAsciiLineReachesTheMachine)
{
    // The length limit is inclusive: 255 characters pass and 256 give TooLong.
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
        // No accepted row trims to this text, so the test notices a checker that writes its output
        // before rejecting, or that accepts without writing.
        QString line = QStringLiteral("untouched");
        EXPECT_EQ(job::checkMdiLine(c.text, &line), c.check);
        if (c.check == job::MdiCheck::Accepted)
            EXPECT_EQ(line, c.text.trimmed());
        else
            EXPECT_EQ(line, QStringLiteral("untouched"));
    }
}
