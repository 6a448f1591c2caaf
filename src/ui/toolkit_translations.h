#pragma once

#include <QString>

#include <memory>

class QTranslator;

// The toolkit's own texts (dialog buttons, file dialogs and the like) in the
// interface language. Qt translates only some of the 21 languages; for the others
// its Russian texts are used.
class ToolkitTranslations {
public:
    ToolkitTranslations();
    ~ToolkitTranslations();

    // The language whose toolkit texts serve `languageCode`: for an interface language
    // the one the languages table names, for any other the code itself (deprecated
    // codes such as "iw" read as "he"); "ru" when Qt ships no translation for it.
    static QString translationLanguageFor(const QString& languageCode, const QString& translationsFolder = {});
    static QString defaultTranslationsFolder();

    // Replaces the installed translator by the one for the language; false when no
    // file could be loaded (the toolkit's English texts then show).
    bool install(const QString& languageCode);
    QString installedLanguage() const { return m_language; }

private:
    std::unique_ptr<QTranslator> m_translator;
    QString m_language;
};
