#pragma once

#include "../works_catalogue/holder_fixture.h"

#include "bloc/setting_applicability/setting_applicability_bloc.h"
#include "bloc/setting_work/setting_work_bloc.h"
#include "constants/constants.h"
#include "core/services/sync_engine.h"
#include "ui/router/navigator.h"
#include "ui/screens/settings_works/works_catalogue_holders.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/speed_dial.h"

#include <QApplication>

// A sync engine that records its requests; the test sets its state.
struct RecordingSyncEngine : SyncEngine {
    QList<SyncRequest> requests;
    QString state = QStringLiteral("SyncInitial");
    void add(SyncRequest request) override { requests << request; }
    QString stateName() const override { return state; }
    bool isClosed() const override { return false; }
    void close() override { }
    void announce(const QString& name)
    {
        state = name;
        Q_EMIT stateChanged();
    }
    QStringList names() const
    {
        QStringList out;
        for (const auto& r : requests)
            out << r.name;
        return out;
    }
};

// The real holders over a fresh database, a recording sync engine and a navigator.
class CatalogueScreens : public CatalogueDatabase {
protected:
    void SetUp() override
    {
        CatalogueDatabase::SetUp();
        setLanguageShortening(QStringLiteral("en"));
        MessageBox::setTestMode(true);
        MessageBox::takeAsked();
        sync = std::make_shared<RecordingSyncEngine>();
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
        (void)QTest::qWaitFor(
            [&] { return holders.works->runningHandlers() == 0 && holders.sections->runningHandlers() == 0; }, 5000);
        holders = {};
        resetProcessSettings();
    }
    // Waits until the condition holds; fails the test otherwise.
    template <typename F>
    void waitUntil(F condition)
    {
        ASSERT_TRUE(QTest::qWaitFor(condition, 5000));
    }

    std::shared_ptr<RecordingSyncEngine> sync;
    WorksCatalogueHolders holders;
    std::unique_ptr<Navigator> navigator;
};
