/*
 * Shows the child rubrics and the materials of one rubric, with search, paging and a menu for each
 * material. User actions become events added to the holders, and the answers come back through the
 * on...State() handlers, which update the cached lists and redraw. The holders may serve several
 * stacked pages, so handlers check whether an answer concerns this one before acting on some of
 * them. Material cards are made in batches while scrolling and reused when the list changes, so
 * card i stands for row i of m_materials. Deletions go to the materials holder and, by uuid, to
 * the sync engine.
 */
#include "ui/screens/settings_materials/settings_materials_screen.h"

#include "bloc/setting_material/edit/setting_material_edit_bloc.h"
#include "bloc/setting_material/setting_material_bloc.h"
#include "bloc/setting_rubric/setting_rubric_bloc.h"
#include "core/services/sync_engine.h"
#include "ground/string_extension.h"
#include "l10n/app_localizations.h"
#include "ui/router/navigator.h"
#include "ui/router/router.h"
#include "ui/screens/settings_works/catalogue_tour.h"
#include "ui/themes/theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/click_action.h"
#include "ui/widgets/loader_widget.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/my_float_button.h"
#include "ui/widgets/network_picture.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/wrapping_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kBatch = 14; // the least batch of cards; the rest follow as the list scrolls

// Removing an item from a layout leaves its widget alive and visible, so both are deleted.
// Material cards do not pass through here, since they are hidden and reused.
void clearRows(QVBoxLayout* rows)
{
    while (QLayoutItem* item = rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

} // namespace

SettingsMaterialsScreen::SettingsMaterialsScreen(
    std::optional<SettingRubricEntity> rubric, CatalogueScreenHolders holders, QWidget* parent)
    : ListPage(
        QString::fromLatin1(Routes::settingsMaterials), [this] { addMaterial(); }, parent)
    , m_rubric(std::move(rubric))
    , m_holders(std::move(holders))
{
    // A long rubric title is cut to the space left in the bar instead of widening the window.
    bar()->titleLabel()->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bar()->titleLabel()->setAlignment(Qt::AlignCenter);
    m_menu = bar()->addMenuButton();

    m_searchStrip = new QWidget(this);
    m_searchStrip->setObjectName(QStringLiteral("searchStrip"));
    auto* stripLayout = new QHBoxLayout(m_searchStrip);
    stripLayout->setContentsMargins(12, 6, 12, 6);
    m_search = new QLineEdit(m_searchStrip);
    m_search->setClearButtonEnabled(true);
    m_search->setMinimumHeight(40);
    m_search->setStyleSheet(QStringLiteral("font-size: 18px;"));
    m_search->addAction(QIcon::fromTheme(QStringLiteral("edit-find")), QLineEdit::LeadingPosition);
    stripLayout->addWidget(m_search);
    setHeader(m_searchStrip);

    // The rubrics and the materials show their own loaders until they arrive.
    auto* area = makeScrollArea(this);
    m_scroll = area;
    m_content = new QWidget(area);
    auto* content = new QVBoxLayout(m_content);
    content->setContentsMargins(8, 4, 8, 60);
    content->setSpacing(6);
    m_rubricHost = new QWidget(m_content);
    m_rubricRows = new QVBoxLayout(m_rubricHost);
    m_rubricRows->setContentsMargins(0, 0, 0, 0);
    m_materialHost = new QWidget(m_content);
    m_materialRows = new QVBoxLayout(m_materialHost);
    m_materialRows->setContentsMargins(0, 0, 0, 0);
    content->addWidget(m_rubricHost);
    content->addWidget(m_materialHost);
    content->addStretch(1);
    area->setWidget(m_content);
    setBody(m_scroll);
    showLoaded(true);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // Starts 400 px before the end, so new cards are there before the user reaches it: with a
        // maximum of 2000, any position above 1600 asks for more.
        if (value > m_scroll->verticalScrollBar()->maximum() - 400)
            appendMaterialCards();
    });

    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        // A search replaces browsing, so the rubrics are hidden as long as there is text, and
        // clearing the field brings them back.
        m_rubricHost->setVisible(text.isEmpty());
        // Before the connection the holder may still be null. Text typed that early is not lost,
        // because connectHolders() sends the field's content.
        if (isConnected())
            m_holders.materials->add(SettingMaterialSelectRubricEvent {m_rubric, text});
    });
    connectWhenReady();
}

