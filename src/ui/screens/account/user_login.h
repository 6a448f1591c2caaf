#pragma once

#include "ui/screens/account/account_form.h"

class AccountField;
class MaxGradientButton;
class MyButton;
class QLabel;
class QPushButton;
class QVariantAnimation;

// "user_login": sign-in by the messenger or by a password (phone in Russia, e-mail
// elsewhere).
class UserLogin : public AccountForm {
    Q_OBJECT
public:
    explicit UserLogin(QWidget* parent = nullptr);
    ~UserLogin() override;
    void retranslate() override;

    bool passwordFormShown() const { return m_passwordForm; }
    void setPasswordFormShown(bool shown);
    // The messenger card has reached its place.
    bool gapSettled() const;

    // The password field of the body shown (none before the country is known).
    AccountField* passwordField() const;
    MyButton* loginButton() const;
    MaxGradientButton* maxButton() const { return m_max; }

    // The submit actions, as their buttons run them.
    void login();
    void startMax();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildRussianBody();
    void buildInternationalBody();
    void started() override;
    void countryChecked() override;
    void onState() override;
    void refreshButtons() override;
    void placeCard(bool animate);
    void openRoute(const char* route);

    bool m_passwordForm = false;
    // The body of the visitor's country, made once the country is known.
    QWidget* m_body = nullptr;

    // Russian body.
    QWidget* m_topGap = nullptr;
    QVariantAnimation* m_gapAnimation = nullptr;
    MaxGradientButton* m_max = nullptr;
    QPushButton* m_passwordToggle = nullptr;
    QPushButton* m_registerRu = nullptr;
    QWidget* m_passwordCard = nullptr;
    AccountField* m_passwordRu = nullptr;
    MyButton* m_loginRu = nullptr;
    QPushButton* m_forgotRu = nullptr;

    // International body.
    QLabel* m_emailInfo = nullptr;
    AccountField* m_passwordIntl = nullptr;
    MyButton* m_loginIntl = nullptr;
    QPushButton* m_forgotIntl = nullptr;
    QPushButton* m_registerIntl = nullptr;
};
