#pragma once

#include "core/helpers/applicability_calc.h"
#include "ui/screens/settings_works/works_catalogue_holders.h"
#include "ui/widgets/page.h"

#include <QList>

class AppBar;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The section form ("settings/applicabilities/edit"): the title and, per work unit,
// the room quantity that gives a work of that unit its quantity.
class SettingApplicabilityEditScreen : public Page {
    Q_OBJECT
public:
    explicit SettingApplicabilityEditScreen(std::optional<SettingApplicabilityEntity> applicability,
        WorksCatalogueHolders holders = {}, QWidget* parent = nullptr);
    ~SettingApplicabilityEditScreen() override;

    void retranslate() override;

    QLineEdit* titleField() const { return m_title; }
    QLabel* titleError() const { return m_error; }
    QPushButton* saveButton() const { return m_save; }
    // One per work unit, in the unit list's order; entry 0 is the blank one.
    const QList<QComboBox*>& kindChoices() const { return m_kinds; }
    const ApplicabilityCalc& calc() const { return m_calc; }

    void save();

private:
    void choose(int unit, int entry);

    SettingApplicabilityEntity m_applicability;
    QString m_openedTitle;
    WorksCatalogueHolders m_holders;
    ApplicabilityCalc m_calc;
    bool m_titleError = false;
    bool m_filling = false;

    AppBar* m_bar = nullptr;
    QPushButton* m_save = nullptr;
    QLineEdit* m_title = nullptr;
    QLabel* m_titleLabel = nullptr;
    QLabel* m_error = nullptr;
    QLabel* m_heading = nullptr;
    QList<QLabel*> m_unitLabels;
    QList<QComboBox*> m_kinds;
};
