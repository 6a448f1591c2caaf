/*
 * Gives the tests in-memory replacements for the push store, the popup and the country service,
 * which answer from what the test sets and record calls for it to check, and a window that uses a
 * faked session and country.
 */
#pragma once

#include "scoped_window.h"

#include "core/services/app_lifecycle.h"
#include "domain/repositories/push_store.h"
#include "ui/widgets/push_popup.h"

#include <QCoroSignal>
#include <QCoroTask>

#include <memory>

struct FakePushStore : PushStore {
    std::optional<PushEntity> latest;
    int marks = 0;
    QCoro::Task<> markAsRead(QString) override { co_return; }
    QCoro::Task<> markOlderThanLatestAsRead() override
    {
        ++marks;
        co_return;
    }
    QCoro::Task<std::optional<PushEntity>> getLatestUnreadPush() override
    {
        std::optional<PushEntity> copy = latest;
        co_return copy;
    }
};

struct RecordingPopup : PushPopup {
    QList<QString> shown;
    void show(QWidget*, const PushEntity& message) override { shown << message.uuid; }
};

// A country service that answers only once the test opens the gate.
class GatedCountryService : public QObject, public CountryService {
    Q_OBJECT
public:
    // The signal is not remembered: a request made after open() waits until it is called again, so
    // the gate must be opened once the request is already waiting.
    void open() { Q_EMIT opened(); }
    QCoro::Task<QString> getUserCountry() override
    {
        co_await qCoro(this, &GatedCountryService::opened);
        co_return QStringLiteral("RU");
    }
Q_SIGNALS:
    void opened();
};

// The start screens' window: the account holder and the country are fakes.
struct StartWindow : ScopedWindow {
    StartWindow()
        : ScopedWindow(Session | Country)
    {
    }
};
