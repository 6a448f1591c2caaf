#pragma once

#include "bloc/user/user_bloc.h"
#include "ui/widgets/page.h"

#include <memory>

class AccountField;
class AppBar;
class MaxGradientButton;
class MyButton;
class QLabel;
class QPushButton;
class QStackedWidget;

// "user_register": a new account by the messenger or by a password (phone in
// Russia, e-mail elsewhere).
class UserRegister : public Page {
    Q_OBJECT
public:
    explicit UserRegister(QWidget* parent = nullptr);
    ~UserRegister() override;
    void retranslate() override;

    bool countryKnown() const { return m_countryKnown; }
    bool isRussia() const { return m_russia; }
    bool isBusy() const { return m_busy; }
    bool otherWaysShown() const { return m_otherWays; }
    void setOtherWaysShown(bool shown);

    AccountField* nameField() const { return m_name; }
    AccountField* phoneField() const { return m_phone; }
    AccountField* emailField() const { return m_email; }
    AccountField* passwordField() const { return m_password; }
    AccountField* confirmationField() const { return m_confirmation; }
    MyButton* registerButton() const { return m_register; }
    MaxGradientButton* maxButton() const { return m_max; }
    QLabel* agreementLink() const { return m_terms; }

    void registerUser();
    void registerWithMax();

private:
    void start();
    QCoro::Task<> checkCountry();
    void layoutForm();
    bool validate();
    QString identifier() const;
    void refreshButtons();
    void onState();

    std::shared_ptr<UserBloc> m_bloc;
    bool m_started = false;
    bool m_busy = false;
    bool m_passwordHidden = true;
    bool m_russia = true;
    bool m_countryKnown = false;
    bool m_otherWays = false;
    QString m_submitted; // the identifier the registration was sent with

    AppBar* m_bar = nullptr;
    QStackedWidget* m_stack = nullptr;
    AccountField* m_name = nullptr;
    AccountField* m_phone = nullptr;
    AccountField* m_email = nullptr;
    QWidget* m_maxBlock = nullptr;
    MaxGradientButton* m_max = nullptr;
    QPushButton* m_otherWaysButton = nullptr;
    QWidget* m_passwordCard = nullptr;
    AccountField* m_password = nullptr;
    AccountField* m_confirmation = nullptr;
    MyButton* m_register = nullptr;
    QLabel* m_agreement = nullptr;
    QLabel* m_terms = nullptr;
};
