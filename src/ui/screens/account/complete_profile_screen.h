/*
 * Declares the page that takes a user's name and passes it to the user bloc, with access to its
 * field and button.
 */
#pragma once

#include "bloc/user/user_bloc.h"
#include "ui/widgets/page.h"

#include <memory>

class AccountField;
class AppBar;
class MyButton;
class QLabel;

// Asks a user just made through the messenger for a name.
class CompleteProfileScreen : public Page {
    Q_OBJECT
public:
    explicit CompleteProfileScreen(QWidget* parent = nullptr);
    ~CompleteProfileScreen() override;
    void retranslate() override;

    AccountField* nameField() const { return m_name; }
    MyButton* saveButton() const { return m_save; }
    void save();

private:
    void start();
    void onState();
    void setLoading(bool loading);

    // Empty until start() has run inside an AppScope, and possibly after it too, so save() tests
    // it before use.
    std::shared_ptr<UserBloc> m_bloc;
    bool m_started = false;
    bool m_loading = false;
    AppBar* m_bar = nullptr;
    QLabel* m_welcome = nullptr;
    QLabel* m_hint = nullptr;
    AccountField* m_name = nullptr;
    MyButton* m_save = nullptr;
};
