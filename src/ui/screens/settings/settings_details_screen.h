#pragma once

#include "ui/widgets/form_kit.h"
#include "ui/widgets/page.h"

#include <QCoroTask>

#include <array>

class AppBar;
class MyFloatButton;
class QLabel;
class QLineEdit;

// The company's legal and banking details and the estimate's heading lines
// ("settings/details"), stored as typed in the company record.
class SettingsDetailsScreen : public Page {
    Q_OBJECT
public:
    static constexpr int kFieldCount = 9;
    explicit SettingsDetailsScreen(QWidget* parent = nullptr);

    void retranslate() override;
    // The fields in screen order: INN, KPP, OGRN, payment, bank, corr, BIK, title, subtitle.
    QLineEdit* field(int index) const { return m_fields[index]; }
    MyFloatButton* saveButton() const { return m_save; }
    // Whether a field differs from what was read (a back action then asks whether
    // to save first).
    bool hasChanges() const { return m_changes.hasChanges(); }
    void save();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<> load();

    AppBar* m_bar = nullptr;
    std::array<QLineEdit*, kFieldCount> m_fields {};
    std::array<QLabel*, kFieldCount> m_labels {};
    QLabel* m_heading = nullptr;
    MyFloatButton* m_save = nullptr;
    FormChanges m_changes; // the fields against what was read
    bool m_started = false;
    bool m_saved = false;
};