SettingsMaterialsScreen::~SettingsMaterialsScreen() = default;

// Returns false without connecting anything while a holder is missing, so it can be tried again.
// Once it has succeeded it must not run again, as every signal would then be handled twice. It
// reads the search field, so the constructor must have built that first.
bool SettingsMaterialsScreen::connectHolders()
{
    if (!m_holders.resolve(this))
        return false;
    // The signals are connected before the events are added, so an answer that comes at once is
    // not missed.
    connect(m_holders.materials.get(), &StateHolder::changed, this, &SettingsMaterialsScreen::onMaterialsState);
    connect(m_holders.rubrics.get(), &StateHolder::changed, this, &SettingsMaterialsScreen::onRubricsState);
    connect(m_holders.materialEdit.get(), &StateHolder::changed, this, &SettingsMaterialsScreen::onEditState);
    m_holders.rubrics->add(SettingRubricSelectRubricEvent {m_rubric});
    loadParent();
    m_holders.materials->add(SettingMaterialSelectRubricEvent {m_rubric, m_search->text()});
    m_holders.sync->add(SyncRequest {QString::fromLatin1(SyncEvents::syncGetSettingMaterials), {}});
    return true;
}

// Looks up the rubric above this one and, when found, puts a button for it in the bar. A page
// without a rubric, or with a parentId of 0 or less, has no level above and gets no button; a
// failed lookup ends the same way.
QCoro::Task<> SettingsMaterialsScreen::loadParent()
{
    m_parent.reset();
    if (!m_rubric || m_rubric->parentId <= 0)
        co_return;
    QPointer<SettingsMaterialsScreen> self(this);
    // Held locally so that the holder outlives the wait even if the page does not.
    std::shared_ptr<SettingRubricBloc> rubrics = m_holders.rubrics;
    std::optional<SettingRubricEntity> parent;
    try {
        parent = co_await rubrics->getParent(*m_rubric);
    } catch (const std::exception&) {
        co_return;
    }
    if (!self || !parent)
        co_return;
    m_parent = parent;
    // The button is created once; goUp() reads m_parent at the click, so a later parent needs no
    // new button.
    if (!m_leading) {
        m_leading = new QToolButton(bar());
        m_leading->setAutoRaise(true);
        m_leading->setText(QStringLiteral("‹"));
        m_leading->setStyleSheet(QStringLiteral("QToolButton { color: %1; font-size: 28px; padding: 0 10px; }")
                                     .arg(currentTheme(this).onPrimary.name()));
        connect(m_leading, &QToolButton::clicked, this, &SettingsMaterialsScreen::goUp);
        bar()->setLeading(m_leading);
    }
}

// The targets come from a callback that checks the page first, as it may be gone when the callback
// runs; the tour then gets an empty list. The widgets and texts are also read at that moment.
void SettingsMaterialsScreen::offerTour()
{
    QPointer<SettingsMaterialsScreen> self(this);
    CatalogueTour::offer(this, CatalogueTour::storageOf(this), PreferenceKeys::tutorialMaterialsShown, [self] {
        QList<TourTarget> targets;
        if (self) {
            const auto loc = self->l10n();
            targets << TourTarget {QStringLiteral("SearchBar"), self->m_search, loc->tutorial_find_materials_quickly()}
                    << TourTarget {QStringLiteral("AddButton"), self->addButton(), loc->tutorial_add_new_materials()};
        }
        return targets;
    });
}

