/*
 * Sums up the room and the picked works in two cards inside a scroll area. The lasting widgets are
 * created once in the constructor, and their constant texts come from retranslate(). rebuild()
 * then fills in what depends on the cubit's state and replaces the section rows; it runs on each
 * change signal and at the end of retranslate(), so a language change renews the figures too.
 */
#include "ui/screens/onboarding/steps/summary_step.h"

#include "cubit/wizard/wizard_cubit.h"
#include "cubit/wizard/wizard_numbers.h"
#include "l10n/app_localizations.h"
#include "ui/screens/onboarding/wizard_widgets.h"
#include "ui/widgets/page.h"
#include "ui/widgets/scroll_column.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

WizardSummaryStep::WizardSummaryStep(std::shared_ptr<WizardCubit> cubit, QWidget* parent)
    : QWidget(parent)
    , m_cubit(std::move(cubit))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = makeScrollArea(this);
    auto* content = new QWidget(scroll);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(16, 8, 16, 16);
    layout->setSpacing(12);
    scroll->setWidget(content);
    outer->addWidget(scroll);

    QVBoxLayout* room = nullptr;
    layout->addWidget(WizardUi::card(content, &room));
    m_title = WizardUi::boldLabel(QString(), content, 20);
    m_size = new QLabel(content);
    m_floor = new QLabel(content);
    m_openings = new QLabel(content);
    room->addWidget(m_title);
    room->addWidget(m_size);
    room->addWidget(m_floor);
    room->addWidget(m_openings);

    QVBoxLayout* works = nullptr;
    layout->addWidget(WizardUi::card(content, &works));
    m_sumsBox = new QWidget(content);
    m_sums = new QVBoxLayout(m_sumsBox);
    m_sums->setContentsMargins(0, 0, 0, 0);
    works->addWidget(m_sumsBox);
    // The divider and the total share one widget, so rebuild() hides both with a single call.
    m_totalRow = new QWidget(content);
    auto* totalLine = new QVBoxLayout(m_totalRow);
    totalLine->setContentsMargins(0, 0, 0, 0);
    auto* divider = new QFrame(m_totalRow);
    divider->setFrameShape(QFrame::HLine);
    totalLine->addWidget(divider);
    auto* totalRow = new QHBoxLayout();
    m_totalLabel = new QLabel(m_totalRow);
    totalRow->addWidget(m_totalLabel, 1);
    m_total = new QLabel(m_totalRow);
    m_total->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 700;"));
    totalRow->addWidget(m_total);
    totalLine->addLayout(totalRow);
    works->addWidget(m_totalRow);
    m_noWorks = WizardUi::hintLabel(QString(), content);
    m_noWorks->setAlignment(Qt::AlignCenter);
    works->addWidget(m_noWorks);

    m_note = WizardUi::hintLabel(QString(), content, 13);
    layout->addWidget(m_note);
    layout->addStretch(1);

    connect(m_cubit.get(), &StateHolder::changed, this, &WizardSummaryStep::rebuild);
    retranslate();
}

void WizardSummaryStep::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void WizardSummaryStep::retranslate()
{
    const auto loc = currentAppLocalizations(this);
    m_totalLabel->setText(loc->total());
    m_noWorks->setText(loc->wizard_summary_no_works());
    m_note->setText(loc->wizard_summary_note());
    rebuild();
}

// Reads the texts back from the labels of the current rows, so it reports what is displayed rather
// than computing it anew.
QStringList WizardSummaryStep::sectionRows() const
{
    QStringList rows;
    for (int i = 0; i < m_rowTitles.size(); ++i)
        rows << m_rowTitles[i]->text() + QStringLiteral(": ") + m_rowSums[i]->text();
    return rows;
}

void WizardSummaryStep::rebuild()
{
    const WizardState& s = m_cubit->state();
    // Taken once, so the floor area, the rows and the total all come from the same calculation.
    const WizardSummary summary = m_cubit->buildSummary();
    using WizardNumbers::quantity;
    const auto catalogue = currentAppLocalizations(this);
    // An empty title counts as none and gets the default name.
    m_title->setText(s.roomTitle && !s.roomTitle->isEmpty() ? *s.roomTitle : catalogue->wizard_default_room_title());
    // An outline isn't described by one length and width, so only its height is shown; a missing
    // height counts as zero.
    if (s.complex)
        m_size->setText(catalogue->wizard_summary_outline(quantity(s.complex->height.value_or(0.0))));
    else
        m_size->setText(catalogue->wizard_summary_size(quantity(s.length), quantity(s.width), quantity(s.height)));
    m_floor->setText(catalogue->wizard_summary_floor(quantity(summary.floorArea)));
    int windows = 0;
    int doors = 0;
    for (const HoleEntity& hole : s.holes) {
        // Type 0 counts as a window and 1 as a door; a missing type becomes -1 and counts as
        // neither. Types 0, 0 and 1 give two windows and one door.
        const qint64 type = hole.type.value_or(-1);
        windows += type == 0 ? 1 : 0;
        doors += type == 1 ? 1 : 0;
    }
    m_openings->setVisible(!s.holes.isEmpty());
    const auto l10n = currentAppLocalizations(this);
    m_openings->setText(l10n->openings_count_line(l10n->windows_count(windows), l10n->doors_count(doors)));

    // takeAt() hands the item over to the caller, so it is deleted here; its widget is dropped
    // separately, because deleting a layout item leaves the widget alive.
    while (QLayoutItem* item = m_sums->takeAt(0)) {
        if (QWidget* w = item->widget())
            WizardUi::discard(w);
        delete item;
    }
    // The lists point at labels of the rows just discarded, so they are emptied before new rows
    // are added.
    m_rowTitles.clear();
    m_rowSums.clear();
    for (const auto& [section, sum] : summary.sums) {
        auto* row = new QWidget(m_sumsBox);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 2, 0, 2);
        auto* title = new QLabel(section.title.value_or(QString()), row);
        title->setWordWrap(true);
        line->addWidget(title, 1);
        QLabel* value = WizardUi::boldLabel(WizardNumbers::money(sum), row);
        value->setWordWrap(false);
        line->addWidget(value);
        m_sums->addWidget(row);
        m_rowTitles << title;
        m_rowSums << value;
    }
    // With no sums, the rows and the total give way to the no-works text.
    const bool any = !summary.sums.isEmpty();
    m_sumsBox->setVisible(any);
    m_totalRow->setVisible(any);
    m_noWorks->setVisible(!any);
    m_total->setText(WizardNumbers::money(summary.total));
}
