/*
 * Shows a room's length, width and height as editable fields or, once an outline exists, a card
 * with the outline's figures. Typed text goes through onChanged() to the cubit, whose change
 * signal leads back to onState(), which picks the visible card by whether the state holds an
 * outline. openComplexForm() waits for the shape editor and stores what it returns; resetComplex()
 * drops the outline again. Texts are set in retranslate(), apart from building the widgets, so a
 * language change keeps the same widgets.
 */
#include "ui/screens/onboarding/steps/measures_step.h"

#include "core/helpers/number_helper.h"
#include "core/services/room_shape_editor.h"
#include "cubit/wizard/wizard_cubit.h"
#include "cubit/wizard/wizard_numbers.h"
#include "ground/dev_log.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/screens/onboarding/wizard_widgets.h"
#include "ui/widgets/calculator_widget.h"
#include "ui/widgets/page.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Zero or a negative size gives an empty text, so the field shows its sample placeholder instead
// of a 0.
QString shown(double value)
{
    return value > 0.0 ? WizardNumbers::quantity(value) : QString();
}

} // namespace

WizardMeasuresStep::WizardMeasuresStep(
    std::shared_ptr<WizardCubit> cubit, std::shared_ptr<RoomShapeEditor> shapeEditor, QWidget* parent)
    : QWidget(parent)
    , m_cubit(std::move(cubit))
    , m_shapeEditor(std::move(shapeEditor))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 16);
    layout->setSpacing(12);

    QVBoxLayout* sizesLayout = nullptr;
    QFrame* sizes = WizardUi::card(this, &sizesLayout);
    m_sizesCard = sizes;
    const WizardState& s = m_cubit->state();
    // The order of these calls matters: addSizeField() appends to m_sizeLabels and m_calculators,
    // and retranslate() finds the entries by field position.
    m_length = addSizeField(sizes, s.length);
    m_width = addSizeField(sizes, s.width);
    m_height = addSizeField(sizes, s.height);
    layout->addWidget(sizes);

    m_complexButton = WizardUi::outlinedButton(QString(), this);
    m_complexButton->setObjectName(QStringLiteral("complexButton"));
    connect(m_complexButton, &QPushButton::clicked, this, [this] { openComplexForm(); });
    layout->addWidget(m_complexButton);
    m_sizesNote = WizardUi::hintLabel(QString(), this, 13);
    layout->addWidget(m_sizesNote);

    QVBoxLayout* complexLayout = nullptr;
    QFrame* complex = WizardUi::card(this, &complexLayout);
    m_complexCard = complex;
    auto* header = new QHBoxLayout();
    auto* icon = new QLabel(QStringLiteral("▦"), complex);
    icon->setStyleSheet(
        QStringLiteral("color: %1; font-size: 20px;").arg(WizardUi::css(WizardUi::secondaryColour(this))));
    header->addWidget(icon);
    m_complexTitle = WizardUi::boldLabel(QString(), complex);
    header->addWidget(m_complexTitle, 1);
    complexLayout->addLayout(header);
    // One row for each figure onState() writes and each title retranslate() sets; both address the
    // rows by index, so count and order must agree in all three places.
    for (int i = 0; i < 5; ++i) {
        auto* row = new QHBoxLayout();
        auto* label = new QLabel(complex);
        row->addWidget(label, 1);
        m_complexLabels << label;
        QLabel* value = WizardUi::boldLabel(QString(), complex);
        value->setWordWrap(false);
        row->addWidget(value);
        m_complexValues << value;
        complexLayout->addLayout(row);
    }
    auto* actions = new QHBoxLayout();
    m_edit = WizardUi::outlinedButton(QString(), complex, 40);
    m_reset = WizardUi::textButton(QString(), complex);
    actions->addWidget(m_edit, 1);
    actions->addWidget(m_reset, 1);
    complexLayout->addLayout(actions);
    connect(m_edit, &QPushButton::clicked, this, [this] { openComplexForm(); });
    connect(m_reset, &QPushButton::clicked, this, &WizardMeasuresStep::resetComplex);
    layout->addWidget(complex);
    m_complexNote = WizardUi::hintLabel(QString(), this, 13);
    layout->addWidget(m_complexNote);
    layout->addStretch(1);

    // Connected only after addSizeField() has filled in the starting values, so loading them
    // doesn't report them back to the cubit as edits. m_muted does the same for later changes made
    // by code.
    for (QLineEdit* field : {m_length, m_width, m_height})
        connect(field, &QLineEdit::textChanged, this, [this] {
            if (!m_muted)
                onChanged();
        });
    // Redraws when an outline appears or goes away, and on each change while one exists, so its
    // figures stay current. With no outline before or after, a change needs nothing here, as the
    // size fields already hold the typed text.
    connect(m_cubit.get(), &StateHolder::changed, this, [this] {
        if (m_hadComplex != m_cubit->state().complex.has_value())
            onState();
        else if (m_cubit->state().complex)
            onState();
    });
    m_hadComplex = !m_cubit->state().complex.has_value();
    retranslate();
}

