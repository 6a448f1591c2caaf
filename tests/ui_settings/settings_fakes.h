#pragma once

#include "scoped_window.h"

#include "data/stores/preference_store.h"

// A window in a root scope whose outside services are fakes; the sync fake
// records what was stored under "settings" at each request.
struct SettingsWindow : ScopedWindow {
    SettingsWindow()
        : ScopedWindow(Session | Sync | Launcher | Picker)
    {
        auto store = prefs.store;
        sync->readStored = [store] { return store->getString(QStringLiteral("settings")).value_or(QString()); };
    }
};
