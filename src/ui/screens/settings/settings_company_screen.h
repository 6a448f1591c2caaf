#pragma once

#include "ui/widgets/form_kit.h"
#include "ui/widgets/page.h"

#include <QCoroTask>
#include <QPixmap>

#include <array>
#include <memory>
#include <optional>

class AppBar;
class ImagePicker;
class MyFloatButton;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class QWidget;

// The company profile printed in the documents' header ("settings/company"): the
// logo, twelve text fields stored as typed (the experience in whole years), saved
// into the company record.
class SettingsCompanyScreen : public Page {
    Q_OBJECT
public:
    // Fields in screen order: name, address, experience, form, e-mail, phone,
    // responsible person, about (multi-line), VK, Instagram, WhatsApp, Telegram.
    static constexpr int kFieldCount = 12;
    static constexpr int kYearsField = 2;
    static constexpr int kAboutField = 7;

    // Without a picker the container's answers; without a folder the documents folder.
    explicit SettingsCompanyScreen(
        std::shared_ptr<ImagePicker> picker = {}, QString folder = {}, QWidget* parent = nullptr);

    void retranslate() override;

    QWidget* field(int index) const { return m_fields[index]; }
    QString fieldText(int index) const;
    void setFieldText(int index, const QString& text);
    QString logoName() const { return m_logoName; }
    QString folder() const { return m_dir; }
    // Whether a field or the logo differs from what was read (a back action then
    // asks whether to save first).
    bool hasChanges() const { return m_changes.hasChanges(); }
    QWidget* logoPicture() const { return m_logo; }
    QToolButton* removeLogoButton() const { return m_removeLogo; }
    MyFloatButton* saveButton() const { return m_save; }

    // Lets the user choose a new logo; true when one was stored.
    QCoro::Task<bool> onLogoSelect();
    void removeLogo();
    void save();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<> load();
    void showLogo();

    std::shared_ptr<ImagePicker> m_picker;
    QString m_dir;
    QString m_logoName;
    AppBar* m_bar = nullptr;
    QWidget* m_logo = nullptr;
    QToolButton* m_removeLogo = nullptr;
    std::array<QWidget*, kFieldCount> m_fields {};
    std::array<QLabel*, kFieldCount> m_labels {};
    QLabel* m_socialHeading = nullptr;
    MyFloatButton* m_save = nullptr;
    FormChanges m_changes; // the fields and the logo against what was read
    // A stored experience the field would not take (a word, from an earlier version
    // or another device): not shown, and saved back as it was until the user types.
    std::optional<QString> m_keptYears;
    bool m_started = false;
    bool m_saved = false;
    bool m_picking = false;
};
