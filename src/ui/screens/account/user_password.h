/*
 * Declares a two-stage form on top of AccountForm, in which one flag decides which fields are
 * visible and what submit() sends.
 */
#pragma once

#include "ui/screens/account/account_form.h"

class AccountField;
class MyButton;
class QLabel;

// "user_password": a recovery code for the account's phone or e-mail, then the
// code with a new password.
class UserPassword : public AccountForm {
    Q_OBJECT
public:
    explicit UserPassword(QWidget* parent = nullptr);
    ~UserPassword() override;
    void retranslate() override;

    bool codeSent() const { return m_codeSent; }
    AccountField* codeField() const { return m_code; }
    AccountField* newPasswordField() const { return m_password; }
    MyButton* button() const { return m_button; }

    void submit();
    void back();

private:
    void started() override;
    void countryChecked() override;
    void setCodeSent(bool sent);
    void onState() override;

    // Change it through setCodeSent(), which also updates the visible fields and the button's
    // caption. A direct assignment would leave them showing the other stage.
    bool m_codeSent = false;

    QLabel* m_info = nullptr;
    AccountField* m_code = nullptr;
    AccountField* m_password = nullptr;
    MyButton* m_button = nullptr;
};
