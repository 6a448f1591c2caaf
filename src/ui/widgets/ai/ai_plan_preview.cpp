/*
 * Builds the card that shows an assistant's plan and asks the user to apply or cancel it. The
 * constructor lays out everything once from the plan: a header, a row per ordinary item, the
 * errors gathered below them, the total when it is positive, and the two buttons. The functions in
 * AiPreviewTexts turn items, changes and actions into the words of the rows, while the helpers
 * before them choose icons, colours and the number locale. The plan itself is not kept, so a
 * changed plan or busy state needs a new card. The buttons do nothing but call the two callbacks.
 */
#include "ui/widgets/ai/ai_plan_preview.h"

#include "constants/constants.h"
#include "core/helpers/number_helper.h"
#include "l10n/app_localizations.h"
#include "ui/themes/theme.h"
#include "ui/widgets/ai/ai_icons.h"
#include "ui/widgets/form_kit.h"
#include "ui/widgets/page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Amounts and quantities are written the Russian way whatever the interface language is. The
// locale is built on first use and then shared.
const QLocale& russian()
{
    static const QLocale locale(QLocale::Russian, QLocale::Russia);
    return locale;
}

bool isMoneyField(const QString& field)
{
    // The fields whose raw values fieldValue shows as amounts of money. A new price field has to
    // be added here, or its value appears as plain text.
    return field == QLatin1String("price") || field == QLatin1String("price_exec");
}

AiIcon iconOf(AiPreviewKind kind)
{
    // There is no default branch, so a compiler can warn when a new kind is left out. A kind
    // without a case of its own ends at the error icon.
    switch (kind) {
    case AiPreviewKind::project:
        return AiIcon::document;
    case AiPreviewKind::room:
        return AiIcon::door;
    case AiPreviewKind::hole:
        return AiIcon::window;
    case AiPreviewKind::work:
        return AiIcon::tools;
    case AiPreviewKind::send:
        return AiIcon::send;
    case AiPreviewKind::settingWork:
        return AiIcon::price;
    case AiPreviewKind::error:
        break;
    }
    return AiIcon::error;
}

QColor badgeColour(const Theme& theme, AiPreviewAction action)
{
    switch (action) {
    case AiPreviewAction::create:
        return theme.hues.green;
    case AiPreviewAction::update:
        return theme.hues.orange;
    case AiPreviewAction::delete_:
        return theme.hues.red;
    case AiPreviewAction::send:
        return theme.hues.blue;
    // These two actions give an invalid colour. badgeText returns an empty text for the same two,
    // which keeps itemRow from using it; the two switches have to stay in step.
    case AiPreviewAction::context:
    case AiPreviewAction::error:
        break;
    }
    return {};
}

} // namespace

