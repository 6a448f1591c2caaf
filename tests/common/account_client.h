#pragma once

#include "data/internet_storage_impl/tarvik_repository_impl.h"
#include "data/repository/preference_storage/preference_storage_impl.h"
#include "data/stores/credential_store.h"
#include "data/stores/preference_store.h"

#include "test_environment.h"

// The program's account client with private preferences and an in-memory credential
// store, talking to the server at the given address.
struct AccountClient {
    static DeviceFacts sampleFacts()
    {
        return {
            {QStringLiteral("computerName"), QStringLiteral("my box")}, {QStringLiteral("numberOfCores"), qint64(8)}};
    }

    PreferenceStore store {TestEnvironment::freshFolder() + QStringLiteral("/preferences.ini")};
    InMemoryCredentialStore credentials;
    PreferenceStorageImpl preferences {store, credentials};
    TarvikRepositoryImpl client;

    explicit AccountClient(const QString& serverUrl)
        : client(serverUrl, preferences, store, credentials, sampleFacts)
    {
    }
};
