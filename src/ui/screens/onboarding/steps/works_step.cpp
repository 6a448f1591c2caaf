/*
 * Lists the sections with their picked works and opens a page for picking more in one of them.
 * Picks live only in the cubit: a click adds or removes one there, and the change signal makes
 * each page rebuild its rows. The picker also runs searches as coroutines; results pass from
 * search() through m_found to showSuggestions(), and choose() maps a clicked row back to m_found
 * by index. Searches are numbered, so a late answer can't replace a newer one.
 */
#include "ui/screens/onboarding/steps/works_step.h"

#include "constants/constants_localized.h"
#include "cubit/wizard/wizard_cubit.h"
#include "cubit/wizard/wizard_numbers.h"
#include "ground/dev_log.h"
#include "l10n/app_localizations.h"
#include "ui/router/navigator.h"
#include "ui/screens/onboarding/wizard_widgets.h"
#include "ui/themes/theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/scroll_column.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A section without a uuid gets the empty key, under which its picks are then looked up.
QString keyOf(const SettingApplicabilityEntity& section)
{
    return section.uuid.value_or(QString());
}

// A work's quantity with its unit ("12,5 кв.м.", "12.5 sq.m."); a unit outside the
// list shows the number alone.
QString quantityOf(double quantity, const SettingWorkEntity& work, const AppLocalizations& loc)
{
    // A work without a measurement asks for entry -1, which value() answers with an empty text, so
    // no unit is added.
    const QString unit = getMeasurementWork(loc).value(int(work.measurement.value_or(-1)));
    // The no-break space keeps the number and its unit on one line.
    return unit.isEmpty() ? WizardNumbers::quantity(quantity)
                          : WizardNumbers::quantity(quantity) + QChar(0x00A0) + unit;
}

} // namespace

// ---- works page -------------------------------------------------------------

WizardWorksStep::WizardWorksStep(std::shared_ptr<WizardCubit> cubit, QWidget* parent)
    : QWidget(parent)
    , m_cubit(std::move(cubit))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_busy = new QProgressBar(this);
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setMaximumWidth(120);
    layout->addStretch(1);
    layout->addWidget(m_busy, 0, Qt::AlignCenter);
    layout->addStretch(1);
    auto* scroll = makeScrollArea(this);
    m_scroll = scroll;
    m_list = new QWidget(scroll);
    m_cards = new QVBoxLayout(m_list);
    m_cards->setContentsMargins(16, 8, 16, 16);
    m_cards->setSpacing(10);
    scroll->setWidget(m_list);
    layout->addWidget(scroll, 100);
    connect(m_cubit.get(), &StateHolder::changed, this, &WizardWorksStep::rebuild);
    rebuild();
}

void WizardWorksStep::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        rebuild();
    QWidget::changeEvent(event);
}

QStringList WizardWorksStep::sectionStatuses() const
{
    QStringList texts;
    for (const QLabel* label : m_statuses)
        texts << label->text();
    return texts;
}

QStringList WizardWorksStep::pickRowTexts() const
{
    // Three texts for each pick: title, quantity with price, and sum.
    QStringList texts;
    for (const QLabel* label : m_rowTexts)
        texts << label->text();
    return texts;
}

// Null comes back for an index outside the list or when no navigator is found; the picker is
// created only after both checks, so none is left over.
WizardWorksPicker* WizardWorksStep::openPicker(int sectionIndex)
{
    const QList<SettingApplicabilityEntity>& sections = m_cubit->state().applicabilities;
    if (sectionIndex < 0 || sectionIndex >= sections.size())
        return nullptr;
    Navigator* nav = Navigator::of(this);
    if (!nav)
        return nullptr;
    // The picker takes its own copy of the section, so it stays valid when the state's list is
    // replaced.
    auto* picker = new WizardWorksPicker(m_cubit, sections[sectionIndex]);
    nav->push(picker);
    return picker;
}

