#pragma once

#include "ui/screens/settings/settings_choice_screen.h"

#include <QCoroTask>

// The currency of amounts and documents: the 14 currencies, each "code - name"
// (names in Russian in every language).
class CurrencyScreen : public SettingsChoiceScreen {
    Q_OBJECT
public:
    using SettingsChoiceScreen::SettingsChoiceScreen;
    void retranslate() override;

protected:
    void chosen(int index) override;

private:
    QCoro::Task<> apply(int index);
    bool m_busy = false;
};
