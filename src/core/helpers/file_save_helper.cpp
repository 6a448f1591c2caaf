#include "core/helpers/file_save_helper.h"

#include "core/services/save_dialog.h"

#include <QDir>
#include <QUrl>

QCoro::Task<std::optional<QString>> pickSavePath(SaveDialog& dialog, QString dialogTitle, QString suggestedName)
{
    std::optional<QString> chosen = co_await dialog.chooseSavePath(dialogTitle, suggestedName);
    if (!chosen || chosen->isEmpty())
        co_return std::nullopt;
    // A dialog may answer with a file URL; hand back a plain local path.
    QString path = *chosen;
    const QUrl url(path);
    if (url.isLocalFile())
        path = url.toLocalFile();
    co_return QDir::cleanPath(path);
}
