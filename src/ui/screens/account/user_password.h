#pragma once

#include "bloc/user/user_bloc.h"
#include "ui/widgets/page.h"

#include <memory>

class AccountField;
class AppBar;
class MyButton;
class QLabel;
class QStackedWidget;

// "user_password": a recovery code for the account's phone or e-mail, then the
// code with a new password.
class UserPassword : public Page {
    Q_OBJECT
public:
    explicit UserPassword(QWidget* parent = nullptr);
    ~UserPassword() override;
    void retranslate() override;

    bool countryKnown() const { return m_countryKnown; }
    bool isRussia() const { return m_russia; }
    bool codeSent() const { return m_codeSent; }
    AccountField* phoneField() const { return m_phone; }
    AccountField* emailField() const { return m_email; }
    AccountField* codeField() const { return m_code; }
    AccountField* newPasswordField() const { return m_password; }
    MyButton* button() const { return m_button; }

    void submit();
    void back();

private:
    void start();
    QCoro::Task<> checkCountry();
    void setCodeSent(bool sent);
    void onState();

    std::shared_ptr<UserBloc> m_bloc;
    bool m_started = false;
    bool m_hidden = true;
    bool m_codeSent = false;
    bool m_russia = true;
    bool m_countryKnown = false;

    AppBar* m_bar = nullptr;
    QStackedWidget* m_stack = nullptr;
    QLabel* m_info = nullptr;
    AccountField* m_phone = nullptr;
    AccountField* m_email = nullptr;
    AccountField* m_code = nullptr;
    AccountField* m_password = nullptr;
    MyButton* m_button = nullptr;
};