void WizardWorksStep::rebuild()
{
    const WizardState& s = m_cubit->state();
    // An empty section list is taken as still loading.
    const bool loading = s.applicabilities.isEmpty();
    m_busy->setVisible(loading);
    m_scroll->setVisible(!loading);
    while (QLayoutItem* item = m_cards->takeAt(0)) {
        if (QWidget* w = item->widget())
            WizardUi::discard(w);
        delete item;
    }
    // These lists point into the cards just discarded, so they must be cleared even when loading,
    // before the return below.
    m_sectionButtons.clear();
    m_statuses.clear();
    m_rowTexts.clear();
    m_removes.clear();
    if (loading)
        return;
    const auto loc = currentAppLocalizations(this);
    for (int index = 0; index < s.applicabilities.size(); ++index) {
        const SettingApplicabilityEntity& section = s.applicabilities[index];
        const QList<WizardWorkPick> picks = s.picksByApplicability.value(keyOf(section));
        QVBoxLayout* body = nullptr;
        QFrame* card = WizardUi::card(m_list, &body);
        auto* header = new QHBoxLayout();
        auto* titles = new QVBoxLayout();
        titles->addWidget(WizardUi::boldLabel(section.title.value_or(QString()), card));
        QLabel* status = WizardUi::hintLabel(
            picks.isEmpty() ? loc->wizard_works_none() : loc->wizard_works_count(static_cast<int>(picks.size())), card);
        titles->addWidget(status);
        header->addLayout(titles, 1);
        QPushButton* works = WizardUi::textButton(loc->wizard_works_add(), card);
        header->addWidget(works, 0, Qt::AlignTop);
        body->addLayout(header);
        // Captures the position, not the section; openPicker() checks it against the list at the
        // time of the click.
        connect(works, &QPushButton::clicked, this, [this, index] { openPicker(index); });
        m_sectionButtons << works;
        m_statuses << status;
        for (const WizardWorkPick& pick : picks) {
            const double q = m_cubit->computeCountFor(section, pick.work);
            // A work without a price counts as 0, so its sum is 0 too. A quantity of 12.5 at a
            // price of 4 gives 50.
            const double price = pick.work.price.value_or(0.0);
            auto* row = new QHBoxLayout();
            auto* left = new QVBoxLayout();
            QLabel* title = new QLabel(pick.work.title.value_or(QString()), card);
            title->setWordWrap(true);
            left->addWidget(title);
            QLabel* detail = WizardUi::hintLabel(
                quantityOf(q, pick.work, *loc) + QStringLiteral(" × ") + WizardNumbers::money(price), card, 13);
            left->addWidget(detail);
            row->addLayout(left, 1);
            QLabel* sum = WizardUi::boldLabel(WizardNumbers::money(q * price), card);
            sum->setWordWrap(false);
            row->addWidget(sum);
            QToolButton* remove = WizardUi::closeButton(card);
            row->addWidget(remove);
            body->addLayout(row);
            // Copied for the click handler, which runs after picks and the loop variable are gone.
            const QString key = keyOf(section);
            const SettingWorkEntity work = pick.work;
            connect(remove, &QToolButton::clicked, this, [this, key, work] { m_cubit->removeWorkPick(key, work); });
            m_rowTexts << title << detail << sum;
            m_removes << remove;
        }
        m_cards->addWidget(card);
    }
    m_cards->addStretch(1);
}

// ---- works picker -----------------------------------------------------------

WizardWorksPicker::WizardWorksPicker(
    std::shared_ptr<WizardCubit> cubit, SettingApplicabilityEntity section, QWidget* parent)
    : Page(parent)
    , m_cubit(std::move(cubit))
    , m_section(std::move(section))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new AppBar(m_section.title.value_or(QString()), this);
    layout->addWidget(bar);

    // The search, the lists and the button keep a readable column.
    auto* column = new QWidget;
    auto* body = new QVBoxLayout(column);
    body->setContentsMargins(16, 12, 16, 12);
    body->setSpacing(8);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("worksSearch"));
    m_search->setClearButtonEnabled(true);
    m_search->setMinimumHeight(40);
    m_search->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: 8px; padding: 0 8px; }")
                                .arg(WizardUi::css(WizardUi::hintColour(this))));
    m_search->addAction(
        WizardUi::glyphIcon(QStringLiteral("⌕"), WizardUi::hintColour(this), false), QLineEdit::LeadingPosition);
    // Focus changes of the box reach eventFilter() this way, without a subclass of QLineEdit.
    m_search->installEventFilter(this);
    body->addWidget(m_search);
    m_suggestions = new QListWidget(this);
    m_suggestions->setObjectName(QStringLiteral("worksSuggestions"));
    m_suggestions->setIconSize(QSize(22, 22));
    m_suggestions->setMaximumHeight(260);
    m_suggestions->hide();
    body->addWidget(m_suggestions);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    body->addWidget(line);
    m_status = WizardUi::hintLabel(QString(), this);
    m_status->setStyleSheet(m_status->styleSheet() + QStringLiteral(" font-weight: bold;"));
    body->addWidget(m_status);
    m_empty = WizardUi::hintLabel(QString(), this);
    m_empty->setAlignment(Qt::AlignCenter);
    body->addWidget(m_empty, 1);
    m_picks = new QListWidget(this);
    m_picks->setObjectName(QStringLiteral("pickedWorks"));
    m_picks->setIconSize(QSize(22, 22));
    body->addWidget(m_picks, 1);
    m_done = WizardUi::raisedButton(QString(), this, 50);
    body->addWidget(m_done);
    layout->addWidget(holdAtReadableWidth(column, this), 1);

    // textChanged also fires on clear(), which choose() relies on to start a new search.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) { search(text); });
    connect(m_suggestions, &QListWidget::itemClicked, this,
        [this](QListWidgetItem* item) { choose(m_suggestions->row(item)); });
    connect(m_done, &QPushButton::clicked, this, [this] {
        if (Navigator* nav = navigator())
            nav->pop();
    });
    connect(m_cubit.get(), &StateHolder::changed, this, &WizardWorksPicker::onState);
    onState();
}

