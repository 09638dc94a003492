/*
 * Runs a table of typed lines through checkMdiLine and compares both the verdict and the output
 * string with each row.
 */
#include <jobui/MdiCommand.h>

#include <gtest/gtest.h>

TEST(MdiCommand, OnlyOnePrintableAsciiLineReachesTheMachine)
{
    // U+0085 and U+2028 lie outside ASCII, yet they must be reported as ControlCharacter and not
    // as NotAscii. The length limit sits between the last two rows: 255 characters pass, 256 do
    // not.
    struct Case
    {
        QString text;
        jobui::MdiCheck check;
    } cases[] = {
        {QStringLiteral("G0 X10 Y5"), jobui::MdiCheck::Accepted},
        {QStringLiteral("  M3 S1000  "), jobui::MdiCheck::Accepted},
        {QString(), jobui::MdiCheck::Empty},
        {QStringLiteral("   "), jobui::MdiCheck::Empty},
        {QStringLiteral("G0 X1\nG0 X400"), jobui::MdiCheck::ControlCharacter},
        {QStringLiteral("G0 X1\r"), jobui::MdiCheck::ControlCharacter},
        {QStringLiteral("G0\tX1"), jobui::MdiCheck::ControlCharacter},
        {QStringLiteral("\x18"), jobui::MdiCheck::ControlCharacter},
        {QStringLiteral("G0 X1\x7f"), jobui::MdiCheck::ControlCharacter},
        {QString(QChar(0x85)), jobui::MdiCheck::ControlCharacter},
        {QStringLiteral("G0 X1") + QChar(0x2028) + QStringLiteral("M5"),
         jobui::MdiCheck::ControlCharacter},
        {QString::fromUtf8("G0 X\xef\xbc\x91"), jobui::MdiCheck::NotAscii},
        {QString(256, QLatin1Char('G')), jobui::MdiCheck::TooLong},
        {QString(255, QLatin1Char('G')), jobui::MdiCheck::Accepted},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // The marker text shows whether the output was written: "  M3 S1000  " must arrive as "M3
        // S1000", while a refused line must leave the caller's string alone.
        QString line = QStringLiteral("untouched");
        EXPECT_EQ(jobui::checkMdiLine(c.text, &line), c.check);
        if (c.check == jobui::MdiCheck::Accepted)
            EXPECT_EQ(line, c.text.trimmed());
        else
            EXPECT_EQ(line, QStringLiteral("untouched"));
    }
}
