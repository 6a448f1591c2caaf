// The desktop's share: the files go to a new message of the mail client, with the
// export's subject and text, each value one argument of its own.
#include "ui/services/qt_share_sheet.h"

#include "await_task.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Puts an executable "xdg-email" first on PATH for the scope; the old PATH comes back.
struct MailClientOnPath {
    QTemporaryDir folder;
    QByteArray oldPath = qgetenv("PATH");
    MailClientOnPath()
    {
        QFile client(folder.filePath(QStringLiteral("xdg-email")));
        EXPECT_TRUE(client.open(QIODevice::WriteOnly));
        client.write("#!/bin/sh\nexit 0\n");
        client.close();
        client.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", QFile::encodeName(folder.path()) + ':' + oldPath);
    }
    ~MailClientOnPath() { qputenv("PATH", oldPath); }
};

} // namespace

TEST(QtShareSheetTest, TheMailClientGetsTheFilesTheSubjectAndTheText)
{
    MailClientOnPath onPath;
    QTemporaryDir files;
    const QString estimate = files.filePath(QStringLiteral("Смета; rm -rf ~.pdf"));
    QFile(estimate).open(QIODevice::WriteOnly);
    QString program;
    QStringList arguments;
    QtShareSheet sheet([&](const QString& started, const QStringList& given) {
        program = started;
        arguments = given;
        return true;
    });
    TestAwait::await(sheet.shareFiles(
        {estimate}, QStringLiteral("Смета \"Кухня\""), QStringLiteral("Добрый день! $(whoami)"), QRect()));
    EXPECT_EQ(program, onPath.folder.filePath(QStringLiteral("xdg-email")));
    EXPECT_EQ(arguments,
        (QStringList {QStringLiteral("--utf8"), QStringLiteral("--subject"), QStringLiteral("Смета \"Кухня\""),
            QStringLiteral("--body"), QStringLiteral("Добрый день! $(whoami)"), QStringLiteral("--attach"), estimate}));

    // A file that is gone is refused before anything starts.
    program.clear();
    EXPECT_THROW(TestAwait::await(sheet.shareFiles({files.filePath(QStringLiteral("gone.pdf"))}, {}, {}, QRect())),
        std::runtime_error);
    EXPECT_TRUE(program.isEmpty());
}
