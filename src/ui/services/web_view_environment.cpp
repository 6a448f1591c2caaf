#include "ui/services/web_view_environment.h"

#include "core/services/web_view_data_folder.h"
#include "ground/dev_log.h"
#include "ui/services/web_view_module.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

WebViewEnvironment::WebViewEnvironment(QStringList moduleFolders)
    : m_folders(std::move(moduleFolders))
{
}

QStringList WebViewEnvironment::defaultModuleFolders()
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    return {programFolder, QDir(programFolder).absoluteFilePath(QStringLiteral("../bin"))};
}

QString WebViewEnvironment::moduleFileName()
{
    return QStringLiteral("tarvik_webview.so");
}

WebViewModule* WebViewEnvironment::module()
{
    if (m_tried)
        return m_module;
    m_tried = true;
    QString path;
    for (const QString& folder : std::as_const(m_folders)) {
        const QFileInfo candidate(QDir(folder).absoluteFilePath(moduleFileName()));
        if (candidate.isFile()) {
            path = candidate.canonicalFilePath();
            break;
        }
    }
    if (path.isEmpty()) {
        m_error = QStringLiteral("the web view module %1 is not installed").arg(moduleFileName());
        devLog(QStringLiteral("Main"), QStringLiteral("web view: ") + m_error);
        return nullptr;
    }
    // The loader object may go; the module stays loaded for the rest of the run.
    QPluginLoader loader(path);
    QObject* instance = loader.instance();
    auto* module = qobject_cast<WebViewModule*>(instance);
    if (!module) {
        m_error = instance ? QStringLiteral("%1 is not a web view module").arg(path) : loader.errorString();
        devLog(QStringLiteral("Main"), QStringLiteral("web view: ") + m_error);
        return nullptr;
    }
    const QString folder = webViewDataFolder();
    module->prepare(folder);
    m_module = module;
    devLog(QStringLiteral("Main"), QStringLiteral("web view data folder: ") + folder);
    return m_module;
}
