/*
 * Runs the form for a work that is a group of other works, and the page that searches for a new
 * member. The two pages never call each other back: the picker sends an add event to the shared
 * works holder, and the form learns of the member when onWorksState() receives a new edit state.
 * Deleting goes the same way. save() derives the group's price and count from the loaded members,
 * sends the work and closes the form at once.
 */
#include "ui/screens/settings_works/settings_work_group_screen.h"
#include "ui/widgets/form_kit.h"

#include "bloc/setting_work/setting_work_bloc.h"
#include "constants/constants_localized.h"
#include "core/helpers/number_helper.h"
#include "l10n/app_localizations.h"
#include "ui/router/navigator.h"
#include "ui/themes/theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/loader_widget.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/type_ahead_field.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The plain works of the section and type whose title holds the text.
QCoro::Task<QList<TypeAheadField::Suggestion>> suggestWorks(
    std::shared_ptr<SettingWorkBloc> holder, QString section, qint64 type, QString text)
{
    // The arguments were taken by value because the coroutine can be suspended here, and
    // references to the caller's variables might not last until it resumes. The shared pointer
    // keeps the holder alive for the same time.
    const QList<SettingWorkEntity> works = co_await holder->searchWorks(section, type, text, 0);
    QList<TypeAheadField::Suggestion> found;
    for (const SettingWorkEntity& work : works) {
        TypeAheadField::Suggestion suggestion;
        suggestion.text = work.title.value_or(QString());
        // The whole work travels with the suggestion, so the picker gets it on choice without a
        // second lookup.
        suggestion.value = QVariant::fromValue(work);
        found.push_back(suggestion);
    }
    co_return found;
}

} // namespace

SettingsWorkGroupScreen::SettingsWorkGroupScreen(SettingApplicabilityEntity applicability,
    std::optional<SettingWorkEntity> work, WorksCatalogueHolders holders, QWidget* parent)
    : WorkForm(std::move(applicability), std::move(work), parent)
    , m_holders(std::move(holders))
{
    addTypeAndUnit();
    addList(true);
    connect(m_save, &QPushButton::clicked, this, &SettingsWorkGroupScreen::save);
    connect(addButton(), &QPushButton::clicked, this, &SettingsWorkGroupScreen::openPicker);
    connectHolders();
}

SettingsWorkGroupScreen::~SettingsWorkGroupScreen() = default;

// Called from the constructor and again on each show until the holders resolve. m_connected limits
// the subscription and the init event to one time, and subscribing first means the answer is not
// missed.
void SettingsWorkGroupScreen::connectHolders()
{
    if (m_connected || !m_holders.resolve(this))
        return;
    m_connected = true;
    connect(m_holders.works.get(), &StateHolder::changed, this, &SettingsWorkGroupScreen::onWorksState);
    m_holders.works->add(SettingWorkEditInitEvent {m_work});
}

void SettingsWorkGroupScreen::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    connectHolders();
}

void SettingsWorkGroupScreen::retranslate()
{
    const auto loc = l10n();
    retranslateForm({loc->work_group(), loc->field_name_group(), loc->validation_group_name_empty(), loc->work_types(),
        loc->add_work_type()});
    // Unit names and formatted prices are baked into the cards, so they are rebuilt for the new
    // language.
    showMembers();
}

// Only the edit state matters here. It arrives after the init event, ends the loading and replaces
// the member list as a whole.
void SettingsWorkGroupScreen::onWorksState()
{
    if (const auto* edit = std::get_if<SettingWorkEditInitState>(&m_holders.works->state())) {
        m_members = edit->groups;
        setLoading(false);
        showMembers();
    }
}

void SettingsWorkGroupScreen::showMembers()
{
    setLoading(isLoading());
    clearCards();
    m_memberTexts.clear();
    // No value means the members have not arrived yet, which differs from an empty list: an empty
    // group can be saved, an unloaded one cannot.
    if (!m_members)
        return;
    const auto loc = l10n();
    const QStringList units = getMeasurementWork(*loc);
    const NumberFormat money = NumberHelper::formatterCurrency();
    for (int i = 0; i < m_members->size(); ++i) {
        const SettingWorkGroupEntity& member = (*m_members)[i];
        // A member without its work object still gets a card, with an empty title and a price of
        // 0. Skipping it would shift the positions that deleteMember() sends.
        const SettingWorkEntity work = member.settingWorkObj ? *member.settingWorkObj : SettingWorkEntity();
        const QString title = work.title.value_or(QString());
        const qint64 unit = work.measurement.value_or(0);
        const QString unitName = unit >= 0 && unit < units.size() ? units[unit] : QString();
        const QString price = money.format(work.price.value_or(0.0));
        addCard(
            QStringLiteral("memberCard"),
            [&](QFrame* card, QHBoxLayout* row) {
                auto* texts = new QVBoxLayout;
                auto* titleLabel = new QLabel(title, card);
                titleLabel->setWordWrap(true);
                // The bold tags make the label read its text as HTML, so the formatted price is
                // escaped before it goes in. m_memberTexts keeps the same line without markup.
                auto* priceLabel = new QLabel(
                    unitName + QStringLiteral(" <b>") + price.toHtmlEscaped() + QStringLiteral("</b>"), card);
                texts->addWidget(titleLabel);
                texts->addWidget(priceLabel);
                row->addLayout(texts, 1);
            },
            [this, i] { deleteMember(i); });
        m_memberTexts << QStringList {title, unitName + QLatin1Char(' ') + price};
    }
}