void WizardMeasuresStep::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void WizardMeasuresStep::retranslate()
{
    const auto loc = currentAppLocalizations(this);
    const QStringList sizes {loc->wizard_length(), loc->wizard_width(), loc->wizard_height()};
    // Sample sizes in the number format of the interface ("4,5" in Russian, "4.5" in
    // English).
    const NumberFormat sample = NumberHelper::formatterDecimal();
    const QList<QLineEdit*> fields {m_length, m_width, m_height};
    const double samples[] = {4.5, 3.2, 2.7};
    for (int i = 0; i < fields.size(); ++i)
        fields[i]->setPlaceholderText(sample.format(samples[i]));
    for (int i = 0; i < sizes.size(); ++i) {
        // Each field has two labels in the list, caption then unit: for the width, i = 1, they are
        // entries 2 and 3.
        m_sizeLabels[2 * i]->setText(sizes[i]);
        m_sizeLabels[2 * i + 1]->setText(loc->unit_meters_short());
        m_calculators[i]->setToolTip(sizes[i]);
    }
    m_complexButton->setText(QStringLiteral("▦  ") + loc->wizard_complex_shape());
    m_sizesNote->setText(loc->wizard_sizes_note());
    m_complexTitle->setText(loc->wizard_complex_shape());
    const QStringList values {
        loc->wizard_height(), loc->floorArea(), loc->wallArea(), loc->ceilingArea(), loc->floorPerimeter()};
    for (int i = 0; i < values.size(); ++i)
        m_complexLabels[i]->setText(values[i]);
    m_edit->setText(QStringLiteral("✎  ") + loc->wizard_change());
    m_reset->setText(QStringLiteral("🗑  ") + loc->simple());
    m_complexNote->setText(loc->wizard_complex_note());
    onState();
}

QLineEdit* WizardMeasuresStep::addSizeField(QWidget* card, double value)
{
    auto* box = card->layout();
    auto* label = new QLabel(card);
    box->addWidget(label);
    auto* row = new QHBoxLayout();
    auto* field = new QLineEdit(card);
    field->setText(shown(value));
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    field->setMinimumHeight(36);
    row->addWidget(field, 1);
    auto* unit = new QLabel(card);
    row->addWidget(unit);
    auto* calc = new QToolButton(card);
    calc->setText(QStringLiteral("🖩"));
    m_sizeLabels << label << unit;
    m_calculators << calc;
    connect(calc, &QToolButton::clicked, this, [this, field] {
        if (AppScope* scope = AppScope::of(this))
            scope->calculator().showCalculator(this, field);
    });
    row->addWidget(calc);
    static_cast<QVBoxLayout*>(box)->addLayout(row);
    // Moves on to the next field as the keyboard's next action does.
    connect(field, &QLineEdit::returnPressed, this, [this, field] {
        // m_length and m_width are read when Return is pressed, because neither is assigned yet
        // while addSizeField() builds the first field. Return in the height field moves nowhere.
        if (field == m_length)
            m_width->setFocus();
        else if (field == m_width)
            m_height->setFocus();
    });
    return field;
}