// Requires connected holders, since both are used without a check. The current search text is
// kept, and the rows change only when the answers arrive.
void SettingsMaterialsScreen::reload()
{
    m_holders.rubrics->add(SettingRubricSelectRubricEvent {m_rubric});
    m_holders.materials->add(SettingMaterialSelectRubricEvent {m_rubric, m_search->text()});
}

QString SettingsMaterialsScreen::titleText() const
{
    // The top rubric carries the internal title "root", which is replaced by a translated heading.
    if (!m_rubric || m_rubric->title == QStringLiteral("root"))
        return l10n()->text_materials();
    return m_rubric->title;
}

void SettingsMaterialsScreen::retranslate()
{
    const auto loc = l10n();
    bar()->setTitle(titleText());
    m_search->setPlaceholderText(loc->search_materials());
    addButton()->setText(loc->add());
    QMenu* menu = m_menu->menu();
    // The actions are added again below, so without clearing each language change would lengthen
    // the menu.
    menu->clear();
    menu->addAction(QIcon::fromTheme(QStringLiteral("edit-delete")), loc->delete_unused_materials(), this,
        &SettingsMaterialsScreen::deleteUnused);
    showRubrics();
    // Starts the cards over from the first batch; rows further down return as the user scrolls.
    showMaterials();
}

void SettingsMaterialsScreen::onRubricsState()
{
    // Other states leave the present rows, or the loader, in place.
    if (const auto* fetched = std::get_if<RubricFetchedState>(&m_holders.rubrics->state())) {
        // The holder answers the screen that selected last; a deeper page's list is not ours.
        if (m_holders.rubrics->rubric() == m_rubric) {
            m_rubrics = fetched->rubrics;
            showRubrics();
        }
    }
}

// Takes over a new list, reports deleted unused materials to the sync engine, or shows an error,
// depending on the holder's state.
void SettingsMaterialsScreen::onMaterialsState()
{
    const SettingMaterialState& state = m_holders.materials->state();
    if (const auto* fetched = std::get_if<SettingMaterialFetchedState>(&state)) {
        // Decided before m_materials is replaced, because it compares with the old length. With 50
        // rows loaded, a requested answer with kept at 50 only adds rows, so cards are appended
        // and the scroll position stays. With kept at 0 the list is a different one and is shown
        // from the top.
        const bool nextPage = m_moreAsked && fetched->kept > 0 && m_materials && fetched->kept == m_materials->size();
        // Any fetched list ends the pending request, so the following page can be asked for.
        m_moreAsked = false;
        m_materials = fetched->materials;
        m_materialsComplete = fetched->complete;
        if (nextPage)
            appendMaterialCards();
        else
            showMaterials();
    } else if (const auto* removed = std::get_if<SettingMaterialUnusedDeletedState>(&state)) {
        // The page that sent the request reports the removals; others hearing the same state would
        // send the notices a second time.
        if (!m_deleteUnusedSent)
            return;
        m_deleteUnusedSent = false;
        // Without these notices the next materials download would bring them back.
        for (const QString& uuid : removed->uuids)
            m_holders.sync->add(SyncRequest {QString::fromLatin1(SyncEvents::syncSettingMaterialDelete),
                {{QString::fromLatin1(SyncEvents::uuidKey), uuid}}});
    } else if (const auto* error = std::get_if<SettingMaterialErrorState>(&state)) {
        // Both flags are dropped on an error, so that scrolling can ask for the page again and a
        // later deletion is not mistaken for this one.
        m_deleteUnusedSent = false;
        m_moreAsked = false;
        // Hidden pages hear the error as well, and this keeps them from showing it too.
        if (isVisible())
            showError(error->message);
    }
}

