#pragma once

#include "core/services/share_sheet.h"

#include <QStringList>

#include <functional>

// A desktop has no share sheet: the files go to a new message of the desktop's mail
// client (xdg-email), with the export's subject and text, where one is installed;
// otherwise their folder is shown in the file manager, where the user attaches or
// sends them.
class QtShareSheet : public ShareSheet {
public:
    // `startMailClient` starts the mail client detached (tests hand in their own).
    explicit QtShareSheet(std::function<bool(const QString&, const QStringList&)> startMailClient = {});

    QCoro::Task<void> shareFiles(QStringList paths, QString subject, QString text, QRect origin) override;

    // The mail client's arguments: the subject, the text and each file attached.
    static QStringList mailArguments(const QStringList& paths, const QString& subject, const QString& text);

private:
    std::function<bool(const QString&, const QStringList&)> m_startMailClient;
};
