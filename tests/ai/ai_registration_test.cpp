// The assistant in the container: one holder per root scope, none without a server.
#include "bloc/ai/ai_assistant_bloc.h"
#include "domain/internet_storage/ai_assistant_repository.h"
#include "injection/app_container.h"
#include "injection/injection_config.h"

#include "test_environment.h"

#include <gtest/gtest.h>

// Fills a locator through registerAiDependencies and checks what it then holds. Given a server
// address, a root scope resolves the assistant and gives the same instance on the second request,
// idle and in the estimate mode; given an empty or blank address, the locator stays empty.
TEST(AiRegistrationTest, AServerAddressRegistersTheAssistantOnceForTheRootScope)
{
    AppContainer container(TestEnvironment::fakeServices());
    ServiceLocator& locator = container.locator();
    registerAiDependencies(locator, QStringLiteral("http://127.0.0.1:1"));
    ASSERT_TRUE(locator.isRegistered<AiAssistantBloc>());
    ServiceLocator::Scope root(locator);
    const std::shared_ptr<AiAssistantBloc> first = root.get<AiAssistantBloc>();
    EXPECT_EQ(root.get<AiAssistantBloc>(), first);
    EXPECT_EQ(first->state().status, AiAssistantStatus::idle);
    EXPECT_EQ(first->state().mode, AiMode::estimate);
}

TEST(AiRegistrationTest, WithoutAServerNothingOfTheAssistantIsRegistered)
{
    ServiceLocator locator;
    registerAiDependencies(locator, QString());
    // An address of spaces alone counts as no address, so it leaves the locator as empty as the
    // null string does.
    registerAiDependencies(locator, QStringLiteral("   "));
    EXPECT_EQ(locator.size(), 0u);
    EXPECT_FALSE(locator.isRegistered<AiAssistantBloc>());
    EXPECT_FALSE(locator.isRegistered<AiAssistantRepository>());
}
