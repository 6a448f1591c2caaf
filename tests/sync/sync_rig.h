/*
 * Builds a SyncBloc on fakes, so that a test can decide how each sync operation behaves and then
 * check what the engine did. The operation overrides all end in work(), which records the call,
 * announces states, waits at a door and fails as the plan stored under that name says. SyncRig
 * owns the fakes, hands them to the bloc and collects the states reported through its changed
 * signal. A plan is read when its operation starts, so it has to be set before the event that
 * triggers it. To look at the engine in mid-operation, a test gives the plan a door and opens it
 * later.
 */
#pragma once

#include "loop_check.h"
#include "seam_fakes.h"

#include "bloc/sync/bloc/sync_bloc.h"
#include "bloc/sync/utils/sync_mutex.h"
#include "core/services/clock.h"
#include "domain/internet_storage/tarvik_repository.h"

#include <QObject>

#include <QCoroSignal>

#include <map>
#include <memory>

// A door an operation can wait at until the test opens it.
class Door : public QObject {
    Q_OBJECT
public:
    bool isOpen() const { return m_open; }
    void open()
    {
        // Set before the signal goes out, so code resumed by opened() that calls pass() again
        // finds the door open instead of waiting for a signal already sent.
        m_open = true;
        Q_EMIT opened();
    }
    // Finishes without suspending once the door is open. Nothing closes a door again, so later
    // calls under the same plan go straight through.
    QCoro::Task<> pass()
    {
        if (!m_open)
            co_await qCoro(this, &Door::opened);
    }

Q_SIGNALS:
    void opened();

private:
    bool m_open = false;
};

// Operations that record each call (its name, its value and whether the key it should
// run under was held) and then do what the test set for that name: fail a number of
// times, announce states, wait at a door.
struct FakeOperations : SyncOperations {
    struct Call {
        QString name;
        QString value;
    };
    struct Plan {
        // Counted per name across calls: with 2, the first two calls to reach the check throw and
        // the third succeeds.
        int failures = 0; // calls that throw before the others succeed
        bool retryable = true; // the failures are socket failures, else refusals
        std::shared_ptr<Door> door; // waited at before the work ends
        QList<SyncState> states; // announced before the door
    };

    SyncMutex* mutex = nullptr;
    QList<Call> calls;
    // Only fullSync adds entries: "SyncAllEvent" if that key was held, otherwise an empty string.
    // Nothing is added while mutex is null.
    QStringList heldKeys; // per call: the keys held when it started
    std::map<QString, Plan> plans;
    std::map<QString, int> failed;
    bool settingsSent = true;

    int count(const QString& name) const
    {
        int n = 0;
        for (const Call& c : calls)
            n += c.name == name ? 1 : 0;
        return n;
    }

    // Name and value are taken by value because the coroutine can outlive the caller's temporaries
    // while it waits at a door. A QCoro task starts at once, so the call is already recorded when
    // the override returns the task.
    QCoro::Task<> work(QString name, QString value, SyncEmit announce)
    {
        calls << Call {name, value};
        // A name without a plan gets a default one here: no states, no door, no failure. The copy
        // keeps the door alive and the plan fixed during the wait, even if the test changes plans
        // meanwhile.
        Plan plan = plans[name];
        for (const SyncState& s : plan.states)
            announce(s);
        if (plan.door)
            co_await plan.door->pass();
        // Checked after the door, so a planned failure shows only once the door is open.
        if (failed[name] < plan.failures) {
            ++failed[name];
            if (plan.retryable)
                throw NetworkError(QStringLiteral("Connection refused"));
            throw ClientError(QStringLiteral("refused"));
        }
    }

