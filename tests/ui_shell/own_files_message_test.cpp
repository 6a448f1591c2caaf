// The start-up's notices about the files an earlier version kept in the documents
// folder: the database that could not be moved, and the files left behind. Rendered
// to PNG files for a look by eye when TARVIK_SHOT_DIR names a folder.
#include "l10n/app_localizations.h"
#include "l10n/app_localizations_delegate.h"
#include "test_shots.h"
#include "ui/widgets/message_box.h"

#include <QApplication>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <memory>

TEST(OwnFilesMessages, RenderTheMoveNotices)
{
    TARVIK_SHOTS_OR_SKIP();
    const QString& folder = TestShots::folder();
    TestShots::forEachLook([&](const TestShots::Look& look) {
        const auto l10n = loadAppLocalizations(look.languageCode());
        const QString from = QStringLiteral("/home/ivan/Documents");
        const QString to = QStringLiteral("/home/ivan/.local/share/Tarvik/Tarvik");
        {
            std::unique_ptr<QMessageBox> box(MessageBox::informationDialog(
                nullptr, l10n->database_open_failed_title(), l10n->own_files_move_failed(from, to), l10n->ok()));
            box->show();
            QApplication::processEvents();
            EXPECT_TRUE(box->grab().save(folder + QStringLiteral("/own_files_move_failed") + look.suffix()));
        }
        {
            std::unique_ptr<QMessageBox> box(MessageBox::informationDialog(nullptr, l10n->own_files_left_title(),
                l10n->own_files_left(from, to,
                    QStringLiteral("0b6c3d4e-5f60-4a1b-9c2d-3e4f5a6b7c8d.jpg, company_logo_1700000000000.jpg")),
                l10n->ok()));
            box->show();
            QApplication::processEvents();
            EXPECT_TRUE(box->grab().save(folder + QStringLiteral("/own_files_left") + look.suffix()));
        }
    });
}
