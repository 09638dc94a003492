// Entry point shared by the test programs: a Qt application object named like
// the program, so QStandardPaths resolves the same per-user folders.

#include <QCoreApplication>

#include <gtest/gtest.h>

#ifdef FENRIK_TEST_GUI
#include <QApplication>
using TestApplication = QApplication;
#else
using TestApplication = QCoreApplication;
#endif

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    TestApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("FenrikStudio"));
    return RUN_ALL_TESTS();
}
