/*
 * Builds one page where a room title can be typed, picked from suggestions, taken from a chip or
 * skipped. Each of these paths writes the title to the cubit, and the cubit's change signal runs
 * onState(), which checks the chip whose text equals the stored title. The chips therefore keep no
 * selection of their own: the title in the cubit decides.
 */
#include "ui/screens/onboarding/steps/room_type_step.h"

#include "cubit/wizard/wizard_cubit.h"
#include "l10n/app_localizations.h"
#include "ui/screens/onboarding/wizard_widgets.h"
#include "ui/themes/theme.h"
#include "ui/widgets/page.h"
#include "ui/widgets/type_ahead_field.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Takes the cubit and the text by value, since the coroutine may still need them after its caller
// has returned.
QCoro::Task<QList<TypeAheadField::Suggestion>> suggestRooms(std::shared_ptr<WizardCubit> cubit, QString text)
{
    QList<TypeAheadField::Suggestion> found;
    const QList<SettingRoomEntity> rooms = co_await cubit->searchRoomPresets(text);
    // A preset without a title becomes a suggestion with empty text.
    for (const SettingRoomEntity& room : rooms)
        found.push_back({room.title.value_or(QString()), room.title.value_or(QString())});
    co_return found;
}

} // namespace

QStringList WizardRoomTypeStep::chipTitles(const AppLocalizations& loc)
{
    // The names come as one localized string, so "A|B|C" gives three chips.
    return loc.wizard_room_presets().split(QLatin1Char('|'));
}

WizardRoomTypeStep::WizardRoomTypeStep(std::shared_ptr<WizardCubit> cubit, QWidget* parent)
    : QWidget(parent)
    , m_cubit(std::move(cubit))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 16);
    layout->setSpacing(12);

    QVBoxLayout* cardLayout = nullptr;
    QFrame* card = WizardUi::card(this, &cardLayout);
    // The callback captures the cubit rather than the page, so a search under way does not depend
    // on the page still existing.
    std::shared_ptr<WizardCubit> holder = m_cubit;
    m_field = new TypeAheadField(
        [holder](QString text) -> QCoro::Task<QList<TypeAheadField::Suggestion>> {
            return suggestRooms(holder, std::move(text));
        },
        card);
    m_field->setObjectName(QStringLiteral("roomTitleField"));
    if (m_cubit->state().roomTitle)
        m_field->setText(*m_cubit->state().roomTitle);
    cardLayout->addWidget(m_field);
    layout->addWidget(card);
    connect(m_field, &TypeAheadField::textEdited, this, [this](const QString& text) { m_cubit->setRoomTitle(text); });
    connect(m_field, &TypeAheadField::chosen, this, [this](const QString& text, const QVariant&) {
        m_field->setText(text);
        m_cubit->setRoomTitle(text);
        m_field->field()->clearFocus();
    });

    m_quickChoice = WizardUi::boldLabel(QString(), this);
    layout->addWidget(m_quickChoice);
    auto* chipsBox = new QWidget(this);
    auto* grid = new QGridLayout(chipsBox);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(8);
    const Theme theme = currentTheme(this);
    const QString chipStyle = QStringLiteral(
        "QPushButton { border: 1px solid %1; border-radius: 16px; padding: 6px 12px; background: transparent; "
        "color: %4; }"
        "QPushButton:checked { background: %2; color: %3; border-color: %2; }")
                                  .arg(WizardUi::css(theme.divider), WizardUi::css(theme.primary),
                                      WizardUi::css(theme.raisedButtonText), WizardUi::css(theme.bodyText));
    // The number of chips is settled here, from the current language; a later language change only
    // renames them.
    const int chipCount = static_cast<int>(chipTitles(*currentAppLocalizations(this)).size());
    for (int index = 0; index < chipCount; ++index) {
        auto* chip = new QPushButton(chipsBox);
        chip->setCheckable(true);
        chip->setMinimumHeight(34);
        chip->setStyleSheet(chipStyle);
        // Three chips to a row: the fifth, index 4, lands in row 1, column 1.
        grid->addWidget(chip, index / 3, index % 3);
        m_chips << chip;
        // Uses clicked, which setChecked() does not emit, so onState() can check and uncheck chips
        // without coming back here.
        connect(chip, &QPushButton::clicked, this, [this, chip](bool on) { chipToggled(chip, on); });
    }
    layout->addWidget(chipsBox);

    m_skip = WizardUi::textButton(QString(), this);
    m_skip->setObjectName(QStringLiteral("skipTitle"));
    connect(m_skip, &QPushButton::clicked, this, [this] {
        // Skipping stores no title at all rather than an empty one, and empties the field to
        // match.
        m_field->setText(QString());
        m_cubit->setRoomTitle(std::nullopt);
    });
    layout->addWidget(m_skip, 0, Qt::AlignLeft);
    layout->addStretch(1);

    connect(m_cubit.get(), &StateHolder::changed, this, &WizardRoomTypeStep::onState);
    retranslate();
}

void WizardRoomTypeStep::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void WizardRoomTypeStep::retranslate()
{
    const auto loc = currentAppLocalizations(this);
    m_field->setLabel(loc->room_name());
    m_field->setPlaceholder(loc->wizard_room_name_hint());
    m_quickChoice->setText(loc->wizard_quick_choice());
    const QStringList titles = chipTitles(*loc);
    // value() gives an empty text when this language has fewer names than there are chips.
    for (int i = 0; i < m_chips.size(); ++i)
        m_chips[i]->setText(titles.value(i));
    m_skip->setText(QStringLiteral("⏭  ") + loc->wizard_skip_title());
    // Run after the renaming, because chips are matched by text: a chip stays checked only if its
    // new text still equals the stored title.
    onState();
}

void WizardRoomTypeStep::chipToggled(QPushButton* chip, bool on)
{
    if (on) {
        m_field->setText(chip->text());
        m_cubit->setRoomTitle(chip->text());
    } else {
        m_field->setText(QString());
        m_cubit->setRoomTitle(std::nullopt);
    }
    // The click has already switched this chip on or off; this also unchecks the one chosen
    // before.
    onState();
}

void WizardRoomTypeStep::onState()
{
    const std::optional<QString>& title = m_cubit->state().roomTitle;
    for (QPushButton* chip : m_chips)
        chip->setChecked(title && *title == chip->text());
}