void SettingsMaterialsScreen::onEditState()
{
    const SettingMaterialEditState& state = m_holders.materialEdit->state();
    if (std::holds_alternative<SettingMaterialEditSavedState>(state)) {
        // The form closes right after sending its save event, so the list is refreshed here, once
        // the material has really been saved.
        m_holders.materials->add(SettingMaterialRefreshEvent {});
    } else if (const auto* error = std::get_if<SettingMaterialEditErrorState>(&state)) {
        if (isVisible())
            showError(error->message);
    }
}

// Mirrors what is on screen: empty while the rubrics are loading and during a search, when their
// host is hidden.
QStringList SettingsMaterialsScreen::rubricTitles() const
{
    QStringList titles;
    if (m_rubrics && m_search->text().isEmpty())
        for (const SettingRubricEntity& rubric : *m_rubrics)
            titles << rubric.title;
    return titles;
}

void SettingsMaterialsScreen::showRubrics()
{
    clearRows(m_rubricRows);
    m_rubricHost->setVisible(m_search->text().isEmpty());
    // No value means the answer is still awaited and shows a loader; an empty list is an answer
    // and shows no rows.
    if (!m_rubrics) {
        m_rubricRows->addWidget(new LoaderWidget(QString(), m_rubricHost));
        return;
    }
    const Theme theme = currentTheme(this);
    for (int i = 0; i < m_rubrics->size(); ++i) {
        auto* card = new QFrame(m_rubricHost);
        // The captured index matches m_rubrics because all the rows are rebuilt whenever a new
        // list is taken over.
        onClick(card, [this, i] { openRubric(i); });
        card->setObjectName(QStringLiteral("rubricCard"));
        // The name selector keeps the background and the rounded corners off the labels inside the
        // card.
        card->setStyleSheet(
            QStringLiteral("#rubricCard { background: %1; border-radius: 4px; }").arg(theme.card.name()));
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(16, 12, 12, 12);
        auto* title = new QLabel((*m_rubrics)[i].title, card);
        title->setWordWrap(true);
        row->addWidget(title, 1);
        auto* chevron = new QLabel(QStringLiteral("›"), card);
        chevron->setStyleSheet(QStringLiteral("font-size: 22px;"));
        row->addWidget(chevron);
        m_rubricRows->addWidget(card);
    }
}

// Resets the texts and m_built together, then refills the existing cards from row 0. If 40 cards
// exist and the new list has 10 rows, the first 10 are filled and shown again while the other 30
// stay hidden for later use.
void SettingsMaterialsScreen::showMaterials()
{
    m_materialTexts.clear();
    m_built = 0;
    for (const MaterialCard& card : m_cards)
        card.card->hide();
    appendMaterialCards();
}