namespace AiPreviewTexts {

QString money(double amount)
{
    static const NumberFormat format = NumberFormat::currency(russian(), QString(), 2);
    // The number format is built once, but the currency symbol is asked for on every call, so a
    // changed symbol shows in the next text made.
    return format.format(amount) + QLatin1Char(' ') + currencySymbol();
}

QString quantity(double value)
{
    static const NumberFormat format = NumberFormat::decimal(russian(), 2);
    return format.format(value);
}

QString fieldLabel(const AppLocalizations& loc, const QString& field)
{
    if (field == QLatin1String("title"))
        return loc.ai_field_title();
    if (field == QLatin1String("price"))
        return loc.ai_field_price();
    if (field == QLatin1String("price_exec"))
        return loc.ai_field_price_exec();
    if (field == QLatin1String("measurement"))
        return loc.ai_field_measurement();
    if (field == QLatin1String("applicability"))
        return loc.ai_field_applicability();
    if (field == QLatin1String("type"))
        return loc.ai_field_type();
    if (field == QLatin1String("length"))
        return loc.ai_field_length();
    if (field == QLatin1String("width"))
        return loc.ai_field_width();
    if (field == QLatin1String("height"))
        return loc.ai_field_height();
    if (field == QLatin1String("depth"))
        return loc.ai_field_depth();
    if (field == QLatin1String("count"))
        return loc.ai_field_count();
    if (field == QLatin1String("sill"))
        return loc.ai_field_sill();
    // An unknown field is shown under its raw name, so the change stays visible to the user before
    // they confirm.
    return field;
}

QString fieldValue(const AppLocalizations& loc, const QString& field, const QString& value)
{
    // For these coded fields "1" selects the first word, and any other value, even an empty one,
    // the second.
    if (field == QLatin1String("type"))
        return value == QLatin1String("1") ? loc.demolition() : loc.installation();
    if (field == QLatin1String("sill"))
        return value == QLatin1String("1") ? loc.yes() : loc.no();
    if (isMoneyField(field)) {
        bool ok = false;
        const double number = value.trimmed().toDouble(&ok);
        if (ok && std::isfinite(number))
            return money(number);
    }
    return value;
}

QString changeLine(const AppLocalizations& loc, const AiPreviewChange& change)
{
    QString line = fieldLabel(loc, change.field) + QStringLiteral(": ");
    // With an earlier value the line shows both: a count going from 2 to 3 reads as the label and
    // "2 → 3". Without one only the new value follows the label.
    if (change.before)
        line += fieldValue(loc, change.field, *change.before) + QStringLiteral(" → ");
    return line + fieldValue(loc, change.field, change.after);
}

QStringList detailLines(const AppLocalizations& loc, const AiPreviewItem& item)
{
    // The lines come in a fixed order: subtitle, the work's sum, the setting's price, then the
    // changes in the plan's order. An item with none of these gives an empty list, and its row is
    // just the title.
    QStringList lines;
    if (item.subtitle && !item.subtitle->isEmpty())
        lines << *item.subtitle;
    // A quantity of 10 at a price of 250 shows the quantity and unit, then × 250 = 2500 as
    // amounts. The product is taken from the unrounded values. Without a price the line ends at
    // the unit, and without a quantity there is no line.
    if (item.kind == AiPreviewKind::work && item.quantity) {
        QString line = quantity(*item.quantity) + QLatin1Char(' ') + item.unit.value_or(QString());
        if (item.price)
            line += QStringLiteral(" × ") + money(*item.price) + QStringLiteral(" = ")
                + money(*item.quantity * *item.price);
        lines << line;
    }
    // The price per unit is given for a newly created setting; under other actions a price appears
    // here only as one of the changes.
    if (item.kind == AiPreviewKind::settingWork && item.action == AiPreviewAction::create && item.price)
        lines << money(*item.price) + QStringLiteral(" / ") + item.unit.value_or(QString());
    for (const AiPreviewChange& change : item.changes)
        lines << changeLine(loc, change);
    return lines;
}

QString badgeText(const AppLocalizations& loc, AiPreviewAction action)
{
    switch (action) {
    case AiPreviewAction::create:
        return loc.ai_action_create();
    case AiPreviewAction::update:
        return loc.ai_action_update();
    case AiPreviewAction::delete_:
        return loc.ai_action_delete();
    case AiPreviewAction::send:
        return loc.ai_action_send();
    case AiPreviewAction::context:
    case AiPreviewAction::error:
        break;
    }
    // An empty text means the row gets no badge.
    return {};
}

} // namespace AiPreviewTexts

AiPlanPreview::AiPlanPreview(
    const AiActionPlan& plan, bool busy, std::function<void()> confirm, std::function<void()> reject, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("aiPlanPreview"));
    const Theme theme = currentTheme(parent ? parent : this);
    const std::shared_ptr<AppLocalizations> loc = currentAppLocalizations(parent ? parent : this);
    QColor outline = theme.primary;
    outline.setAlphaF(0.4f);
    // The selector matches the object name set above, which keeps the border and background on the
    // card instead of on every widget inside it.
    setStyleSheet(QStringLiteral("#aiPlanPreview { border: 1px solid %1; border-radius: 12px; background: %2; }")
                      .arg(Theme::css(outline), Theme::css(theme.card)));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 12);
    layout->setSpacing(8);

    // Header.
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* headerIcon = new QLabel(this);
    headerIcon->setPixmap(aiIconPixmap(AiIcon::checklist, 20, theme.primary, devicePixelRatioF()));
    header->addWidget(headerIcon);
    QLabel* title = FormKit::textLabel(this, 15, true);
    title->setObjectName(QStringLiteral("aiPreviewTitle"));
    title->setText(loc->ai_preview_title());
    header->addWidget(title, 1);
    layout->addLayout(header);

    // Errors are set aside so that they stand together after the rows. The pointers lead into
    // plan.items, which outlives this constructor.
    QList<const AiPreviewItem*> errors;
    for (const AiPreviewItem& item : plan.items) {
        if (item.kind == AiPreviewKind::error)
            errors << &item;
        else
            layout->addWidget(itemRow(*loc, item));
    }

    if (!errors.isEmpty()) {
        const QString colour = Theme::css(theme.danger);
        QLabel* heading = FormKit::textLabel(this, 13, true);
        heading->setObjectName(QStringLiteral("aiPreviewErrors"));
        heading->setText(loc->ai_preview_errors());
        heading->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
        layout->addWidget(heading);
        for (const AiPreviewItem* item : errors) {
            QLabel* line = FormKit::textLabel(this, 13);
            line->setObjectName(QStringLiteral("aiPreviewError"));
            line->setWordWrap(true);
            // Of an error item only the title is shown; its subtitle and changes do not reach the
            // card.
            line->setText(QStringLiteral("• ") + item->title);
            line->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
            layout->addWidget(line);
        }
    }

    const double total = plan.totalSum();
    // A total of zero or less gets neither divider nor label, and totalText then returns an empty
    // string.
    if (total > 0) {
        auto* divider = new QFrame(this);
        divider->setFrameShape(QFrame::HLine);
        divider->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(theme.divider)));
        layout->addWidget(divider);
        m_total = FormKit::textLabel(this, 15, true);
        m_total->setObjectName(QStringLiteral("aiPreviewTotal"));
        m_total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_total->setText(loc->ai_total(AiPreviewTexts::money(total)));
        layout->addWidget(m_total);
    }

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_reject = new QPushButton(loc->cancel(), this);
    m_reject->setObjectName(QStringLiteral("aiPreviewReject"));
    m_reject->setProperty("buttonStyle", QStringLiteral("outlined"));
    // While busy both buttons are off. Otherwise the plan can always be rejected, but confirmed
    // only if it holds something to apply: a plan of nothing but errors should leave just the way
    // out.
    m_reject->setEnabled(!busy);
    m_confirm = new QPushButton(loc->button_apply(), this);
    m_confirm->setObjectName(QStringLiteral("aiPreviewConfirm"));
    m_confirm->setIcon(QIcon(aiIconPixmap(AiIcon::check, 18, theme.raisedButtonText, devicePixelRatioF())));
    m_confirm->setEnabled(!busy && plan.hasApplicable());
    buttons->addWidget(m_reject, 1);
    buttons->addWidget(m_confirm, 1);
    layout->addLayout(buttons);
    // The callbacks are copied into the connections, as the constructor's parameters are gone by
    // the time of a click. Calling an empty std::function would throw, hence the tests.
    connect(m_reject, &QPushButton::clicked, this, [reject] {
        if (reject)
            reject();
    });
    connect(m_confirm, &QPushButton::clicked, this, [confirm] {
        if (confirm)
            confirm();
    });
}

