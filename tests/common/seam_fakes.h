#pragma once

#include "core/services/analytics_service.h"
#include "core/services/user_session.h"

#include <QStringList>

// Fakes of the container's seams that several screen tests share.

// Keeps every analytics event text it is handed.
struct RecordingSink : AnalyticsSink {
    QStringList events;
    void reportEvent(const QString& eventText) override { events << eventText; }
};

// No signed-in user; counts the refreshes asked for.
struct CountingUserSession : UserSession {
    int refreshes = 0;
    std::optional<UserEntity> currentUser() const override { return std::nullopt; }
    bool restorePending() const override { return false; }
    void init() override { }
    void refresh() override { ++refreshes; }
};
