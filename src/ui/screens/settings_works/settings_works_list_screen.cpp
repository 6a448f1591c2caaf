/*
 * Shows the works of one catalogue section for the selected work type, filtered by the search
 * text, as a column of clickable cards. User input does not change the rows directly: the search
 * text, the type switch and a matching sync state send a request to the works holder, and its
 * state change brings back a list that is stored in m_works and drawn by rebuilding the cards. The
 * add button, the cards and their menus open the edit forms, ask the sync engine to send a work,
 * or delete one. The optional m_works tells "not loaded yet" (a loader) from "loaded but empty"
 * (no rows), so the two must stay distinct.
 */
#include "ui/screens/settings_works/settings_works_list_screen.h"

#include "bloc/setting_work/setting_work_bloc.h"
#include "bloc/sync/bloc/sync_state.h"
#include "constants/constants_localized.h"
#include "core/helpers/number_helper.h"
#include "core/services/sync_engine.h"
#include "l10n/app_localizations.h"
#include "ui/router/navigator.h"
#include "ui/router/router.h"
#include "ui/screens/settings_works/catalogue_tour.h"
#include "ui/themes/theme.h"
#include "ui/widgets/ai/ai_mic_button.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/click_action.h"
#include "ui/widgets/loader_widget.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/speed_dial.h"
#include "ui/widgets/wrapping_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// The order matters here. The widgets must exist before connectWhenReady(), because
// connectHolders() reads the search text for its first request, and before showWorks(), which
// fills the row column and styles the switch buttons.
SettingsWorksListScreen::SettingsWorksListScreen(
    SettingApplicabilityEntity applicability, QString searchText, WorksCatalogueHolders holders, QWidget* parent)
    : ListPage(QString(), std::function<void()>(), parent)
    , m_applicability(std::move(applicability))
    , m_holders(std::move(holders))
{
    // A long section title is cut, not widening the page.
    bar()->titleLabel()->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    auto* top = new QWidget(this);
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(12, 8, 12, 8);
    m_search = new QLineEdit(std::move(searchText), top);
    m_search->setClearButtonEnabled(true);
    m_search->setStyleSheet(QStringLiteral("font-size: 18px;"));
    topLayout->addWidget(m_search);
    auto* switchRow = new QHBoxLayout;
    m_installation = new QPushButton(top);
    m_demolition = new QPushButton(top);
    switchRow->addWidget(m_installation, 1);
    switchRow->addWidget(m_demolition, 1);
    topLayout->addLayout(switchRow);
    // The search and the switch stand over the rows' readable column.
    setHeader(holdAtReadableWidth(top, this));

    // The rows show their own loader until the works arrive.
    const ScrollColumn scroll = makeScrollColumn(this, QMargins(8, 4, 8, 90));
    m_rowsHost = scroll.content;
    m_rows = scroll.column;
    // This stretch stays the last item of the column for good. It pushes the cards to the top, and
    // showWorks() counts on it when it clears and inserts rows.
    m_rows->addStretch();
    setBody(scroll.area);
    showLoaded(true);

    m_add = new SpeedDial(this, 0.9);
    // The order of these two actions is their index: retranslate() sets the group text on 0 and
    // the single work text on 1. A new action in between needs the texts there moved too.
    m_add->addAction(QStringLiteral("folder"), [this] { openForm(nullptr, true); });
    m_add->addAction(QStringLiteral("document-new"), [this] { openForm(nullptr, false); });
    QWidget* floating = m_add->endAligned();
    setFloatingButton(floating);
    // The callback may run after the page is gone, so it holds a guarded pointer that turns null
    // with the page instead of a bare this.
    QPointer<SettingsWorksListScreen> self(this);
    AiMicButton::offerOn(
        this, static_cast<QBoxLayout*>(floating->layout()), 1, AiMode::works, m_applicability.uuid, [self] {
            if (self)
                self->refreshFromAssistant();
        });

    // Both buttons share one toggle. That works because showWorks() disables the button of the
    // current type, so a click can come only from the other one.
    connect(m_installation, &QPushButton::clicked, this, &SettingsWorksListScreen::changeType);
    connect(m_demolition, &QPushButton::clicked, this, &SettingsWorksListScreen::changeType);
    connect(m_search, &QLineEdit::textChanged, this, [this] { load(); });
    connectWhenReady();
    showWorks();
}

