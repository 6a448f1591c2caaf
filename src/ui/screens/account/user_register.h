/*
 * Declares a form whose widgets all exist from construction and are shown or hidden by country and
 * m_otherWays, so an accessor returns a widget even while it is hidden.
 */
#pragma once

#include "ui/screens/account/account_form.h"

class AccountField;
class MaxGradientButton;
class MyButton;
class QLabel;
class QPushButton;

// "user_register": a new account by the messenger or by a password (phone in
// Russia, e-mail elsewhere).
class UserRegister : public AccountForm {
    Q_OBJECT
public:
    explicit UserRegister(QWidget* parent = nullptr);
    ~UserRegister() override;
    void retranslate() override;

    bool otherWaysShown() const { return m_otherWays; }
    void setOtherWaysShown(bool shown);

    AccountField* nameField() const { return m_name; }
    AccountField* passwordField() const { return m_password; }
    AccountField* confirmationField() const { return m_confirmation; }
    MyButton* registerButton() const { return m_register; }
    MaxGradientButton* maxButton() const { return m_max; }
    QLabel* agreementLink() const { return m_terms; }

    void registerUser();
    void registerWithMax();

private:
    void buildMaxBlock(QWidget* parent);
    void buildPasswordCard(QWidget* parent);
    QWidget* makeAgreementRow(QWidget* parent);
    void started() override;
    void countryChecked() override;
    void layoutForm();
    // More than a test: it sets or clears the error of each field it checks, and returns true when
    // none of them has one.
    bool validate();
    QString identifier() const;
    void refreshButtons() override;
    void onState() override;

    // Opens the password card in Russia; elsewhere the card is visible with either value. Change
    // it through setOtherWaysShown(), which also updates the captions, the layout and the buttons.
    bool m_otherWays = false;
    QString m_submitted; // the identifier the registration was sent with

    AccountField* m_name = nullptr;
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
