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
class QVariantAnimation;

// "user_login": sign-in by the messenger or by a password (phone in Russia, e-mail
// elsewhere).
class UserLogin : public Page {
    Q_OBJECT
public:
    explicit UserLogin(QWidget* parent = nullptr);
    ~UserLogin() override;
    void retranslate() override;

    bool countryKnown() const { return m_countryKnown; }
    bool isRussia() const { return m_russia; }
    bool isBusy() const { return m_busy; }
    bool passwordFormShown() const { return m_passwordForm; }
    void setPasswordFormShown(bool shown);
    // The messenger card has reached its place.
    bool gapSettled() const;

    AccountField* phoneField() const { return m_phone; }
    AccountField* emailField() const { return m_email; }
    // The password field of the body shown.
    AccountField* passwordField() const;
    MyButton* loginButton() const;
    MaxGradientButton* maxButton() const { return m_max; }

    // The submit actions, as their buttons run them.
    void login();
    void startMax();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void start();
    QCoro::Task<> checkCountry();
    void showBody();
    void onState();
    void refreshButtons();
    void placeCard(bool animate);
    void openRoute(const char* route);

    std::shared_ptr<UserBloc> m_bloc;
    bool m_started = false;
    AppBar* m_bar = nullptr;
    QStackedWidget* m_stack = nullptr;
    bool m_busy = false;
    bool m_passwordHidden = true;
    bool m_russia = true;
    bool m_countryKnown = false;
    bool m_passwordForm = false;

    // Russian body.
    QWidget* m_topGap = nullptr;
    QVariantAnimation* m_gapAnimation = nullptr;
    MaxGradientButton* m_max = nullptr;
    QPushButton* m_passwordToggle = nullptr;
    QPushButton* m_registerRu = nullptr;
    QWidget* m_passwordCard = nullptr;
    AccountField* m_phone = nullptr;
    AccountField* m_passwordRu = nullptr;
    MyButton* m_loginRu = nullptr;
    QPushButton* m_forgotRu = nullptr;

    // International body.
    QLabel* m_emailInfo = nullptr;
    AccountField* m_email = nullptr;
    AccountField* m_passwordIntl = nullptr;
    MyButton* m_loginIntl = nullptr;
    QPushButton* m_forgotIntl = nullptr;
    QPushButton* m_registerIntl = nullptr;
};