void WizardMeasuresStep::onChanged()
{
    // Sends all three sizes on each edit, parsed from the text as it stands, so the cubit gets
    // them together even if only one field changed.
    m_cubit->setMeasures(WizardNumbers::parse(m_length->text()), WizardNumbers::parse(m_width->text()),
        WizardNumbers::parse(m_height->text()));
}

void WizardMeasuresStep::onState()
{
    const std::optional<ComplexEntity>& complex = m_cubit->state().complex;
    m_hadComplex = complex.has_value();
    m_sizesCard->setVisible(!complex);
    m_sizesNote->setVisible(!complex);
    // No editor to draw with: the button would lead nowhere.
    m_complexButton->setVisible(!complex && m_shapeEditor);
    m_complexCard->setVisible(complex.has_value());
    m_complexNote->setVisible(complex.has_value());
    // An outline may be there without an editor to change it; it can then still be reset.
    m_edit->setVisible(m_shapeEditor != nullptr);
    if (!complex)
        return;
    const auto loc = currentAppLocalizations(this);
    const auto q = [](const std::optional<double>& v) { return WizardNumbers::quantity(v.value_or(0.0)); };
    m_complexValues[0]->setText(loc->wizard_metres(q(complex->height)));
    m_complexValues[1]->setText(loc->wizard_square_metres(q(complex->squareFloor)));
    m_complexValues[2]->setText(loc->wizard_square_metres(q(complex->squareWall)));
    m_complexValues[3]->setText(loc->wizard_square_metres(q(complex->squareCeiling)));
    m_complexValues[4]->setText(loc->wizard_metres(q(complex->perimeterFloor)));
}

QCoro::Task<> WizardMeasuresStep::openComplexForm()
{
    // One editor at a time: a second click while the first is still open is ignored.
    if (m_busy || !m_shapeEditor)
        co_return;
    m_busy = true;
    // The coroutine holds its own pointers, so the cubit and the editor outlive the wait even if
    // the page is deleted meanwhile; self tells whether it was.
    QPointer<WizardMeasuresStep> self(this);
    std::shared_ptr<WizardCubit> cubit = m_cubit;
    std::shared_ptr<RoomShapeEditor> editor = m_shapeEditor;
    const WizardState& s = cubit->state();
    // Sizes not yet entered get a starting value, so with a length of 5 and nothing else the
    // editor opens with 5 by 3 by 2.7.
    const double length = s.length > 0.0 ? s.length : 4.0;
    const double width = s.width > 0.0 ? s.width : 3.0;
    const double height = s.height > 0.0 ? s.height : 2.7;
    const std::optional<ComplexEntity> current = s.complex;
    std::optional<ComplexEntity> drawn;
    // An exception is logged and leaves drawn empty, so it ends like an editor that returned no
    // outline.
    try {
        drawn = co_await editor->editOutline(this, length, width, height, current);
    } catch (const std::exception& e) {
        devLog(QStringLiteral("WizardMeasuresStep"), QStringLiteral("shape editor: ") + QString::fromUtf8(e.what()));
    }
    // Checked before any member is touched, m_busy included, since the page may be gone after the
    // wait.
    if (!self)
        co_return;
    if (drawn) {
        cubit->setComplex(*drawn);
        // Without muting, the clear() calls would run onChanged() and send blank sizes to the
        // cubit right after the outline was stored.
        m_muted = true;
        m_length->clear();
        m_width->clear();
        m_height->setText(shown(drawn->height.value_or(0.0)));
        m_muted = false;
    }
    m_busy = false;
    onState();
}

void WizardMeasuresStep::resetComplex()
{
    m_cubit->clearComplex();
    onState();
}
