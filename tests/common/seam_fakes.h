#pragma once

#include "core/services/analytics_service.h"
#include "core/services/country_service.h"
#include "core/services/image_picker.h"
#include "core/services/network_probe.h"
#include "core/services/open_file_dialog.h"
#include "core/services/random_source.h"
#include "core/services/save_dialog.h"
#include "core/services/share_sheet.h"
#include "core/services/sleeper.h"
#include "core/services/sync_engine.h"
#include "core/services/url_launcher.h"
#include "core/services/user_session.h"
#include "domain/internet_storage/catalog_search_repository.h"

#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <deque>
#include <functional>
#include <stdexcept>
#include <vector>

// Fakes of the container's seams: the one home of each, shared by every test.

// Keeps every analytics event text it is handed, and the key it was started with.
struct RecordingSink : AnalyticsSink {
    QStringList events;
    QString key;
    void activate(const QString& apiKey) override { key = apiKey; }
    void reportEvent(const QString& eventText) override { events << eventText; }
};

// The account holder, answering what the test sets (no signed-in user unless it
// sets one); counts the starts and refreshes asked for.
struct FakeUserSession : UserSession {
    std::optional<UserEntity> user;
    bool restore = false;
    bool verified = false;
    QStringList finishedRestores;
    int inits = 0;
    int refreshes = 0;
    std::optional<UserEntity> currentUser() const override { return user; }
    bool restorePending() const override { return restore; }
    bool sessionVerified() const override { return verified; }
    void finishRestore(const QString& token) override { finishedRestores << token; }
    void init() override { ++inits; }
    void refresh() override { ++refreshes; }
    void announce(const QString& type = QStringLiteral("UserData"))
    {
        Q_EMIT stateChanged(UserSessionState {type, user});
    }
};

// A sync engine that records every request (nothing once closed); the test sets
// its state and ends requests. `readStored`, when set, is read at each request.
struct RecordingSync : SyncEngine {
    QList<SyncRequest> received;
    QStringList requests; // the names, in order
    QStringList described; // "<name> <key>=<value>,…"
    QStringList storedAtRequest;
    std::function<QString()> readStored;
    QString state = QStringLiteral("SyncInitialState");
    bool closed = false;
    void add(SyncRequest request) override
    {
        if (closed)
            return;
        QStringList values;
        for (auto it = request.values.cbegin(); it != request.values.cend(); ++it)
            values << it.key() + QLatin1Char('=') + it.value().toString();
        described << (values.isEmpty() ? request.name
                                       : request.name + QLatin1Char(' ') + values.join(QLatin1Char(',')));
        requests << request.name;
        storedAtRequest << (readStored ? readStored() : QString());
        received << std::move(request);
    }
    void setState(const QString& name)
    {
        state = name;
        current = SyncStatus {name, {}, {}, false};
        Q_EMIT stateChanged();
    }
    // A state with what a screen reads of it.
    void setStatus(SyncStatus status)
    {
        state = status.name;
        current = std::move(status);
        Q_EMIT stateChanged();
    }
    SyncStatus status() const override
    {
        SyncStatus s = current;
        s.name = state;
        return s;
    }
    SyncStatus current;
    void finish(const QString& name) { Q_EMIT requestFinished(name); }
    void clear()
    {
        received.clear();
        requests.clear();
        described.clear();
        storedAtRequest.clear();
    }
    QString stateName() const override { return state; }
    bool isClosed() const override { return closed; }
    void close() override { closed = true; }
};

// A sleeper that records each wait and ends it at once.
struct RecordingSleeper : Sleeper {
    QList<int> waits;
    QCoro::Task<> sleep(int milliseconds) override
    {
        waits << milliseconds;
        co_return;
    }
};

// Always the same number (kept below the bound).
struct FixedRandom : RandomSource {
    int value = 0;
    int nextInt(int bound) override { return bound > 0 ? std::min(value, bound - 1) : 0; }
};

// Answers the addresses set, or raises when `fails`; records the hosts asked for.
struct FakeProbe : NetworkProbe {
    QStringList addresses {QStringLiteral("127.0.0.1")};
    bool fails = false;
    QStringList asked;
    QCoro::Task<QStringList> lookup(QString host) override
    {
        asked << host;
        if (fails)
            throw std::runtime_error("lookup failed");
        QStringList answer = addresses;
        co_return answer;
    }
};

