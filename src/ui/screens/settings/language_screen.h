#pragma once

#include "ui/screens/settings/settings_choice_screen.h"

// The interface language: the 21 languages, each "code - title" with the title
// in the language in use.
class LanguageScreen : public SettingsChoiceScreen {
    Q_OBJECT
public:
    using SettingsChoiceScreen::SettingsChoiceScreen;
    void retranslate() override;

protected:
    void chosen(int index) override;

private:
    bool m_done = false;
};
