#pragma once

#include "estimate_fakes.h"
#include "seam_fakes.h"
#include "test_shots.h"

#include "constants/constants.h"
#include "core/helpers/pdf/pdf_flow.h"
#include "core/services/interface_language.h"
#include "ui/router/router.h"

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

// The estimate window with one document holder (acts, invoices or reworks) over the
// test's database; its export goes through the fake save dialog and share sheet into
// a temporary folder. The window of a document kind makes its holder with hold().
template <typename Holder>
struct DocumentWindow : EstimateWindow {
    std::shared_ptr<FakeSaveDialog> dialog = std::make_shared<FakeSaveDialog>();
    std::shared_ptr<FakeShareSheet> share = std::make_shared<FakeShareSheet>();
    std::shared_ptr<Holder> holder;
    QTemporaryDir folder;

    DocumentWindow() { Pdf::Fonts::setFolder(QStringLiteral(TARVIK_FONTS_DIR)); }
    ~DocumentWindow() override { EXPECT_TRUE(TestAwait::idle(holder)); }

    void hold(typename Holder::ExportServices services)
    {
        holder = makeStateHolder<Holder>(*provider, std::move(services));
        auto made = holder;
        container->locator().registerFactory<Holder>([made](ServiceLocator&) { return made; });
    }

    // Shots: the window in the look's theme and language, `height` tall, on the
    // projects page.
    void showIn(const TestShots::Look& look, int height)
    {
        window->resize(480, height);
        theme->saveSettings(NightThemeEntity {look.dark, false, 0, 23});
        scope->language().setLanguage(look.languageCode());
        window->show();
        window->start(QStringLiteral("projects"));
    }
    // Shots: the window once the holder is idle and the pages have painted.
    void shoot(const QString& name, const TestShots::Look& look)
    {
        EXPECT_TRUE(TestAwait::idleWithin(5000, holder));
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_TRUE(TestShots::save(window.get(), name + look.suffix()));
    }
    // The text of the newest snack bar, or empty when none was shown.
    QString snackText() const
    {
        const auto bars = window->findChildren<QLabel*>(QStringLiteral("snackBar"));
        return bars.isEmpty() ? QString() : bars.last()->text();
    }
};

// A document window shown on the projects page with ₽ for the currency; open() pushes
// a page by its route and waits for the holder.
template <typename Window>
class DocumentScreensTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setCurrencySymbol(QStringLiteral("₽"));
        // The holders' messages follow the interface language: these tests read Russian.
        w.scope->language().setLanguage(QStringLiteral("ru"));
        w.window->show();
        w.window->start(QStringLiteral("projects"));
    }
    template <typename T>
    T* open(const char* route, const QVariantMap& arguments)
    {
        auto* page = qobject_cast<T*>(w.nav()->pushNamed(QString::fromLatin1(route), arguments));
        EXPECT_NE(page, nullptr);
        EXPECT_TRUE(TestAwait::idleWithin(5000, w.holder));
        QCoreApplication::processEvents();
        return page;
    }
    void settle()
    {
        ASSERT_TRUE(TestAwait::idleWithin(5000, w.holder));
        QCoreApplication::processEvents();
    }

    Window w;
};

// The colours a label was given.
inline QString colourOf(const QLabel* label)
{
    return label->styleSheet();
}
