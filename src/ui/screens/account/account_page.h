#pragma once

#include "bloc/user/user_bloc.h"
#include "ui/widgets/page.h"
#include "ui/widgets/tour_overlay.h"

#include <QPointer>

#include <memory>

class AppBar;
class LoaderWidget;
class MyButton;
class QLabel;
class QStackedWidget;
class EntryRow;

// "delete_account": the signed-in account, its support reference, and the entries
// to change the password, export or replace the database file, log out and delete
// the account.
class AccountPage : public Page {
    Q_OBJECT
public:
    explicit AccountPage(QWidget* parent = nullptr);
    ~AccountPage() override;
    void retranslate() override;

    // "+7 (000) 000-00-00" for every run of eleven or more digits; "-" for none.
    static QString formatPhone(const QString& phone);

    // Runs the entry's action: "password", "export_db", "import_db", "logout", "delete_account".
    void showSettings(const QString& name);
    EntryRow* entry(const QString& name) const;
    QLabel* nameLabel() const { return m_name; }
    QLabel* phoneLabel() const { return m_phone; }
    QLabel* supportLabel() const { return m_supportText; }
    QWidget* supportCard() const { return m_support; }
    bool showsAccount() const;
    // Nobody is signed in: the page offers the login instead.
    bool showsSignIn() const;
    MyButton* signInButton() const { return m_signIn; }
    TourOverlay* tour() const { return m_tour; }
    // Whether the stored tour flag has been read (and the tour planned when unset).
    bool tourChecked() const { return m_tourChecked; }

private:
    void start();
    void render();
    void onState();
    QCoro::Task<> loadReference(QString token);
    void showDeleteDialog();
    void importDatabase();
    void logout();
    void maybeShowTutorial();
    void showTutorial();

    std::shared_ptr<UserBloc> m_bloc;
    bool m_started = false;
    QString m_referenceToken;
    bool m_tourStarted = false;
    bool m_tourChecked = false;

    AppBar* m_bar = nullptr;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_support = nullptr;
    QLabel* m_supportTitle = nullptr;
    QLabel* m_supportText = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_phone = nullptr;
    QList<std::pair<QString, EntryRow*>> m_entries;
    MyButton* m_signIn = nullptr;
    QPointer<TourOverlay> m_tour;
};
