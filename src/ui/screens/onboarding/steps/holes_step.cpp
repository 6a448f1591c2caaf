/*
 * Lets the user list a room's windows and doors: a dialog adds one opening and a page shows them
 * all. The dialog reports nothing back to the page; it writes to the shared WizardCubit, whose
 * changed signal makes the page compare the holes with the copy it last drew and rebuild the rows
 * if they differ. Deleting a row also goes through the cubit. Both constructors create their
 * widgets without text and finish with retranslate(), which runs again on a language change.
 */
#include "ui/screens/onboarding/steps/holes_step.h"

#include "cubit/wizard/wizard_cubit.h"
#include "cubit/wizard/wizard_numbers.h"
#include "l10n/app_localizations.h"
#include "ui/screens/onboarding/wizard_widgets.h"
#include "ui/themes/theme.h"
#include "ui/widgets/page.h"
#include "ui/widgets/snack_bar.h"
#include "ui/widgets/svg_picture.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kWindowIcon = QStringLiteral("assets/images/icons/openings/window.svg");
const QString kDoorIcon = QStringLiteral("assets/images/icons/openings/door.svg");
const QString kDeleteIcon = QStringLiteral("assets/images/icons/complex2/trash.svg");

// A size field under its label, with the unit after it; gives the field and its two labels.
QLineEdit* sizeField(QWidget* parent, QVBoxLayout* layout, QList<QLabel*>& labels)
{
    auto* label = new QLabel(parent);
    layout->addWidget(label);
    auto* row = new QHBoxLayout();
    auto* field = new QLineEdit(parent);
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    field->setMinimumHeight(34);
    row->addWidget(field, 1);
    auto* unit = new QLabel(parent);
    row->addWidget(unit);
    layout->addLayout(row);
    // Label first, then unit: WizardHoleDialog::retranslate() finds the pair of field i at 2i and
    // 2i + 1, so this order must hold.
    labels << label << unit;
    return field;
}

} // namespace

WizardHoleDialog::WizardHoleDialog(std::shared_ptr<WizardCubit> cubit, bool door, QWidget* parent)
    : QDialog(parent)
    , m_cubit(std::move(cubit))
    , m_door(door)
{
    setMinimumWidth(300);
    auto* layout = new QVBoxLayout(this);
    m_title = WizardUi::boldLabel(QString(), this, 18);
    layout->addWidget(m_title);
    // These three calls fix the order of m_fieldLabels, which has to match the list of captions in
    // retranslate().
    m_width = sizeField(this, layout, m_fieldLabels);
    m_height = sizeField(this, layout, m_fieldLabels);
    m_depth = sizeField(this, layout, m_fieldLabels);
    // A door gets no sill row, so m_sill and m_sillLabel stay null and later uses have to check
    // them.
    if (!door) {
        auto* row = new QHBoxLayout();
        m_sillLabel = new QLabel(this);
        row->addWidget(m_sillLabel, 1);
        m_sill = new QCheckBox(this);
        row->addWidget(m_sill);
        layout->addLayout(row);
    }
    auto* actions = new QHBoxLayout();
    actions->addStretch(1);
    m_cancel = WizardUi::textButton(QString(), this);
    m_add = WizardUi::raisedButton(QString(), this, 40);
    actions->addWidget(m_cancel);
    actions->addWidget(m_add);
    layout->addLayout(actions);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_add, &QPushButton::clicked, this, &WizardHoleDialog::add);
    // Has to come last, because it writes to the labels and buttons created above.
    retranslate();
}

void WizardHoleDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

void WizardHoleDialog::retranslate()
{
    const auto loc = currentAppLocalizations(this);
    const QString title = m_door ? loc->wizard_door() : loc->wizard_window();
    setWindowTitle(title);
    m_title->setText(title);
    const QStringList labels {loc->wizard_width(), loc->wizard_height(), loc->wizard_reveal_depth()};
    // Three fields give six labels: for i = 1, the height caption is at 2 and its unit at 3.
    for (int i = 0; i < labels.size(); ++i) {
        m_fieldLabels[2 * i]->setText(labels[i]);
        m_fieldLabels[2 * i + 1]->setText(loc->unit_meters_short());
    }
    if (m_sillLabel)
        m_sillLabel->setText(loc->wizard_with_sill());
    m_cancel->setText(loc->cancel());
    m_add->setText(loc->add());
}

void WizardHoleDialog::add()
{
    const double width = WizardNumbers::parse(m_width->text());
    const double height = WizardNumbers::parse(m_height->text());
    // Both sizes must be above zero. A width of 0.9 with a height of 0 shows the message and
    // returns before the cubit is touched, leaving the entered texts in place for correction.
    if (width <= 0.0 || height <= 0.0) {
        SnackBar::show(this, currentAppLocalizations(this)->wizard_hole_sizes_missing(), 4000);
        return;
    }
    // The depth is optional and has no check here; describe() mentions it only when it is above
    // zero.
    const double depth = WizardNumbers::parse(m_depth->text());
    if (m_door)
        m_cubit->addDoor(width, height, depth);
    else
        m_cubit->addWindow(width, height, depth, m_sill && m_sill->isChecked());
    accept();
}

