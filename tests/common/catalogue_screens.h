#pragma once

#include "catalogue_database.h"
#include "loop_check.h"
#include "seam_fakes.h"

#include "bloc/setting_applicability/setting_applicability_bloc.h"
#include "bloc/setting_work/setting_work_bloc.h"
#include "constants/constants.h"
#include "core/services/sync_engine.h"
#include "ui/router/navigator.h"
#include "ui/screens/settings_works/works_catalogue_holders.h"
#include "ui/widgets/message_box.h"

#include <QApplication>

// The real holders over a fresh database, a recording sync engine and a navigator.
class CatalogueScreens : public CatalogueDatabase {
protected:
    void SetUp() override
    {
        CatalogueDatabase::SetUp();
        setLanguageShortening(QStringLiteral("en"));
        MessageBox::setTestMode(true);
        MessageBox::takeAsked();
        sync = std::make_shared<RecordingSync>();
        holders.works = makeStateHolder<SettingWorkBloc>(*provider);
        holders.sections = makeStateHolder<SettingApplicabilityBloc>(*provider);
        holders.sync = sync;
        navigator = std::make_unique<Navigator>();
        navigator->resize(420, 720);
    }
    void TearDown() override
    {
        navigator.reset();
        // Loads still running must end before the database goes.
        (void)TestAwait::idle(holders.works, holders.sections);
        holders = {};
        resetProcessSettings();
    }
    // Waits until the condition holds; fails the test otherwise.
    template <typename F>
    void waitUntil(F condition)
    {
        ASSERT_TRUE(QTest::qWaitFor(condition, 5000));
    }

    std::shared_ptr<RecordingSync> sync;
    WorksCatalogueHolders holders;
    std::unique_ptr<Navigator> navigator;
};
