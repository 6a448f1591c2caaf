#pragma once

#include "ui/screens/settings/settings_choice_screen.h"

// The length unit of typed sizes: metres, centimetres, millimetres, named in the
// language in use.
class UnitsScreen : public SettingsChoiceScreen {
    Q_OBJECT
public:
    using SettingsChoiceScreen::SettingsChoiceScreen;
    void retranslate() override;

protected:
    void chosen(int index) override;

private:
    bool m_done = false;
};