WizardHolesStep::WizardHolesStep(std::shared_ptr<WizardCubit> cubit, QWidget* parent)
    : QWidget(parent)
    , m_cubit(std::move(cubit))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 16);
    layout->setSpacing(12);
    auto* buttons = new QHBoxLayout();
    m_addWindow = WizardUi::raisedButton(QString(), this, 56);
    m_addDoor = WizardUi::raisedButton(QString(), this, 56);
    buttons->addWidget(m_addWindow, 1);
    buttons->addWidget(m_addDoor, 1);
    layout->addLayout(buttons);
    connect(m_addWindow, &QPushButton::clicked, this, [this] { openHoleDialog(false); });
    connect(m_addDoor, &QPushButton::clicked, this, [this] { openHoleDialog(true); });

    m_empty = WizardUi::hintLabel(QString(), this);
    m_empty->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_empty);
    QFrame* card = WizardUi::card(this, &m_rows);
    m_card = card;
    layout->addWidget(card);
    layout->addStretch(1);

    // The signal covers the cubit's whole state, so the comparison keeps the rows and their
    // buttons in place when something other than the holes changed.
    connect(m_cubit.get(), &StateHolder::changed, this, [this] {
        if (!(m_cubit->state().holes == m_shown))
            rebuild();
    });
    // Also draws the first rows through rebuild(), which holes already in the cubit need, as they
    // may trigger no further signal.
    retranslate();
}

void WizardHolesStep::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void WizardHolesStep::retranslate()
{
    const auto loc = currentAppLocalizations(this);
    const Theme theme = currentTheme(this);
    const qreal ratio = devicePixelRatioF();
    m_addWindow->setText(loc->wizard_add_window());
    m_addWindow->setIcon(SvgPicture::tintedIcon(kWindowIcon, theme.raisedButtonText, 22, ratio));
    m_addDoor->setText(loc->wizard_add_door());
    m_addDoor->setIcon(SvgPicture::tintedIcon(kDoorIcon, theme.raisedButtonText, 22, ratio));
    m_empty->setText(loc->wizard_openings_empty());
    // The rows carry translated words and theme colours, so they are redrawn even when the holes
    // are the same, a case the changed handler would skip.
    rebuild();
}

QString WizardHolesStep::describe(const AppLocalizations& loc, double width, double height, double depth, qint64 sill)
{
    using WizardNumbers::quantity;
    // A depth of 0.3 selects the text with three sizes; a depth of 0 selects the one with width
    // and height only.
    QString text = depth > 0.0 ? loc.wizard_hole_size_with_reveal(quantity(width), quantity(height), quantity(depth))
                               : loc.wizard_hole_size(quantity(width), quantity(height));
    // The sill is a number here: 0 adds nothing, 1 or more adds a second line to the text.
    if (sill >= 1)
        text += QLatin1Char('\n') + loc.wizard_hole_with_sill();
    return text;
}

QStringList WizardHolesStep::rowTexts() const
{
    QStringList texts;
    for (const QLabel* label : m_subtitles)
        texts << label->text();
    return texts;
}

WizardHoleDialog* WizardHolesStep::openHoleDialog(bool door)
{
    auto* dialog = new WizardHoleDialog(m_cubit, door, this);
    // The dialog deletes itself once closed, so the returned pointer must not be kept beyond that.
    // open() returns at once, which lets the caller have the dialog while it is still showing.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

void WizardHolesStep::rebuild()
{
    // Taken before drawing, since this copy is both what the changed handler compares against and
    // the list whose positions the delete buttons use.
    m_shown = m_cubit->state().holes;
    const auto loc = currentAppLocalizations(this);
    const Theme theme = currentTheme(this);
    const qreal ratio = devicePixelRatioF();
    // takeAt() hands the layout item over to the caller, and deleting the item does not delete its
    // widget, so the two are disposed of separately.
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        if (QWidget* w = item->widget())
            WizardUi::discard(w);
        delete item;
    }
    // These pointers belong to the rows just discarded; rowTexts() would otherwise read labels
    // that are gone.
    m_subtitles.clear();
    m_deletes.clear();
    // Exactly one of the hint and the card is visible, depending on whether there are holes.
    m_empty->setVisible(m_shown.isEmpty());
    m_card->setVisible(!m_shown.isEmpty());
    for (int i = 0; i < m_shown.size(); ++i) {
        const HoleEntity& hole = m_shown[i];
        // A missing type counts as 0, a window; any other number is drawn as a door.
        const bool window = hole.type.value_or(0) == 0;
        auto* row = new QWidget(m_card);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 4, 0, 4);
        auto* icon = new QLabel(row);
        icon->setPixmap(SvgPicture::tintedIcon(window ? kWindowIcon : kDoorIcon, theme.bodyText, 24, ratio)
                            .pixmap(QSize(24, 24), ratio));
        line->addWidget(icon);
        auto* texts = new QVBoxLayout();
        texts->addWidget(WizardUi::boldLabel(window ? loc->wizard_window() : loc->wizard_door(), row));
        // The hole's length is what describe() receives as the depth. Missing measures become 0,
        // so a hole without a length shows no reveal.
        QLabel* subtitle = WizardUi::hintLabel(describe(*loc, hole.width.value_or(0.0), hole.height.value_or(0.0),
                                                   hole.length.value_or(0.0), hole.sill.value_or(0)),
            row);
        texts->addWidget(subtitle);
        line->addLayout(texts, 1);
        auto* remove = new QPushButton(row);
        remove->setIcon(SvgPicture::tintedIcon(kDeleteIcon, theme.secondaryText, 20, ratio));
        remove->setFlat(true);
        remove->setCursor(Qt::PointingHandCursor);
        line->addWidget(remove);
        // The index is captured by value and holds for this drawing only. With three holes,
        // removing index 0 shifts the old 1 to 0, and the rebuild that follows makes new buttons
        // with new indexes. Going by position also tells two equal holes apart.
        connect(remove, &QPushButton::clicked, this, [this, i] { m_cubit->removeHoleAt(i); });
        m_rows->addWidget(row);
        // Both lists grow once per row, so position i in either one matches hole i.
        m_subtitles << subtitle;
        m_deletes << remove;
    }
}