// The event carries a position, not a member, so m_members has to stay in the order in which the
// holder delivered it. The card goes away when the next edit state arrives.
void SettingsWorkGroupScreen::deleteMember(int position)
{
    const auto loc = l10n();
    if (MessageBox::question(this, loc->confirm_delete_work_type(), loc->yes(), loc->cancel())
        == MessageBox::Answer::Confirm)
        m_holders.works->add(SettingWorkGroupDeleteEvent {position});
}

void SettingsWorkGroupScreen::openPicker()
{
    Navigator* nav = navigator();
    if (!nav || !m_connected)
        return;
    // The picker gets the type now selected in the box, not the one stored in m_work, so the
    // search follows a change that is not saved yet. The m_connected test matters because the
    // dialog uses the holders without resolving them itself.
    nav->push(nav->makePage<WorkGroupDialog>(m_applicability, m_type->currentIndex(), m_work, m_holders));
}

void SettingsWorkGroupScreen::save()
{
    if (m_name->text().isEmpty()) {
        m_nameError->show();
        return;
    }
    // Before the members have loaded the price and count would be guesses.
    if (isLoading() || !m_members || !m_connected)
        return;
    m_work.measurement = m_unit->currentIndex();
    m_work.title = m_name->text();
    m_work.type = m_type->currentIndex();
    m_work.applicability_uuid = m_applicability.uuid.value_or(QString());
    m_work.isGroup = 1;
    m_work.isDefault = 0;
    // Counts each member, including one without a work object, although such a member adds nothing
    // to the price.
    m_work.worksCount = m_members->size();
    // The group's price is the plain sum of its members' prices. Members at 100 and 250 and a
    // third without a price give 100 + 250 + 0 = 350; an empty group gives 0.
    double price = 0.0;
    for (const SettingWorkGroupEntity& member : *m_members)
        price += member.settingWorkObj ? member.settingWorkObj->price.value_or(0.0) : 0.0;
    m_work.price = price;
    // The form does not wait for the result of the save: the page is popped as soon as the event
    // is handed over.
    m_holders.works->add(SettingWorkSaveEvent {m_work});
    if (Navigator* nav = navigator())
        nav->pop();
}

// The holders must already be resolved: the works pointer is copied into the search callback here,
// and add() uses it without a test.
WorkGroupDialog::WorkGroupDialog(SettingApplicabilityEntity applicability, qint64 type, SettingWorkEntity group,
    WorksCatalogueHolders holders, QWidget* parent)
    : Page(parent)
    , m_applicability(std::move(applicability))
    , m_type(type)
    , m_group(std::move(group))
    , m_holders(std::move(holders))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_bar = new AppBar(this);
    m_add = m_bar->addTextAction();
    layout->addWidget(m_bar);
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("pickerCard"));
    card->setStyleSheet(
        QStringLiteral("#pickerCard { background: %1; border-radius: 4px; }").arg(currentTheme(this).card.name()));
    auto* cardLayout = new QVBoxLayout(card);
    // The holder is kept alive by each search, whatever happens to the dialog meanwhile.
    std::shared_ptr<SettingWorkBloc> works = m_holders.works;
    // Section and type are copied into locals so that the search callback does not need the dialog
    // itself.
    const QString section = m_applicability.uuid.value_or(QString());
    const qint64 workType = m_type;
    m_field = new TypeAheadField(
        [works, section, workType](QString text) -> QCoro::Task<QList<TypeAheadField::Suggestion>> {
            return suggestWorks(works, section, workType, std::move(text));
        },
        card);
    cardLayout->addWidget(m_field);
    m_hint = new QLabel(card);
    m_hint->setStyleSheet(QStringLiteral("color: %1;").arg(currentTheme(this).danger.name()));
    m_hint->hide();
    cardLayout->addWidget(m_hint);
    layout->addWidget(card);
    layout->addStretch(1);

    connect(m_field, &TypeAheadField::chosen, this, [this](const QString&, const QVariant& value) {
        m_chosen = value.value<SettingWorkEntity>();
        m_hint->hide();
    });
    connect(m_field, &TypeAheadField::textEdited, this, [this](const QString& text) {
        // Text that no longer matches the chosen title drops the choice. After picking "Painting"
        // and deleting its last letter, m_chosen is empty and add() refuses, so a work other than
        // the one named in the field is not added.
        if (m_chosen && m_chosen->title.value_or(QString()) != text)
            m_chosen.reset();
    });
    connect(m_add, &QPushButton::clicked, this, &WorkGroupDialog::add);
}

WorkGroupDialog::~WorkGroupDialog() = default;

void WorkGroupDialog::retranslate()
{
    const auto loc = l10n();
    m_bar->setTitle(loc->add_work_type());
    m_add->setText(loc->add());
    m_field->setLabel(loc->work_type());
    m_field->setPlaceholder(loc->work_type());
    m_field->setNotFoundText(loc->not_found());
    m_hint->setText(loc->not_found());
}

void WorkGroupDialog::add()
{
    // Nothing chosen: stay open and say so.
    if (!m_chosen) {
        m_hint->show();
        return;
    }
    SettingWorkGroupFields fields;
    // A group that has not been stored yet has no id, and the member's groupId then stays unset.
    if (m_group.id)
        fields.groupId = m_group.id;
    fields.settingWork = m_chosen->id;
    fields.uuid = QString();
    // The new member gets its own copies of the group and the chosen work, so it does not depend
    // on this dialog, which is popped next.
    m_holders.works->add(SettingWorkGroupAddEvent {SettingWorkGroupEntity(
        fields, std::make_shared<SettingWorkEntity>(m_group), std::make_shared<SettingWorkEntity>(*m_chosen))});
    if (Navigator* nav = navigator())
        nav->pop();
}