SettingsWorksListScreen::~SettingsWorksListScreen() = default;

// Returns false before anything is connected when the holders cannot be resolved, so a later
// attempt does not double the connections. The signals are connected before the first request goes
// out, so its answer cannot be missed.
bool SettingsWorksListScreen::connectHolders()
{
    if (!m_holders.resolve(this))
        return false;
    connect(m_holders.works.get(), &StateHolder::changed, this, &SettingsWorksListScreen::onWorksState);
    connect(m_holders.sync.get(), &SyncEngine::stateChanged, this, &SettingsWorksListScreen::onSyncState);
    m_holders.works->add(SettingWorkInitEvent {m_applicability, m_type, m_search->text()});
    return true;
}

void SettingsWorksListScreen::reload()
{
    load();
}

void SettingsWorksListScreen::offerTour()
{
    // Only over a list with a first row to point at; otherwise again at the next opening.
    QPointer<SettingsWorksListScreen> self(this);
    CatalogueTour::offer(this, CatalogueTour::storageOf(this), PreferenceKeys::tutorialWorksShown, [self] {
        QList<TourTarget> targets;
        // An empty target list is returned while the works are loading, when there are none, or
        // once the page is gone.
        if (self && self->m_works && !self->m_works->isEmpty() && self->m_firstMenu) {
            targets << TourTarget {QStringLiteral("MenuButton"), self->m_firstMenu,
                self->l10n()->tutorial_works_edit_existing()}
                    << TourTarget {QStringLiteral("AddButton"), self->m_add, QString()};
        }
        return targets;
    });
}

QString SettingsWorksListScreen::titleText() const
{
    return m_applicability.title.value_or(QString()) + QStringLiteral(" / ") + l10n()->work_types();
}

// The row texts are made when the cards are built, so a language change has to rebuild the cards
// as well as rename the fixed widgets.
void SettingsWorksListScreen::retranslate()
{
    const auto loc = l10n();
    bar()->setTitle(titleText());
    m_search->setPlaceholderText(loc->search_works());
    m_installation->setText(loc->installation());
    m_demolition->setText(loc->demolition());
    m_add->setToolTip(loc->add());
    m_add->setActionText(0, loc->add_work_group());
    m_add->setActionText(1, loc->add_work_type());
    showWorks();
}

// Before the holders are connected this does nothing, and no input is lost: connectHolders() sends
// the type and search text as they stand at that moment.
void SettingsWorksListScreen::load()
{
    if (isConnected())
        m_holders.works->add(SettingWorkInitEvent {m_applicability, m_type, m_search->text()});
}

// The redraw moves the switch highlight at once. The cards come from m_works, so they change type
// only when the holder delivers the new list.
void SettingsWorksListScreen::changeType()
{
    m_type = m_type == 0 ? 1 : 0;
    load();
    showWorks();
}

void SettingsWorksListScreen::onWorksState()
{
    const SettingWorkState& state = m_holders.works->state();
    if (const auto* list = std::get_if<SettingWorkInitState>(&state)) {
        m_works = list->works;
        showWorks();
    } else if (const auto* error = std::get_if<SettingWorkErrorState>(&state)) {
        if (error->operation == QStringLiteral("order") || error->operation == QStringLiteral("clear")
            || error->operation == QStringLiteral("import") || error->operation == QStringLiteral("export"))
            return; // the sections page's own
        // A failed load, save or delete: said at once, and no progress row left behind.
        if (!m_works) {
            // An empty list, not an unset one, takes the loader away. If a list was already
            // loaded, it stays on screen under the error message.
            m_works = QList<SettingWorkEntity>();
            showWorks();
        }
        showError(l10n()->calc_error(), 3000);
    }
}

