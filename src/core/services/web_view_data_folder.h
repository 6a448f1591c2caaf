#pragma once

#include <QString>

// The folder where the embedded web view keeps its data (cache, storage): a
// private per-user folder (mode 0700) under the application's data folder, never
// the shared temporary folder. Created on first call.
QString webViewDataFolder();