// Fills the next batch of cards from m_built on, or asks for the next page when the loaded rows
// are used up. m_built is the number of rows shown, and it never exceeds the size of m_materials.
// Nothing happens before the first list has arrived.
void SettingsMaterialsScreen::appendMaterialCards()
{
    if (!m_materials)
        return;
    if (m_built == m_materials->size()) {
        // Every loaded row is shown: the next page follows, and its cards with it.
        if (!m_materialsComplete && !m_moreAsked && isConnected()) {
            // Set before the event is added, because onMaterialsState() needs it to recognise the
            // answer as a next page. It also stops further scrolling from asking twice.
            m_moreAsked = true;
            m_holders.materials->add(SettingMaterialMoreEvent {});
        }
        return;
    }
    // One style sheet for every card, set again only when the theme changed: a sheet
    // per card, or a new one on the host, costs a style pass over every card.
    const Theme theme = currentTheme(this);
    const QString sheet = QStringLiteral("#materialCard { background: %1; border-radius: 4px; } "
                                         "#materialSubtitle { color: %2; } "
                                         "#materialMenu { color: %3; font-size: 20px; padding: 0 6px; }")
                              .arg(theme.card.name(), theme.secondaryText.name(), theme.bodyText.name());
    if (m_materialHost->styleSheet() != sheet)
        m_materialHost->setStyleSheet(sheet);
    // A batch fills the view and a little more, so the list can scroll on to the next one
    // however tall the window is (a card is never under 50 px).
    const int batch = std::max(kBatch, m_scroll->viewport()->height() / 50 + 4);
    // The last batch is cut to the list: with 30 rows, 14 built and a batch of 14, end is 28, and
    // the next call stops at 30 instead of 42.
    const int end = std::min(static_cast<int>(m_materials->size()), m_built + batch);
    for (int i = m_built; i < end; ++i) {
        const SettingMaterialEntity& material = (*m_materials)[i];
        // Cards are added strictly in row order, so a missing one always belongs at the end, both
        // in m_cards and in the layout.
        if (i >= m_cards.size())
            m_cards.push_back(makeMaterialCard(i));
        // The reference is taken after push_back(), which may move the elements.
        const MaterialCard& card = m_cards[i];
        const QString title = material.title.value_or(QString());
        // A unit "kg" at a price of 150 reads "1 kg = 150.0".
        const QString subtitle = QStringLiteral("1 ") + material.unit.value_or(QString()) + QStringLiteral(" = ")
            + decimalText(material.price.value_or(0.0));
        card.title->setText(title);
        card.subtitle->setText(subtitle);
        const QUrl url = materialPictureUrl(material.code.value_or(QString()), material.uri.value_or(QString()), false);
        // A reused card that already has the right picture address is left alone.
        if (url != card.picture->url())
            card.picture->setUrl(url);
        card.card->show();
        m_materialTexts << QStringList {title, subtitle};
    }
    m_built = end;
}

// Builds an empty card at the end of the layout; appendMaterialCards() fills in the texts and the
// picture. The index is fixed for the card's lifetime, which works because a card is only ever
// reused for the same row number. The object names are those the host's style sheet refers to.
SettingsMaterialsScreen::MaterialCard SettingsMaterialsScreen::makeMaterialCard(int index)
{
    MaterialCard made;
    auto* card = new QFrame(m_materialHost);
    card->setObjectName(QStringLiteral("materialCard"));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(8, 6, 4, 6);
    made.picture = new NetworkPicture(card);
    made.picture->setFixedSize(48, 48);
    row->addWidget(made.picture);
    auto* texts = new QVBoxLayout;
    made.title = new WrappingLabel(card);
    made.subtitle = new QLabel(card);
    made.subtitle->setObjectName(QStringLiteral("materialSubtitle"));
    texts->addWidget(made.title);
    texts->addWidget(made.subtitle);
    row->addLayout(texts, 1);
    // The row menu is made when it is opened.
    auto* more = new QToolButton(card);
    more->setObjectName(QStringLiteral("materialMenu"));
    more->setText(QStringLiteral("⋮"));
    more->setAutoRaise(true);
    connect(more, &QToolButton::clicked, this, [this, index, more] { openMaterialMenu(index, more); });
    row->addWidget(more);
    m_materialRows->addWidget(card);
    made.card = card;
    return made;
}

// The actions carry the row index instead of a copy of the material, so each handler reads the
// current list and checks the index again when it runs.
void SettingsMaterialsScreen::openMaterialMenu(int index, QWidget* anchor)
{
    const auto loc = l10n();
    auto* menu = new QMenu(this);
    // popup() returns at once, so the menu deletes itself when it closes; otherwise every opening
    // would leave one behind as a child of the page.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(
        QIcon::fromTheme(QStringLiteral("go-up")), loc->sync(), this, [this, index] { syncMaterial(index); });
    menu->addAction(
        QIcon::fromTheme(QStringLiteral("document-edit")), loc->edit(), this, [this, index] { editMaterial(index); });
    menu->addAction(QIcon::fromTheme(QStringLiteral("edit-delete")), loc->delete_(), this,
        [this, index] { deleteMaterial(index); });
    menu->popup(anchor->mapToGlobal(QPoint(0, anchor->height())));
}

