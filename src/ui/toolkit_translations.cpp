/*
 * Picks the Qt translation file for an interface language and keeps at most one translator of its
 * own installed in the application. install() asks translationLanguageFor() for the code, loads
 * the file and only then swaps the translators.
 */
#include "ui/toolkit_translations.h"

#include "l10n/app_locale.h"
#include "l10n/app_localizations.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

ToolkitTranslations::ToolkitTranslations() = default;

ToolkitTranslations::~ToolkitTranslations()
{
    // Unregistered before the pointer deletes it, so the application is not left holding a dead
    // translator.
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator.get());
}

QString ToolkitTranslations::defaultTranslationsFolder()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

QString ToolkitTranslations::translationLanguageFor(const QString& languageCode, const QString& translationsFolder)
{
    const QString folder = translationsFolder.isEmpty() ? defaultTranslationsFolder() : translationsFolder;
    QString code = AppLocale::fromName(languageCode).languageCode().toLower();
    // An interface language names its toolkit language in the languages table.
    for (const AppLanguage& language : appLanguages()) {
        if (language.code == code) {
            code = language.toolkitLanguage;
            break;
        }
    }
    // An empty code would look for a file named qtbase_.qm, so it goes straight to the Russian
    // fallback, whose own file is not checked here.
    if (!code.isEmpty() && QFileInfo::exists(folder + QStringLiteral("/qtbase_") + code + QStringLiteral(".qm")))
        return code;
    return QStringLiteral("ru");
}

bool ToolkitTranslations::install(const QString& languageCode)
{
    const QString language = translationLanguageFor(languageCode);
    if (m_translator && language == m_language)
        return true;
    auto translator = std::make_unique<QTranslator>();
    // A failed load leaves before anything is replaced, so an earlier translator stays installed.
    if (!translator->load(QStringLiteral("qtbase_") + language, defaultTranslationsFolder()))
        return false;
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator.get());
    m_translator = std::move(translator);
    QCoreApplication::installTranslator(m_translator.get());
    m_language = language;
    return true;
}
