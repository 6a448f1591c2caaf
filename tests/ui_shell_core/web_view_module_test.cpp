#include "ui/services/web_view_environment.h"
#include "ui/services/web_view_module.h"

#include "test_environment.h"

#include <QOpenGLContext>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

TEST(WebViewModule, AMissingModuleIsReportedAndNothingIsLoaded)
{
    WebViewEnvironment environment({TestEnvironment::freshFolder()});
    EXPECT_EQ(environment.module(), nullptr);
    EXPECT_FALSE(environment.isPrepared());
    EXPECT_TRUE(environment.loadError().contains(WebViewEnvironment::moduleFileName()))
        << environment.loadError().toStdString();
    // Asked again, it does not look again and says the same.
    EXPECT_EQ(environment.module(), nullptr);
}

TEST(WebViewModule, OpensOnFirstUseAndShowsAPage)
{
    WebViewEnvironment environment({QStringLiteral(TARVIK_WEB_VIEW_MODULE_DIR)});
    EXPECT_FALSE(environment.isPrepared());
    // Start-up made no OpenGL context (it would load the driver on every start); the
    // engine stops the program without the shared one, so the module's opening makes it.
    EXPECT_EQ(QOpenGLContext::globalShareContext(), nullptr);
    WebViewModule* module = environment.module();
    ASSERT_NE(module, nullptr) << environment.loadError().toStdString();
    EXPECT_TRUE(environment.isPrepared());
    EXPECT_NE(QOpenGLContext::globalShareContext(), nullptr);

    QWidget host;
    std::optional<bool> loaded;
    std::unique_ptr<QWidget> view(module->createView(
        QUrl(QStringLiteral("about:blank")), QStringLiteral("<html><body>video</body></html>"),
        [&loaded](bool ok) { loaded = ok; }, &host));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->parent(), &host);
    EXPECT_TRUE(QTest::qWaitFor([&loaded] { return loaded.has_value(); }, 20000));
    EXPECT_EQ(loaded, std::optional<bool>(true));
}