    QCoro::Task<> syncProjects(bool replace, SyncEmit announce) override
    {
        return work(
            QStringLiteral("syncProjects"), replace ? QStringLiteral("true") : QStringLiteral("false"), announce);
    }
    QCoro::Task<> syncProject(int id, SyncEmit announce) override
    {
        return work(QStringLiteral("syncProject"), QString::number(id), announce);
    }
    QCoro::Task<> syncProjectDelete(QString uuid, SyncEmit announce) override
    {
        return work(QStringLiteral("syncProjectDelete"), uuid, announce);
    }
    QCoro::Task<> syncSettingWorksUpload(bool replace, SyncEmit announce) override
    {
        return work(QStringLiteral("syncSettingWorksUpload"),
            replace ? QStringLiteral("true") : QStringLiteral("false"), announce);
    }
    QCoro::Task<> syncSettingWorksDownload(SyncEmit announce) override
    {
        return work(QStringLiteral("syncSettingWorksDownload"), {}, announce);
    }
    QCoro::Task<> syncSettingWork(QString uuid, SyncEmit announce) override
    {
        return work(QStringLiteral("syncSettingWork"), uuid, announce);
    }
    QCoro::Task<> syncSettingWorkDelete(QString uuid, SyncEmit announce) override
    {
        return work(QStringLiteral("syncSettingWorkDelete"), uuid, announce);
    }
    QCoro::Task<> syncSettingStepDelete(QString uuid, SyncEmit announce) override
    {
        return work(QStringLiteral("syncSettingStepDelete"), uuid, announce);
    }
    QCoro::Task<> syncSettingMaterial(QString uuid, SyncEmit announce) override
    {
        return work(QStringLiteral("syncSettingMaterial"), uuid, announce);
    }
    QCoro::Task<> syncSettingMaterialDelete(QString uuid, SyncEmit announce) override
    {
        return work(QStringLiteral("syncSettingMaterialDelete"), uuid, announce);
    }
    QCoro::Task<> syncSettingApplicabilityDelete(QString uuid, SyncEmit announce) override
    {
        return work(QStringLiteral("syncSettingApplicabilityDelete"), uuid, announce);
    }
    QCoro::Task<bool> syncSettings(SyncEmit announce) override
    {
        co_await work(QStringLiteral("syncSettings"), {}, announce);
        // Reached only when work() did not throw, so a planned failure takes precedence over
        // settingsSent.
        co_return settingsSent;
    }
    QCoro::Task<> syncGetSettingMaterials(SyncEmit announce) override
    {
        return work(QStringLiteral("syncGetSettingMaterials"), {}, announce);
    }
    QCoro::Task<> syncGetPush(SyncEmit announce) override { return work(QStringLiteral("syncGetPush"), {}, announce); }
    QCoro::Task<> fullSync(SyncBloc& engine, SyncEmit announce) override
    {
        // This part runs before work() starts, so the counter rises on every call, also on one
        // that then fails.
        engine.setSyncCounter(engine.syncCounter() + 1);
        if (mutex)
            heldKeys << (mutex->isHeld(QStringLiteral("SyncAllEvent")) ? QStringLiteral("SyncAllEvent") : QString());
        return work(QStringLiteral("fullSync"), {}, announce);
    }
    QCoro::Task<> restoreUpload(SyncBloc&, SyncEmit announce) override
    {
        return work(QStringLiteral("restoreUpload"), {}, announce);
    }
};

// One engine over fakes; `states` lists every state it announced.
struct SyncRig {
    FakeUserSession user;
    std::shared_ptr<FakeOperations> operations = std::make_shared<FakeOperations>();
    SyncMutex ownMutex;
    // Bound to the caller's mutex if one is passed, so that two rigs can compete for the same
    // keys. That mutex must outlive the rig.
    SyncMutex& mutex;
    FixedClock clock {QDateTime(QDate(2024, 3, 9), QTime(12, 0), Qt::UTC)};
    RecordingSleeper sleeper;
    FixedRandom random;
    FakeProbe probe;
    // Declared after the fakes it is built from, so that the rig lets go of the bloc before they
    // are destroyed.
    std::shared_ptr<SyncBloc> bloc;
    QList<SyncState> states;

    explicit SyncRig(SyncMutex* shared = nullptr)
        : mutex(shared ? *shared : ownMutex)
    {
        operations->mutex = &mutex;
        bloc = makeStateHolder<SyncBloc>(SyncBloc::Services {
            user, operations, mutex, clock, sleeper, random, probe, QStringLiteral("sync.example.org")});
        // Connected only after the bloc is built, so states hold changes from here on and not the
        // initial state. The lambda keeps this, so the rig must stay where it was created.
        QObject::connect(bloc.get(), &StateHolder::changed, [this] { states << bloc->state(); });
    }

    void signIn()
    {
        UserEntity u;
        u.id = 7;
        u.api_token = QStringLiteral("token");
        user.user = u;
        user.verified = true;
    }

    [[nodiscard]] bool settle() { return TestAwait::idle(bloc); }
};
