#pragma once

#include <QString>
#include <QStringList>

class WebViewModule;

// The web-view environment of the program: the web-view module, opened on its first
// use (not at start-up: loading the web engine costs time that no first screen
// needs), with its profile's storage in the private per-user folder (never the
// shared temporary folder). The push-message video view opens its pages through it.
class WebViewEnvironment {
public:
    // The module is looked for in the given folders, in order; by default beside the
    // program and then in the build tree's program folder (for the test programs).
    explicit WebViewEnvironment(QStringList moduleFolders = defaultModuleFolders());

    // The prepared module, or null when it cannot be opened; loadError() then says why.
    WebViewModule* module();
    QString loadError() const { return m_error; }
    bool isPrepared() const { return m_module != nullptr; }

    static QStringList defaultModuleFolders();
    static QString moduleFileName();

private:
    QStringList m_folders;
    WebViewModule* m_module = nullptr;
    bool m_tried = false;
    QString m_error;
};