WizardWorksPicker::~WizardWorksPicker() = default;

void WizardWorksPicker::retranslate()
{
    const auto loc = l10n();
    m_search->setPlaceholderText(loc->wizard_works_search_hint());
    m_empty->setText(loc->wizard_works_picker_hint(m_section.title.value_or(QString())));
    onState();
}

QString WizardWorksPicker::sectionKey() const
{
    return keyOf(m_section);
}

void WizardWorksPicker::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    // Focus and the first search are set up for the first showing only.
    if (m_focused)
        return;
    m_focused = true;
    QPointer<WizardWorksPicker> self(this);
    // A zero timer waits until the events now pending are handled, so the box takes focus after
    // the showing is done. The search is also called directly, as an inactive window delivers no
    // FocusIn to start it.
    QTimer::singleShot(0, this, [self] {
        if (self && self->isVisible()) {
            self->m_search->setFocus();
            self->search(self->m_search->text());
        }
    });
}

bool WizardWorksPicker::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_search) {
        if (event->type() == QEvent::FocusIn) {
            // Selects the old text so that typing replaces it, and searches again to bring the
            // list back.
            m_search->selectAll();
            search(m_search->text());
        } else if (event->type() == QEvent::FocusOut && !m_suggestions->underMouse()) {
            // Focus also leaves the box when a suggestion is clicked; hiding the list then would
            // take it away before the click is complete, so it stays while the mouse is over it.
            m_suggestions->hide();
        }
    }
    return Page::eventFilter(watched, event);
}

QCoro::Task<> WizardWorksPicker::search(QString text)
{
    // Each call gets the next number. If search 5 answers after search 6 has started, 5 no longer
    // equals m_generation and its result is dropped below.
    const int generation = ++m_generation;
    // Until the answer arrives, onState() must not redraw the list from the previous result.
    m_settled = false;
    QPointer<WizardWorksPicker> self(this);
    // Keeps the cubit alive during the wait even if the picker is deleted.
    std::shared_ptr<WizardCubit> holder = m_cubit;
    const std::optional<QString> key = sectionKey();
    const std::optional<QString> query = text;
    QList<SettingWorkEntity> found;
    bool failed = false;
    try {
        found = co_await holder->searchWorks(key, 0, query, 0);
    } catch (const std::exception& e) {
        devLog(QStringLiteral("WizardWorksPicker"), QString::fromUtf8(e.what()));
        failed = true;
    }
    // self is tested first, since m_generation belongs to a picker that may be gone by now.
    if (!self || generation != m_generation)
        co_return;
    m_found = found;
    m_failed = failed;
    m_settled = true;
    showSuggestions();
    // Shown only while the box has focus, since the answer may come after the user left it. In an
    // inactive window the box can't report focus, so there the list is shown anyway.
    m_suggestions->setVisible(m_search->hasFocus() || !isActiveWindow());
}

