/*
 * Declares a page that pairs one code field with one submit button for a given phone text and
 * SmsEntity. It derives from Page directly and keeps its own bloc, start flag and loading flag.
 */
#pragma once

#include "bloc/user/user_bloc.h"
#include "domain/entities/sms_entity.h"
#include "ui/widgets/page.h"

#include <memory>

class AccountField;
class AppBar;
class MyButton;
class QLabel;

// Asks for the SMS code of a registration or of the messenger's SMS fallback.
class UserConfirm : public Page {
    Q_OBJECT
public:
    UserConfirm(QString phone, SmsEntity sms, QWidget* parent = nullptr);
    ~UserConfirm() override;
    void retranslate() override;

    AccountField* codeField() const { return m_code; }
    MyButton* doneButton() const { return m_done; }
    QLabel* sentText() const { return m_sent; }
    bool isLoading() const { return m_loading; }
    void onConfirm();

private:
    void start();
    void onState();
    bool isMessengerFallback() const;
    bool confirmsEmail() const;

    std::shared_ptr<UserBloc> m_bloc;
    bool m_started = false;
    QString m_phoneText;
    SmsEntity m_sms;
    bool m_loading = false;
    // Null at first, like the three widget pointers below, so the accessors return null until the
    // widgets are made.
    AppBar* m_bar = nullptr;
    QLabel* m_sent = nullptr;
    AccountField* m_code = nullptr;
    MyButton* m_done = nullptr;
};
