#pragma once

#include <QObject>
#include <QString>

#include <memory>

class AppLocalizations;
class PreferenceStorage;

// The one owner of the interface language. Its code is the process-wide
// languageShortening(); a switch goes through setLanguage() alone, which changes the
// code, the catalogue and the shared number formats together and then tells its
// listeners (pages, the toolkit's translations), so no reader keeps the old one.
class InterfaceLanguage : public QObject {
    Q_OBJECT
public:
    // Takes the language start-up applied (or the system's default).
    explicit InterfaceLanguage(QObject* parent = nullptr);
    ~InterfaceLanguage() override;

    QString code() const;
    // The catalogue of the current language.
    std::shared_ptr<AppLocalizations> localizations() const { return m_localizations; }

    // Switches to the language; a language without a catalogue falls back to English
    // with one log line. The title, when given, is stored beside the code.
    void setLanguage(const QString& code, const QString& title = {});
    // The user's choice: switches to the language and stores the code with the title
    // as shown in the storage's language list. The write is not awaited; its failure
    // is logged and the switch stays.
    void choose(const QString& code, const QString& title, std::shared_ptr<PreferenceStorage> storage);

Q_SIGNALS:
    void changed(const QString& code);

private:
    void load(const QString& code);

    std::shared_ptr<AppLocalizations> m_localizations;
};
