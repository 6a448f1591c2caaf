/*
 * Hands files to the mail client or, failing that, opens their folders. shareFiles() first checks
 * that every path exists, so a missing file throws before anything is started. A failure to open a
 * folder throws as well, so returning normally means that one of the two ways was started.
 */
#include "ui/services/qt_share_sheet.h"

#include "core/services/interface_texts.h"
#include "ground/dev_log.h"
#include "l10n/app_localizations.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <stdexcept>

QtShareSheet::QtShareSheet(std::function<bool(const QString&, const QStringList&)> startMailClient)
    : m_startMailClient(std::move(startMailClient))
{
    if (!m_startMailClient)
        m_startMailClient = [](const QString& program, const QStringList& arguments) {
            // True means that the process was started, not that a message was sent.
            return QProcess::startDetached(program, arguments);
        };
}

QStringList QtShareSheet::mailArguments(const QStringList& paths, const QString& subject, const QString& text)
{
    // Every value is one argument of its own: no shell reads them.
    QStringList arguments {
        QStringLiteral("--utf8"), QStringLiteral("--subject"), subject, QStringLiteral("--body"), text};
    // Each path gets its own option: two files add four arguments. The paths are made absolute so
    // that they do not depend on the client's working folder.
    for (const QString& path : paths)
        arguments << QStringLiteral("--attach") << QFileInfo(path).absoluteFilePath();
    return arguments;
}

QCoro::Task<void> QtShareSheet::shareFiles(QStringList paths, QString subject, QString text, QRect origin)
{
    Q_UNUSED(origin);
    for (const QString& path : paths)
        if (!QFileInfo::exists(path))
            throw std::runtime_error(QStringLiteral("The file to share does not exist: %1").arg(path).toStdString());
    // The desktop's mail client, with the files attached and the export's subject and
    // text, where one is installed.
    const QString mail = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    // A client that is found but does not start also leads to the folders below.
    if (!mail.isEmpty() && m_startMailClient(mail, mailArguments(paths, subject, text))) {
        devLog(QStringLiteral("ShareSheet"),
            QStringLiteral("mail started with %1 file(s): %2").arg(paths.size()).arg(subject));
        co_return;
    }
    // Otherwise the folder, where the user attaches or sends the file.
    for (const QString& path : paths) {
        const QString folder = QFileInfo(path).absolutePath();
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
            throw std::runtime_error(interfaceTexts()->share_folder_not_opened(folder).toStdString());
    }
    devLog(QStringLiteral("ShareSheet"), QStringLiteral("shown %1 file(s): %2").arg(paths.size()).arg(subject));
}
