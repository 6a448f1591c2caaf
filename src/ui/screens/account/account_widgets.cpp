/*
 * Turns a widget into the things an account screen needs, and builds the input fields those
 * screens are made of. The session, analytics and country helpers go through AppScope and fall
 * back to null or a default when the widget has no scope. Rule keys and account failures become
 * localised text, which the snack bar helpers or AccountField::setError can show. An AccountField
 * takes its behaviour from its Kind once, in the constructor; chain and shareEye then link
 * finished fields through signals.
 */
#include "ui/screens/account/account_widgets.h"

#include "bloc/user/user_bloc.h"
#include "bloc/user/user_bloc_session.h"
#include "core/helpers/account_rules.h"
#include "core/services/country_service.h"
#include "ground/dev_log.h"
#include "injection/app_container.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/router/navigator.h"
#include "ui/themes/theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/page.h"
#include "ui/widgets/snack_bar.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

namespace AccountScreens {

// The result points at the bloc but shares ownership of the session, so a caller that holds it
// across a co_await keeps both alive.
std::shared_ptr<UserBloc> userBloc(const QWidget* widget)
{
    AppScope* scope = AppScope::of(widget);
    if (!scope)
        return nullptr;
    // A null cast covers both a missing session and one of another kind.
    auto session = std::dynamic_pointer_cast<UserBlocSession>(scope->container().get<UserSession>());
    if (!session)
        return nullptr;
    // The holder lives as long as the session that owns it.
    return std::shared_ptr<UserBloc>(session, &session->bloc());
}

AnalyticsService* analytics(const QWidget* widget)
{
    AppScope* scope = AppScope::of(widget);
    return scope ? &scope->container().analytics() : nullptr;
}

bool isOnTop(const Page* page)
{
    Navigator* navigator = page ? page->navigator() : nullptr;
    return navigator && navigator->currentPage() == page;
}

// A key outside the table comes back unchanged.
QString ruleText(const AppLocalizations& l, const QString& key)
{
    // Holds accessors instead of texts because the table is built once: stored texts would stay in
    // the language of the first call.
    static const QList<std::pair<const char*, QString (AppLocalizations::*)() const>> table {
        {"validation_email_empty", &AppLocalizations::validation_email_empty},
        {"validation_email_format", &AppLocalizations::validation_email_format},
        {"validation_password_empty", &AppLocalizations::validation_password_empty},
        {"validation_password_length", &AppLocalizations::validation_password_length},
        {"auth_passwords_match", &AppLocalizations::auth_passwords_match},
        {"validation_phone_empty", &AppLocalizations::validation_phone_empty},
        {"phone_empty_error", &AppLocalizations::phone_empty_error},
        {"validation_full_name_empty", &AppLocalizations::validation_full_name_empty},
        {"sms_code_empty_error", &AppLocalizations::sms_code_empty_error},
    };
    for (const auto& [name, accessor] : table)
        if (key == QLatin1String(name))
            return (l.*accessor)();
    return key;
}

std::optional<QString> ruleMessage(const AppLocalizations& l, const std::optional<QString>& key)
{
    if (!key)
        return std::nullopt;
    return ruleText(l, *key);
}

// The network flag wins over any message. Otherwise the trimmed message is compared with the fixed
// keys, so a key with stray spaces still matches. A blank message gives the general failure text,
// and other text is returned as it came.
QString errorText(const AppLocalizations& l, const UserErrorState& error)
{
    if (error.network)
        return l.ai_error_network();
    static const QList<std::pair<const char*, QString (AppLocalizations::*)() const>> table {
        {"wrong_login_or_password", &AppLocalizations::wrong_login_or_password},
        {"phone_already_exists", &AppLocalizations::phone_already_exists},
        {"phone_confirmation_error", &AppLocalizations::phone_confirmation_error},
    };
    const QString text = error.message.trimmed();
    for (const auto& [name, accessor] : table)
        if (text == QLatin1String(name))
            return (l.*accessor)();
    return text.isEmpty() ? l.account_request_failed() : error.message;
}

void showMessage(QWidget* anchor, const QString& text)
{
    SnackBar::show(anchor, text, 4000);
}

void showError(QWidget* anchor, const QString& text)
{
    SnackBar::showError(anchor, text, 4000);
}

void showSuccess(QWidget* anchor, const QString& text)
{
    SnackBar::show(anchor, text, 4000, currentTheme(anchor).success);
}

// The bar owns the button and is the context of the connection, so what the action captures must
// live as long as the bar.
QToolButton* setBackAction(AppBar* bar, std::function<void()> action)
{
    auto* back = new QToolButton(bar);
    back->setAutoRaise(true);
    back->setObjectName(QStringLiteral("accountBack"));
    back->setIcon(backArrowIcon(bar->palette().color(QPalette::HighlightedText)));
    back->setIconSize(QSize(24, 24));
    back->setCursor(Qt::PointingHandCursor);
    QObject::connect(back, &QToolButton::clicked, bar, std::move(action));
    bar->setLeading(back);
    return back;
}

void removeBackButton(AppBar* bar)
{
    auto* none = new QWidget(bar);
    none->setFixedSize(0, 0);
    bar->setLeading(none);
}

QPushButton* textButton(QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral(
        "QPushButton { border: none; background: transparent; padding: 8px; font-weight: 600; color: %1; }")
                              .arg(currentTheme(parent).primary.name()));
    return button;
}