QString AiPlanPreview::totalText() const
{
    return m_total ? m_total->text() : QString();
}

QWidget* AiPlanPreview::itemRow(const AppLocalizations& loc, const AiPreviewItem& item)
{
    // Called from the constructor for each item that is not an error. The row is a child of the
    // card, which therefore owns it.
    const Theme theme = currentTheme(this);
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("aiPreviewRow"));
    auto* layout = new QHBoxLayout(row);
    // Each level indents by 14 pixels, so level 2 starts at 28; a negative level counts as 0.
    layout->setContentsMargins(14 * std::max(0, item.level), 0, 0, 0);
    layout->setSpacing(8);

    auto* icon = new QLabel(row);
    icon->setPixmap(aiIconPixmap(iconOf(item.kind), 16, theme.secondaryText, devicePixelRatioF()));
    icon->setAlignment(Qt::AlignTop);
    layout->addWidget(icon, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* title = FormKit::textLabel(row, 14);
    title->setObjectName(QStringLiteral("aiPreviewRowTitle"));
    title->setWordWrap(true);
    title->setText(item.title);
    QFont font = title->font();
    // Rows that are mere context stay in normal weight so that the real changes stand out, and an
    // item to be deleted is struck through.
    font.setWeight(item.action == AiPreviewAction::context ? QFont::Normal : QFont::DemiBold);
    font.setStrikeOut(item.action == AiPreviewAction::delete_);
    title->setFont(font);
    texts->addWidget(title);
    for (const QString& text : AiPreviewTexts::detailLines(loc, item)) {
        QLabel* line = FormKit::textLabel(row, 12, false, true);
        line->setObjectName(QStringLiteral("aiPreviewRowLine"));
        line->setWordWrap(true);
        line->setText(text);
        texts->addWidget(line);
    }
    // The texts take all spare width, which moves the badge to the right edge.
    layout->addLayout(texts, 1);

    const QString badge = AiPreviewTexts::badgeText(loc, item.action);
    // This test also protects the colours below, since the actions without a badge text have no
    // valid colour.
    if (!badge.isEmpty()) {
        const QColor colour = badgeColour(theme, item.action);
        QColor back = colour;
        // The badge's background is its text colour at 15 percent opacity.
        back.setAlphaF(0.15f);
        auto* label = new QLabel(badge, row);
        label->setObjectName(QStringLiteral("aiPreviewBadge"));
        label->setStyleSheet(QStringLiteral(
            "QLabel { color: %1; background: %2; border-radius: 6px; padding: 2px 6px; font-size: 11px; }")
                                 .arg(Theme::css(colour), Theme::css(back)));
        layout->addWidget(label, 0, Qt::AlignTop);
    }
    return row;
}