// Fills the list with either one message row or one row per entry of m_found in the same order;
// choose() depends on that order.
void WizardWorksPicker::showSuggestions()
{
    m_suggestions->clear();
    if (m_failed) {
        auto* row = new QListWidgetItem(l10n()->wizard_works_search_error(), m_suggestions);
        // Enabled but not selectable. A click on it still reaches choose(), which rejects it.
        row->setFlags(Qt::ItemIsEnabled);
        return;
    }
    if (m_found.isEmpty()) {
        auto* row = new QListWidgetItem(l10n()->wizard_works_nothing_found(), m_suggestions);
        row->setFlags(Qt::ItemIsEnabled);
        return;
    }
    QSet<QString> picked;
    for (const WizardWorkPick& pick : m_cubit->state().picksByApplicability.value(sectionKey()))
        picked.insert(wizardWorkKey(pick.work));
    // Works without a key all yield the empty one; left in the set, a single such pick would mark
    // all of them as picked.
    picked.remove(QString());
    for (const SettingWorkEntity& work : m_found) {
        QIcon icon;
        // The tick for a picked work wins over the star for a top one.
        if (picked.contains(wizardWorkKey(work)))
            icon = WizardUi::glyphIcon(QStringLiteral("✓"), WizardUi::secondaryColour(this), true);
        else if (work.isTop.value_or(0) == 1)
            icon = WizardUi::glyphIcon(QStringLiteral("★"), currentTheme(this).favourite, false);
        else
            icon = WizardUi::glyphIcon(QStringLiteral("+"), WizardUi::hintColour(this), false);
        new QListWidgetItem(icon,
            work.title.value_or(QString()) + QLatin1Char('\n') + WizardNumbers::money(work.price.value_or(0.0)),
            m_suggestions);
    }
}

void WizardWorksPicker::choose(int row)
{
    // Clicks on a message row end here: after a failure by m_failed, with nothing found because
    // row 0 is already past the end.
    if (m_failed || row < 0 || row >= m_found.size())
        return;
    const SettingWorkEntity work = m_found[row];
    const QString key = sectionKey();
    const QString workKey = wizardWorkKey(work);
    bool picked = false;
    // A work without a key never counts as picked, so choosing it goes to addWorkPick().
    for (const WizardWorkPick& pick : m_cubit->state().picksByApplicability.value(key))
        picked = picked || (!workKey.isEmpty() && wizardWorkKey(pick.work) == workKey);
    if (picked)
        m_cubit->removeWorkPick(key, work);
    else
        m_cubit->addWorkPick(key, work);
    m_search->setFocus();
    // Either way a fresh search for the empty text starts: clear() triggers it through
    // textChanged, but on an empty box it changes nothing and emits nothing, so search() is called
    // directly.
    if (m_search->text().isEmpty())
        search(QString());
    else
        m_search->clear();
}

void WizardWorksPicker::onState()
{
    const QList<WizardWorkPick> picks = m_cubit->state().picksByApplicability.value(sectionKey());
    const int count = static_cast<int>(picks.size());
    const auto loc = l10n();
    m_status->setText(count == 0 ? loc->wizard_works_nothing_picked() : loc->wizard_works_count(count));
    m_done->setText(loc->wizard_works_done(count));
    m_empty->setVisible(count == 0);
    m_picks->setVisible(count > 0);
    // Drops the old rows along with the widgets set on them.
    m_picks->clear();
    for (const WizardWorkPick& pick : picks) {
        const double q = m_cubit->computeCountFor(m_section, pick.work);
        const double price = pick.work.price.value_or(0.0);
        auto* item
            = new QListWidgetItem(WizardUi::glyphIcon(QStringLiteral("✓"), WizardUi::secondaryColour(this), true),
                pick.work.title.value_or(QString()) + QLatin1Char('\n') + quantityOf(q, pick.work, *loc)
                    + QStringLiteral(" × ") + WizardNumbers::money(price) + QStringLiteral(" = ")
                    + WizardNumbers::money(q * price),
                m_picks);
        QToolButton* remove = WizardUi::closeButton(m_picks);
        auto* holder = new QWidget(m_picks);
        auto* holderLayout = new QHBoxLayout(holder);
        holderLayout->setContentsMargins(0, 0, 4, 0);
        holderLayout->addStretch(1);
        holderLayout->addWidget(remove);
        item->setSizeHint(QSize(0, 48));
        m_picks->setItemWidget(item, holder);
        const QString key = sectionKey();
        const SettingWorkEntity work = pick.work;
        connect(remove, &QToolButton::clicked, this, [this, key, work] { m_cubit->removeWorkPick(key, work); });
    }
    // Refreshes the ticks after a pick changed, but only when the stored result belongs to the
    // latest search.
    if (m_settled)
        showSuggestions();
}
