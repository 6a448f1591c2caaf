// Renders the shell's pages to PNG files for a look by eye, in the light and the
// dark palette and in Russian and English. Runs only when TARVIK_SHOT_DIR names a
// folder; otherwise it is skipped.
#include "constants/constants.h"
#include "test_shots.h"
#include "ui/main_window.h"
#include "ui/router/navigator.h"
#include "ui/themes/theme.h"
#include "ui/widgets/page.h"

#include <QApplication>
#include <QDir>
#include <QPalette>

#include <gtest/gtest.h>

TEST(ShellScreenshots, RenderPages)
{
    TARVIK_SHOTS_OR_SKIP();
    const QString& folder = TestShots::folder();
    TestShots::forEachLook([&](const TestShots::Look& look) {
        const bool dark = look.dark;
        const char* language = look.language;
        setLanguageShortening(QString::fromLatin1(language));
        MainWindow window;
        window.resize(420, 640);
        window.start(QStringLiteral("projects"));
        window.navigator()->pushNamed(QStringLiteral("projects/edit"), QVariantMap {{"id", 5}, {"copy", 1}});
        window.show();
        announceLanguageChange();
        QApplication::processEvents();
        const QString suffix = QStringLiteral("%1_%2.png").arg(dark ? "dark" : "light", language);
        EXPECT_TRUE(window.grab().save(folder + QStringLiteral("/placeholder_") + suffix));
        window.navigator()->pushNamed(QStringLiteral("projects/detail"), QStringLiteral("seven"));
        QApplication::processEvents();
        EXPECT_TRUE(window.grab().save(folder + QStringLiteral("/error_") + suffix));
    });
    resetProcessSettings();
}
