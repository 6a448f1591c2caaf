#pragma once

#include "data/repository/preference_storage/preference_storage_impl.h"
#include "data/stores/credential_store.h"
#include "data/stores/preference_store.h"
#include "test_environment.h"

#include <memory>

// A preference store on a private file and an in-memory credential store.
struct FreshPreferences {
    std::shared_ptr<PreferenceStore> store
        = std::make_shared<PreferenceStore>(TestEnvironment::freshFolder() + QStringLiteral("/preferences.ini"));
    std::shared_ptr<InMemoryCredentialStore> credentials = std::make_shared<InMemoryCredentialStore>();

    std::shared_ptr<PreferenceStorageImpl> storage() const
    {
        return std::make_shared<PreferenceStorageImpl>(*store, *credentials);
    }
    // Fakes for a container of the test's own, over these two stores.
    PlatformServices services() const
    {
        PlatformServices services = TestEnvironment::fakeServices();
        services.preferences = store;
        services.credentials = credentials;
        return services;
    }
};
