// Shared main of every test executable: a QApplication on the offscreen platform,
// private documents and settings folders, then GoogleTest.
#include "test_environment.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv(
        "QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    TestEnvironment::prepareProcess();
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("TarvikTests"));
    QCoreApplication::setApplicationName(QStringLiteral("tarvik-tests"));
    TestEnvironment::prepareFolders();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