void SettingsWorksListScreen::refreshFromAssistant()
{
    load();
}

// Other sync states are ignored; only the one for a single work makes the list load again.
void SettingsWorksListScreen::onSyncState()
{
    if (m_holders.sync->stateName() == QLatin1String(SyncSettingWorkState::name))
        load();
}

QList<QStringList> SettingsWorksListScreen::rowTexts() const
{
    return m_rowTexts;
}

// Rebuilds the whole column from m_works and keeps m_rowTexts and m_firstMenu in step with it.
// Call it after each change of m_works, since the card handlers hold row indexes into that list.
void SettingsWorksListScreen::showWorks()
{
    const Theme theme = currentTheme(this);
    const auto loc = l10n();
    // Both buttons get the same sheet, but it applies only to the disabled state, so the button of
    // the current type is the one drawn as selected.
    const QString selected
        = QStringLiteral("QPushButton:disabled { background: %1; color: %2; border-radius: 4px; padding: 8px; }")
              .arg(theme.primary.name(), theme.onPrimary.name());
    m_installation->setEnabled(m_type != 0);
    m_demolition->setEnabled(m_type != 1);
    m_installation->setStyleSheet(selected);
    m_demolition->setStyleSheet(selected);

    // takeAt() hands over the layout item but not its widget, so both are deleted. The loop stops
    // at one item, the stretch: with three cards the count is 4 and three passes run. A loader
    // left from the previous draw goes the same way.
    while (m_rows->count() > 1) {
        QLayoutItem* item = m_rows->takeAt(0);
        delete item->widget();
        delete item;
    }
    m_rowTexts.clear();
    // The button it pointed to has just been deleted with its card, and the tour reads this
    // pointer later.
    m_firstMenu = nullptr;
    if (!m_works) {
        m_rows->insertWidget(0, new LoaderWidget(QString(), m_rowsHost));
        return;
    }
    const QStringList units = getMeasurementWork(*loc);
    const NumberFormat money = NumberHelper::formatterCurrency();
    for (int i = 0; i < m_works->size(); ++i) {
        const SettingWorkEntity& work = (*m_works)[i];
        const bool group = work.isGroup.value_or(0) >= 1;
        auto* card = new QFrame(m_rowsHost);
        onClick(card, [this, i] { editWork(i); });
        // The name ties the sheet below to the card alone, so its labels do not take on the
        // background and the radius.
        card->setObjectName(QStringLiteral("workCard"));
        card->setCursor(Qt::PointingHandCursor);
        card->setStyleSheet(QStringLiteral("#workCard { background: %1; border-radius: 4px; }").arg(theme.card.name()));
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(12, 8, 4, 8);
        auto* texts = new QVBoxLayout;
        const QString labelText = group ? loc->work_group() : loc->work_type();
        auto* label = new QLabel(labelText, card);
        label->setStyleSheet(
            QStringLiteral("font-size: 10px; color: %1;").arg((group ? theme.groupMark : theme.primary).name()));
        const QString titleText = work.title.value_or(QString());
        auto* title = new WrappingLabel(card);
        title->setText(titleText);
        const qint64 unit = work.measurement.value_or(0);
        // A missing measurement counts as 0 and picks the first unit. A value outside the list,
        // such as -1 or units.size(), gives no name instead of reading past the list.
        const QString unitName = unit >= 0 && unit < units.size() ? units[unit] : QString();
        const QString priceLine = unitName + QStringLiteral(", ") + money.format(work.price.value_or(0.0))
            + QLatin1Char(' ') + (work.isTop.value_or(0) == 1 ? QStringLiteral(", TOP10") : QStringLiteral(" "));
        // A group counts the works inside it, a single work counts its materials.
        const QString countLine = group ? loc->works_count(static_cast<int>(work.worksCount.value_or(0)))
                                        : loc->materials_count_label(static_cast<int>(work.materialCount.value_or(0)));
        auto* line = new QHBoxLayout;
        auto* price = new QLabel(priceLine, card);
        auto* count = new QLabel(countLine, card);
        count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        line->addWidget(price, 1);
        line->addWidget(count);
        texts->addWidget(label);
        texts->addWidget(title);
        texts->addLayout(line);
        row->addLayout(texts, 1);
        auto* menuButton = new QToolButton(card);
        menuButton->setText(QStringLiteral("⋮"));
        menuButton->setAutoRaise(true);
        menuButton->setPopupMode(QToolButton::InstantPopup);
        menuButton->setStyleSheet(QStringLiteral("QToolButton { color: %1; font-size: 20px; padding: 0 6px; } "
                                                 "QToolButton::menu-indicator { image: none; width: 0; }")
                                      .arg(theme.bodyText.name()));
        // setMenu() does not take ownership, so the button is made the parent and the menu is
        // deleted together with its card.
        auto* menu = new QMenu(menuButton);
        menu->addAction(loc->sync(), this, [this, i] { syncWork(i); });
        menu->addAction(loc->edit(), this, [this, i] { editWork(i); });
        menu->addAction(loc->delete_(), this, [this, i] { deleteWork(i); });
        menuButton->setMenu(menu);
        row->addWidget(menuButton);
        if (i == 0)
            m_firstMenu = menuButton;
        // Cards 0 to i-1 are already in place, so index i puts this one after them and before the
        // stretch.
        m_rows->insertWidget(i, card);
        m_rowTexts << QStringList {labelText, titleText, priceLine, countLine};
    }
}

