// Runs under a system locale whose digits are not ASCII (see CMakeLists.txt).
#include <recognition/internal/RecognitionDiagnostics.h>

#include <gtest/gtest.h>

#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

TEST(RecognitionRunId, IsAsciiUnderALocaleWithItsOwnDigitsAndNamesAnExportFolder)
{
    // Under ASCII digits the pattern check below would pass whatever the code did, so the test is
    // skipped instead of counting as a success.
    if (QLocale::system().zeroDigit() == QLatin1Char('0'))
        GTEST_SKIP() << "the system locale writes ASCII digits here";
    const RecognitionDiagnostics diagnostics;
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]{8}_[0-9]{6}_[0-9]{3}_[0-9a-f]{8}$"))
                    .match(diagnostics.runId)
                    .hasMatch())
        << diagnostics.runId.toStdString();
    QTemporaryDir chosen;
    ASSERT_TRUE(chosen.isValid());
    QString folder, error;
    // The id that just passed the pattern is the one handed to the export, so both checks speak of
    // the same string. The target directory vanishes with the test.
    EXPECT_TRUE(exportRecognitionDiagnostics(diagnostics.runId, {{QStringLiteral("adapter_error.json"), "{}"}},
                                             chosen.path(), &folder, &error))
        << error.toStdString();
}

} // namespace
