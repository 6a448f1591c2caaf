#pragma once

#include "domain/entities/setting_applicability_entity.h"
#include "domain/entities/setting_work_entity.h"
#include "ui/widgets/page.h"

#include <functional>
#include <optional>

class AppBar;
class LoaderWidget;
class QComboBox;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// What the work form and the group form share: the bar with its save action, a loader
// until the form's data is there, the name with its error line, the type and unit
// choices, and a list of cards (norms, members) under a heading with its add button.
class WorkForm : public Page {
    Q_OBJECT
public:
    ~WorkForm() override;

    bool isLoading() const { return m_loading; }
    QLineEdit* nameField() const { return m_name; }
    QLabel* nameError() const { return m_nameError; }
    QComboBox* typeChoice() const { return m_type; }
    QComboBox* unitChoice() const { return m_unit; }

protected:
    WorkForm(SettingApplicabilityEntity applicability, std::optional<SettingWorkEntity> work, QWidget* parent);

    // The form's column, for the fields a form has of its own (after the name).
    QWidget* form() const { return m_form; }
    QVBoxLayout* formLayout() const { return m_formLayout; }
    // Adds the type and unit choices, each under its label, in the first two rows of
    // a grid that the form may fill further.
    QGridLayout* addTypeAndUnit();
    // Adds the list: its heading, then the cards and the add button in the order
    // given, and ends the form.
    void addList(bool addButtonFirst);
    QPushButton* addButton() const { return m_addButton; }

    // The texts both forms show: the bar's title (the stored title, or `newTitle`
    // for a new work), the save action, the name's label and error, the type and
    // unit choices, the list's heading and add button.
    struct Texts {
        QString newTitle;
        QString nameLabel;
        QString nameError;
        QString heading;
        QString add;
    };
    void retranslateForm(const Texts& texts);

    // The loader, or the form.
    void setLoading(bool loading);
    // Empties the list; adds a card to it named `name`, its row filled by `fill`
    // and ended by a cross that runs `remove`.
    void clearCards();
    QFrame* addCard(
        const QString& name, const std::function<void(QFrame*, QHBoxLayout*)>& fill, std::function<void()> remove);

    SettingApplicabilityEntity m_applicability;
    SettingWorkEntity m_work;
    AppBar* m_bar = nullptr;
    QPushButton* m_save = nullptr;
    QLineEdit* m_name = nullptr;
    QLabel* m_nameError = nullptr;
    QComboBox* m_type = nullptr;
    QComboBox* m_unit = nullptr;

private:
    bool m_loading = true;
    QStackedWidget* m_body = nullptr;
    LoaderWidget* m_loader = nullptr;
    QWidget* m_form = nullptr;
    QVBoxLayout* m_formLayout = nullptr;
    QLabel* m_nameLabel = nullptr;
    QLabel* m_typeLabel = nullptr;
    QLabel* m_unitLabel = nullptr;
    QLabel* m_heading = nullptr;
    QWidget* m_cardsHost = nullptr;
    QVBoxLayout* m_cards = nullptr;
    QPushButton* m_addButton = nullptr;
};
