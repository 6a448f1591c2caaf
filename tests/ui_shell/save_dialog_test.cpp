// The toolkit's save dialog hands back the chosen path or none, and always resumes
// its caller, however the dialog is closed.
#include "ui/services/qt_save_dialog.h"

#include "await_task.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Answers the next file dialog that opens, as a user would.
void answerNextDialog(std::function<void(QFileDialog*)> answer)
{
    QTimer::singleShot(0, [answer = std::move(answer)] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible()) {
                answer(dialog);
                return;
            }
        }
        ADD_FAILURE() << "no file dialog was open";
    });
}

TEST(QtSaveDialogTest, GivesTheChosenPathOrNoneAndAlwaysResumes)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QWidget window;
    QtSaveDialog saveDialog(&window);
    const QString target = QDir(folder.path()).filePath(QStringLiteral("estimate.pdf"));

    QStringList filters;
    answerNextDialog([&](QFileDialog* dialog) {
        filters = dialog->nameFilters();
        dialog->setOption(QFileDialog::DontConfirmOverwrite);
        dialog->selectFile(target);
        static_cast<QDialog*>(dialog)->accept(); // as the Save button does
    });
    const auto chosen
        = TestAwait::await(saveDialog.chooseSavePath(QStringLiteral("Save"), QStringLiteral("estimate.pdf")), 5000);
    ASSERT_TRUE(chosen);
    // The document's own type is what the dialog offers first.
    ASSERT_FALSE(filters.isEmpty());
    EXPECT_EQ(filters.first(), QStringLiteral("PDF (*.pdf)"));
    EXPECT_EQ(QFileInfo(*chosen).absoluteFilePath(), QFileInfo(target).absoluteFilePath());
    EXPECT_FALSE(QFileInfo::exists(target)); // only a path: the writer creates the file

    answerNextDialog([](QFileDialog* dialog) { dialog->reject(); });
    EXPECT_FALSE(TestAwait::await(saveDialog.chooseSavePath(QStringLiteral("Save"), QStringLiteral("act.pdf")), 5000));
}

// The dialog opens in the user's documents folder, or in the home folder when there is
// none (the program no longer makes it), never in the folder the program was started
// from, where pressing Enter would save into the program's own tree.
TEST(QtSaveDialogTest, OpensInTheDocumentsFolderElseTheHomeFolder)
{
    // The process's home and working folder come back however the test ends.
    struct Restore {
        QByteArray home = qgetenv("HOME");
        QString folder = QDir::currentPath();
        ~Restore()
        {
            qputenv("HOME", home);
            QDir::setCurrent(folder);
        }
    } restore;
    QTemporaryDir started;
    ASSERT_TRUE(started.isValid());
    ASSERT_TRUE(QDir::setCurrent(started.path()));
    struct Case {
        const char* name;
        bool documentsExist;
    };
    for (const Case& c : {Case {"with a documents folder", true}, Case {"without one", false}}) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        qputenv("HOME", home.path().toUtf8());
        const QString documents = QDir(home.path()).filePath(QStringLiteral("Documents"));
        if (c.documentsExist) {
            ASSERT_TRUE(QDir().mkpath(documents));
        }
        const QString expected = QFileInfo(c.documentsExist ? documents : home.path()).canonicalFilePath();
        EXPECT_EQ(QFileInfo(SaveDialog::startFolder()).canonicalFilePath(), expected);

        QWidget window;
        QtSaveDialog saveDialog(&window);
        QString opened;
        answerNextDialog([&](QFileDialog* dialog) {
            opened = dialog->directory().absolutePath();
            dialog->reject();
        });
        EXPECT_FALSE(
            TestAwait::await(saveDialog.chooseSavePath(QStringLiteral("Save"), QStringLiteral("estimate.pdf")), 5000));
        EXPECT_EQ(QFileInfo(opened).canonicalFilePath(), expected);
        EXPECT_FALSE(QFileInfo::exists(documents) && !c.documentsExist) << "the dialog makes no folder";
    }
}

} // namespace