// Answers `openable` to every question and records what was asked and opened.
struct FakeUrlLauncher : UrlLauncher {
    bool openable = true;
    QStringList asked;
    QStringList opened;
    bool canLaunch(const QUrl& url) override
    {
        asked << url.toString();
        return openable;
    }
    bool launchExternally(const QUrl& url) override
    {
        opened << url.toString();
        return true;
    }
};

// Answers the country code the test set; an empty code fails.
struct FakeCountryService : CountryService {
    QString code;
    explicit FakeCountryService(QString c = QStringLiteral("RU"))
        : code(std::move(c))
    {
    }
    QCoro::Task<QString> getUserCountry() override
    {
        if (code.isEmpty())
            throw std::runtime_error("no locale");
        QString copy = code;
        co_return copy;
    }
};

// Records every share; `failWith` makes the next shares throw.
struct FakeShareSheet : ShareSheet {
    struct Call {
        QStringList paths;
        QString subject;
        QString text;
        QRect origin;
    };
    std::vector<Call> calls;
    QString failWith;
    QCoro::Task<void> shareFiles(QStringList paths, QString subject, QString text, QRect origin) override
    {
        if (!failWith.isEmpty())
            throw std::runtime_error(failWith.toStdString());
        calls.push_back({paths, subject, text, origin});
        co_return;
    }
};

// Answers the queued answers first (nothing: cancelled), then `answer`; keeps the
// titles and the suggested names asked with.
struct FakeSaveDialog : SaveDialog {
    std::optional<QString> answer;
    std::deque<std::optional<QString>> queued;
    QStringList titles;
    QStringList names;
    QCoro::Task<std::optional<QString>> chooseSavePath(QString title, QString suggestedName) override
    {
        titles << title;
        names << suggestedName;
        std::optional<QString> chosen = answer; // co_return of a member would move it out
        if (!queued.empty()) {
            chosen = queued.front();
            queued.pop_front();
        }
        co_return chosen;
    }
};

// Answers the queued paths first, then `answer` (nothing: cancelled); keeps the
// titles and the suffixes asked for.
struct FakeOpenFileDialog : OpenFileDialog {
    std::optional<QString> answer;
    std::deque<QString> queued;
    QStringList asked;
    QList<QStringList> suffixes;
    QCoro::Task<std::optional<QString>> chooseOpenPath(QString title, QStringList offered) override
    {
        asked << title;
        suffixes << offered;
        // A copy: g++ 12 moves a member named in co_return, which would empty `answer`.
        std::optional<QString> chosen = answer;
        if (!queued.empty()) {
            chosen = queued.front();
            queued.pop_front();
        }
        co_return chosen;
    }
};

// Answers a picked file with `answer` and a camera shot with `photo` (nothing:
// cancelled); a camera only when `camera` is set. Counts the shots asked for.
struct FakeImagePicker : ImagePicker {
    std::optional<QString> answer;
    bool camera = false;
    std::optional<QString> photo;
    int shots = 0;
    QCoro::Task<std::optional<QString>> pickImage() override
    {
        std::optional<QString> copy = answer; // not the member itself (g++ 12)
        co_return copy;
    }
    bool hasCamera() const override { return camera; }
    QCoro::Task<std::optional<QString>> takePhoto() override
    {
        ++shots;
        std::optional<QString> copy = photo;
        co_return copy;
    }
};

// The retailer search with canned products: every search of 3 characters or more
// answers `items`; the texts asked are kept. A product lookup answers `lookup` when
// set (which may throw, as the client does), else `refreshed`; the materials asked
// are kept.
struct FakeCatalogSearch : CatalogSearchRepository {
    QList<ItemEntity> items;
    QStringList queries;
    std::optional<SettingMaterialEntity> refreshed;
    std::function<std::optional<SettingMaterialEntity>(const SettingMaterialEntity&)> lookup;
    QList<SettingMaterialEntity> looked;
    QCoro::Task<std::optional<ItemsSearchEntity>> getSearch(BaseStoreResultEntity, QString text) override
    {
        queries << text;
        if (text.size() < 3)
            co_return std::nullopt;
        co_return ItemsSearchEntity {items};
    }
    QCoro::Task<std::optional<SettingMaterialEntity>> getMaterial(
        BaseStoreResultEntity, SettingMaterialEntity asked) override
    {
        looked << asked;
        std::optional<SettingMaterialEntity> material = lookup ? lookup(asked) : refreshed;
        co_return material;
    }
};