// The rubric's title becomes part of the route name, while the page's data travels as the
// argument.
void SettingsMaterialsScreen::openRubric(int index)
{
    if (!m_rubrics || index < 0 || index >= m_rubrics->size())
        return;
    const SettingRubricEntity rubric = (*m_rubrics)[index];
    if (Navigator* nav = navigator())
        nav->pushNamed(QString::fromLatin1(Routes::settingsMaterialsRubric) + QLatin1Char('/') + rubric.title,
            QVariant::fromValue(rubric));
}

// Has no effect until loadParent() has found the parent. The new page replaces this one, so going
// up does not pile up pages.
void SettingsMaterialsScreen::goUp()
{
    if (!m_parent || !m_rubric)
        return;
    if (Navigator* nav = navigator())
        nav->pushReplacementNamed(
            QString::fromLatin1(Routes::settingsMaterialsRubric) + QLatin1Char('/') + m_rubric->title,
            QVariant::fromValue(*m_parent));
}

void SettingsMaterialsScreen::addMaterial()
{
    QVariantMap arguments;
    // The key is present even at the top level, where an invalid QVariant says that there is no
    // rubric.
    arguments.insert(QStringLiteral("rubric"), m_rubric ? QVariant::fromValue(*m_rubric) : QVariant());
    if (Navigator* nav = navigator())
        nav->pushNamed(QString::fromLatin1(Routes::settingsMaterialsEdit), arguments);
}

// Sends just the uuid, taken from the current row; a material without one sends an empty string.
void SettingsMaterialsScreen::syncMaterial(int index)
{
    if (!m_materials || index < 0 || index >= m_materials->size() || !isConnected())
        return;
    m_holders.sync->add(SyncRequest {QString::fromLatin1(SyncEvents::syncSettingMaterial),
        {{QString::fromLatin1(SyncEvents::uuidKey), (*m_materials)[index].uuid.value_or(QString())}}});
}

// Works without connected holders, since it only passes copies of the rubric and the material to
// the form.
void SettingsMaterialsScreen::editMaterial(int index)
{
    if (!m_materials || index < 0 || index >= m_materials->size())
        return;
    QVariantMap arguments;
    arguments.insert(QStringLiteral("rubric"), m_rubric ? QVariant::fromValue(*m_rubric) : QVariant());
    arguments.insert(QStringLiteral("material"), QVariant::fromValue((*m_materials)[index]));
    if (Navigator* nav = navigator())
        nav->pushNamed(QString::fromLatin1(Routes::settingsMaterialsEdit), arguments);
}

void SettingsMaterialsScreen::deleteMaterial(int index)
{
    if (!m_materials || index < 0 || index >= m_materials->size() || !isConnected())
        return;
    // Copied before the question is asked: the list may be replaced while it is open, and the
    // index could then mean another material.
    const SettingMaterialEntity material = (*m_materials)[index];
    const auto loc = l10n();
    if (MessageBox::question(this, loc->material_delete_question(), loc->yes(), loc->cancel())
        != MessageBox::Answer::Confirm)
        return;
    // The holder removes the material, and the sync request passes on the same deletion by uuid.
    m_holders.materials->add(SettingMaterialDeleteEvent {material});
    m_holders.sync->add(SyncRequest {QString::fromLatin1(SyncEvents::syncSettingMaterialDelete),
        {{QString::fromLatin1(SyncEvents::uuidKey), material.uuid.value_or(QString())}}});
}

void SettingsMaterialsScreen::deleteUnused()
{
    if (!isConnected())
        return;
    const auto loc = l10n();
    if (MessageBox::question(this, loc->confirm_delete_unused_materials(), loc->yes(), loc->cancel())
        != MessageBox::Answer::Confirm)
        return;
    // Set before the event, so that onMaterialsState() accepts the answer however soon it comes.
    // The uuids to report are known only from that answer, which is why no sync request is sent
    // here.
    m_deleteUnusedSent = true;
    m_holders.materials->add(DeleteAllSettingMaterialsEvent {});
}
