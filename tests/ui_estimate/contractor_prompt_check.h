#pragma once

#include "await_task.h"

#include "domain/entities/settings_entity.h"
#include "domain/repositories/preference_storage/preference_storage.h"
#include "l10n/app_localizations.h"
#include "ui/router/navigator.h"
#include "ui/screens/settings/settings_company_screen.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/page.h"

#include <QTest>

#include <functional>

#include <gtest/gtest.h>

// The send button of a document that names the contractor, with company details that
// name none (left blank on the company screen): it asks first, as the act does.
// "Fill in" opens the company details page and sends nothing; "Continue without
// them" sends. `sent` tells whether the page has sent so far.
template <typename Window>
void expectAskedAboutTheContractor(
    Window& w, Page* send, const std::function<void()>& submit, const std::function<bool()>& sent)
{
    SettingsEntity blank;
    blank.title = QString();
    TestAwait::await(w.prefs.storage()->setSettings(blank));
    MessageBox::takeAsked();

    MessageBox::setNextAnswer(MessageBox::Answer::Confirm);
    submit();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return qobject_cast<SettingsCompanyScreen*>(w.nav()->currentPage()) != nullptr; }, 5000));
    QList<MessageBox::Asked> asked = MessageBox::takeAsked();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].title, send->l10n()->company_details_missing_title());
    EXPECT_EQ(asked[0].buttons,
        (QStringList {send->l10n()->company_details_fill(), send->l10n()->company_details_write_blank()}));
    EXPECT_FALSE(sent());

    w.nav()->pop();
    ASSERT_EQ(w.nav()->currentPage(), send);
    MessageBox::setNextAnswer(MessageBox::Answer::Dismiss);
    submit();
    ASSERT_TRUE(QTest::qWaitFor(sent, 5000));
    EXPECT_EQ(MessageBox::takeAsked().size(), 1);
    EXPECT_EQ(qobject_cast<SettingsCompanyScreen*>(w.nav()->currentPage()), nullptr);
}
