#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class AnalyticsService;
class AppBar;
class QPushButton;
class AppLocalizations;
class Page;
class QLabel;
class QLineEdit;
class QToolButton;
class UserBloc;
struct UserErrorState;

// Pieces the account screens share.
namespace AccountScreens {

// The account holder of the root scope; null outside a scope or when the user seam
// holds no account holder (then sending an event fails at once).
std::shared_ptr<UserBloc> userBloc(const QWidget* widget);

// The program's analytics, or null outside a scope.
AnalyticsService* analytics(const QWidget* widget);

// Whether the page is the top of its navigator: pending and error states count only there.
bool isOnTop(const Page* page);

// The text of a field rule's message key ("validation_email_format", …).
QString ruleText(const AppLocalizations& l10n, const QString& key);
// The message of a failed rule, or nothing.
std::optional<QString> ruleMessage(const AppLocalizations& l10n, const std::optional<QString>& key);

// What a failed account action shows: the catalogue's network message for a request
// that never reached the server, the catalogue's text for the fixed refusals, the
// server's own text otherwise; never a message key.
QString errorText(const AppLocalizations& l10n, const UserErrorState& error);

// Snack bars of 4 seconds: the theme's, red and green.
void showMessage(QWidget* anchor, const QString& text);
void showError(QWidget* anchor, const QString& text);
void showSuccess(QWidget* anchor, const QString& text);

// The app bar's leading control: a back arrow with the screen's own action, or
// nothing at all (no back arrow even when the navigator could pop).
QToolButton* setBackAction(AppBar* bar, std::function<void()> action);
void removeBackButton(AppBar* bar);

// A centred, bold, accent-coloured text button.
QPushButton* textButton(QWidget* parent);

// Asks the container's country service once; a failure counts as Russia.
QCoro::Task<bool> isUserInRussia(QPointer<QWidget> widget);

} // namespace AccountScreens

// A labelled one-line field with its rule's message under it. Return moves the
// focus on (see chain).
class AccountField : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Text, Password, Phone, Digits };
    explicit AccountField(Kind kind, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    QString text() const;
    void setText(const QString& text);
    QLineEdit* edit() const { return m_edit; }
    QToolButton* eyeButton() const { return m_eye; }
    // Shows the message under the field (nothing clears it); true when clear.
    bool setError(const std::optional<QString>& message);
    QString error() const;
    // Dots or the text; password fields start with dots.
    void setObscured(bool obscured);

    // Return in one field moves the focus to the next.
    static void chain(const QList<AccountField*>& fields);
    // The eye of any of the fields shows or hides the text of all of them.
    static void shareEye(const QList<AccountField*>& fields);

Q_SIGNALS:
    void eyeClicked();

private:
    QLabel* m_label = nullptr;
    QLineEdit* m_edit = nullptr;
    QLabel* m_error = nullptr;
    QToolButton* m_eye = nullptr;
};