void SettingsWorksListScreen::syncWork(int index)
{
    if (!m_works || index < 0 || index >= m_works->size())
        return;
    m_holders.sync->add(SyncRequest {QString::fromLatin1(SyncEvents::syncSettingWork),
        {{QString::fromLatin1(SyncEvents::uuidKey), (*m_works)[index].uuid.value_or(QString())}}});
}

void SettingsWorksListScreen::editWork(int index)
{
    if (!m_works || index < 0 || index >= m_works->size())
        return;
    // A copy keeps the pointer passed to openForm() valid for the whole call, whatever happens to
    // m_works meanwhile.
    const SettingWorkEntity work = (*m_works)[index];
    openForm(&work, work.isGroup.value_or(0) >= 1);
}

// A null work means a new entry: the "settingWork" argument is then left out and the form gets
// only the section. The group flag picks the route, so for an existing work it must match its own
// isGroup.
void SettingsWorksListScreen::openForm(const SettingWorkEntity* work, bool group)
{
    Navigator* nav = navigator();
    if (!nav)
        return;
    QVariantMap arguments {{QStringLiteral("applicability"), QVariant::fromValue(m_applicability)}};
    if (work)
        arguments.insert(QStringLiteral("settingWork"), QVariant::fromValue(*work));
    nav->pushNamed(QString::fromLatin1(group ? Routes::settingsWorksGroup : Routes::settingsWorksEdit), arguments);
}

void SettingsWorksListScreen::deleteWork(int index)
{
    if (!m_works || index < 0 || index >= m_works->size())
        return;
    const auto loc = l10n();
    // Copied before the question, so the work deleted is the one the user was asked about, even if
    // the list is replaced while the box is open.
    const SettingWorkEntity work = (*m_works)[index];
    if (MessageBox::question(this, loc->confirm_delete_work(), loc->yes(), loc->cancel())
        != MessageBox::Answer::Confirm)
        return;
    // The local delete goes first, then the server's notice.
    m_holders.works->add(SettingWorkDeleteEvent {work});
    m_holders.sync->add(SyncRequest {QString::fromLatin1(SyncEvents::syncSettingWorkDelete),
        {{QString::fromLatin1(SyncEvents::uuidKey), work.uuid.value_or(QString())}}});
}
