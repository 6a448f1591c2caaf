#pragma once

#include "ui/widgets/form_kit.h"
#include "ui/widgets/page.h"

class AppBar;
class QLabel;
class QLineEdit;
class QPushButton;

// A form page of one name (a stage, a room-name preset): the app bar titled with
// the name the page opened with (or the add title), Save, and the name field in a
// card with its label and the empty-name error.
class NameFormPage : public Page {
    Q_OBJECT
public:
    QLineEdit* nameField() const { return m_name; }
    QLabel* nameError() const { return m_nameError; }
    // An empty name shows the error; otherwise the name is stored and the page closes.
    void save();

    void retranslate() override;

protected:
    NameFormPage(const QString& openedName, QWidget* parent);

    struct Texts {
        QString addTitle;
        QString label;
        QString emptyError;
    };
    virtual Texts texts() const = 0;
    // Stores the (non-empty) name; false keeps the page open.
    virtual bool store(const QString& name) = 0;

private:
    QString m_openedName;
    AppBar* m_bar = nullptr;
    QPushButton* m_save = nullptr;
    QLabel* m_nameLabel = nullptr;
    QLineEdit* m_name = nullptr;
    QLabel* m_nameError = nullptr;
    FormChanges m_changes; // the name against the one the page opened with
};
