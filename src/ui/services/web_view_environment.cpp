#include "ui/services/web_view_environment.h"

#include "core/services/web_view_data_folder.h"
#include "ground/dev_log.h"
#include "ui/services/web_view_module.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QOpenGLContext>
#include <QPluginLoader>
#include <QSurfaceFormat>

// Qt GUI's setter of the application-wide OpenGL context, exported for its own modules
// (the web engine reads the context through the public getter); it has no public form.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace {

// The web engine draws through OpenGL contexts that share with one application-wide
// context, and stops the program when it finds none. Qt can make that context while
// the application starts, but doing so loads the OpenGL driver, about 100 ms of every
// start-up, for a view most runs never open; it is made here, before the engine loads.
void ensureSharedOpenGLContext()
{
    if (QOpenGLContext::globalShareContext())
        return;
    auto* context = new QOpenGLContext(QCoreApplication::instance());
    context->setFormat(QSurfaceFormat::defaultFormat());
    // As at start-up: a context that could not be made is still handed over, and the
    // engine then draws without sharing.
    if (!context->create())
        devLog(QStringLiteral("Main"), QStringLiteral("web view: no OpenGL context could be made"));
    qt_gl_set_global_share_context(context);
    QObject::connect(context, &QObject::destroyed, [] { qt_gl_set_global_share_context(nullptr); });
}

} // namespace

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
    ensureSharedOpenGLContext();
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
