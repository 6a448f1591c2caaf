#pragma once

#include "ui/widgets/page.h"

#include <QList>

class AppBar;
class ChoiceEntry;
class QVBoxLayout;

// A page listing one-line cards; choosing one applies it and replaces the page by
// the settings hub. The currency, language and units screens are made of it.
class SettingsChoiceScreen : public Page {
    Q_OBJECT
public:
    explicit SettingsChoiceScreen(QWidget* parent = nullptr);

    QList<ChoiceEntry*> entries() const { return m_entries; }
    // Chooses entry i (what a tap on it does).
    void choose(int index);

protected:
    // Sets the title and the entries' texts; entries are made as needed.
    void setEntries(const QString& title, const QStringList& texts);
    virtual void chosen(int index) = 0;
    // Replaces this page by a new settings hub.
    void backToSettings();

private:
    AppBar* m_bar = nullptr;
    QVBoxLayout* m_list = nullptr;
    QList<ChoiceEntry*> m_entries;
};