// The widget is used only before the request is awaited, and the local shared pointer keeps the
// service alive meanwhile, so the screen may close during the wait. A missing widget, scope or
// service also answers true.
QCoro::Task<bool> isUserInRussia(QPointer<QWidget> widget)
{
    AppScope* scope = widget ? AppScope::of(widget) : nullptr;
    std::shared_ptr<CountryService> countries = scope ? scope->container().get<CountryService>() : nullptr;
    if (!countries)
        co_return true;
    try {
        const bool russia = co_await countries->isUserInRussia();
        co_return russia;
    } catch (const std::exception& error) {
        devLog(QStringLiteral("Account"),
            QStringLiteral("!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!EXCEPTION: ") + QString::fromUtf8(error.what()));
        co_return true;
    }
}

} // namespace AccountScreens

namespace {
// An eye, open or crossed out, drawn in the secondary text colour.
QIcon eyeIcon(const QColor& colour, bool crossed)
{
    // Both curves run between (6, 24) and (42, 24). Their control points at y 6 and y 42 pull the
    // lids only halfway, to y 15 and y 33, so the pupil of radius 6, from y 18 to y 30, fits
    // between them.
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 3.5));
    QPainterPath eye;
    eye.moveTo(6, 24);
    eye.quadTo(24, 6, 42, 24);
    eye.quadTo(24, 42, 6, 24);
    p.drawPath(eye);
    // Set after the outline is drawn, so the eye stays hollow and only the pupil is filled.
    p.setBrush(colour);
    p.drawEllipse(QPointF(24, 24), 6, 6);
    if (crossed)
        p.drawLine(10, 40, 38, 8);
    return QIcon(pixmap);
}
} // namespace

AccountField::AccountField(Kind kind, QWidget* parent)
    : QWidget(parent)
    , m_label(new QLabel(this))
    , m_edit(new QLineEdit(this))
    , m_error(new QLabel(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    QFont small = m_label->font();
    small.setPixelSize(12);
    m_label->setFont(small);
    layout->addWidget(m_label);
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    row->addWidget(m_edit);
    layout->addLayout(row);
    m_error->setFont(small);
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("color: %1;").arg(currentTheme(this).danger.name()));
    // A hidden label takes no room in the layout, so the field grows only when there is a message.
    m_error->hide();
    layout->addWidget(m_error);
    m_edit->setMinimumHeight(36);
    switch (kind) {
    case Kind::Text:
        break;
    case Kind::Password:
        m_eye = new QToolButton(this);
        m_eye->setAutoRaise(true);
        m_eye->setCursor(Qt::PointingHandCursor);
        row->addWidget(m_eye);
        connect(m_eye, &QToolButton::clicked, this, &AccountField::eyeClicked);
        // Must follow the creation of m_eye: setObscured sets the icon too, and skips it while
        // there is no eye.
        setObscured(true);
        break;
    case Kind::Phone:
        m_edit->setInputMethodHints(Qt::ImhDialableCharactersOnly);
        // textEdited fires for typing but not for setText, so writing the formatted number back
        // does not run this again. Text that is already in shape is left alone, which keeps the
        // cursor where it is.
        connect(m_edit, &QLineEdit::textEdited, this, [this](const QString& typed) {
            const QString formatted = AccountRules::formatPhone(typed);
            if (formatted != typed)
                m_edit->setText(formatted);
        });
        break;
    case Kind::Digits:
        m_edit->setInputMethodHints(Qt::ImhDigitsOnly);
        // The whole text has to match, and the star lets the field be emptied: "12" is accepted,
        // "12a" is refused.
        m_edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_edit));
        break;
    }
}

void AccountField::setLabel(const QString& label)
{
    m_label->setText(label);
    m_edit->setPlaceholderText(label);
}

QString AccountField::text() const
{
    return m_edit->text();
}

void AccountField::setText(const QString& text)
{
    m_edit->setText(text);
}

bool AccountField::setError(const std::optional<QString>& message)
{
    m_error->setText(message.value_or(QString()));
    m_error->setVisible(message.has_value());
    return !message;
}

// The text counts even while the window is not shown, when isVisible() is false for the label.
QString AccountField::error() const
{
    return m_error->isVisible() || !m_error->text().isEmpty() ? m_error->text() : QString();
}

// The crossed eye stands for readable text, the open eye for dots.
void AccountField::setObscured(bool obscured)
{
    m_edit->setEchoMode(obscured ? QLineEdit::Password : QLineEdit::Normal);
    if (m_eye)
        m_eye->setIcon(eyeIcon(currentTheme(this).secondaryText, !obscured));
}

// Three fields give two links, first to second and second to third. Return in the last field is
// left to the screen, and a list of one or none makes no link.
void AccountField::chain(const QList<AccountField*>& fields)
{
    for (qsizetype i = 0; i + 1 < fields.size(); ++i) {
        AccountField* next = fields.at(i + 1);
        QObject::connect(fields.at(i)->edit(), &QLineEdit::returnPressed, next,
            [next] { next->edit()->setFocus(Qt::TabFocusReason); });
    }
}

// The handlers share one flag, which starts true to match password fields starting with dots. A
// click on one eye shows all the texts, and a click on another then hides them all. The fields are
// held as plain pointers, so they must live as long as each other.
void AccountField::shareEye(const QList<AccountField*>& fields)
{
    auto hidden = std::make_shared<bool>(true);
    for (AccountField* field : fields)
        QObject::connect(field, &AccountField::eyeClicked, field, [fields, hidden] {
            *hidden = !*hidden;
            for (AccountField* shown : fields)
                shown->setObscured(*hidden);
        });
}
