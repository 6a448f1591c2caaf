// The program itself, started as a user starts it: one that is closed in the first
// milliseconds of its start (its window closed while the database still opens or is
// upgraded) ends cleanly, without the database's own thread running on into the
// program's end.
#include "test_environment.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

TEST(ProgramStart, AProgramClosedDuringItsStartEndsCleanly)
{
    // Several at once, closed at different moments of the start: the moments at which
    // the open is still under way differ from one machine and load to the next.
    std::vector<std::unique_ptr<QProcess>> starts;
    for (int i = 0; i < 16; ++i) {
        const QDir home(TestEnvironment::freshFolder());
        const QString runtime = home.filePath(QStringLiteral("run"));
        ASSERT_TRUE(home.mkpath(runtime));
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The outside addresses point at a closed port of this machine (inherited).
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("TARVIK_QUIT_AFTER_MS"), QString::number(i));
        auto start = std::make_unique<QProcess>();
        start->setProcessEnvironment(environment);
        start->start(QStringLiteral(TARVIK_PROGRAM), {});
        starts.push_back(std::move(start));
    }
    for (const auto& start : starts) {
        ASSERT_TRUE(start->waitForFinished(60000));
        EXPECT_EQ(start->exitStatus(), QProcess::NormalExit) << start->readAllStandardError().toStdString();
        EXPECT_EQ(start->exitCode(), 0) << start->readAllStandardError().toStdString();
    }
}
