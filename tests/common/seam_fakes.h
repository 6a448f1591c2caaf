#pragma once

#include "core/services/analytics_service.h"
#include "core/services/image_picker.h"
#include "core/services/open_file_dialog.h"
#include "core/services/share_sheet.h"
#include "core/services/user_session.h"
#include "domain/internet_storage/catalog_search_repository.h"

#include <QStringList>

#include <stdexcept>
#include <vector>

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

// Answers every open dialog with `answer` (nothing: cancelled); keeps the titles asked.
struct FakeOpenFileDialog : OpenFileDialog {
    std::optional<QString> answer;
    QStringList asked;
    QCoro::Task<std::optional<QString>> chooseOpenPath(QString title, QStringList suffixes) override
    {
        asked << title;
        // A copy: g++ 12 moves a member named in co_return, which would empty `answer`.
        std::optional<QString> chosen = answer;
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
// answers `items`; the texts asked are kept.
struct FakeCatalogSearch : CatalogSearchRepository {
    QList<ItemEntity> items;
    QStringList queries;
    std::optional<SettingMaterialEntity> refreshed;
    QCoro::Task<std::optional<ItemsSearchEntity>> getSearch(BaseStoreResultEntity, QString text) override
    {
        queries << text;
        if (text.size() < 3)
            co_return std::nullopt;
        co_return ItemsSearchEntity {items};
    }
    QCoro::Task<std::optional<SettingMaterialEntity>> getMaterial(BaseStoreResultEntity, SettingMaterialEntity) override
    {
        std::optional<SettingMaterialEntity> material = refreshed;
        co_return material;
    }
};
