#pragma once

#include "core/services/share_sheet.h"

// A desktop has no share sheet: the shared file is shown in the file manager, where
// the user attaches or sends it.
class QtShareSheet : public ShareSheet {
public:
    QCoro::Task<void> shareFiles(QStringList paths, QString subject, QString text, QRect origin) override;
};
