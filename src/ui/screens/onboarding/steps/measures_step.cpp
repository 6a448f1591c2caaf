#include "ui/screens/onboarding/steps/measures_step.h"

#include "core/services/room_shape_editor.h"
#include "cubit/wizard/wizard_cubit.h"
#include "cubit/wizard/wizard_numbers.h"
#include "ground/dev_log.h"
#include "ui/app_scope.h"
#include "ui/screens/onboarding/wizard_widgets.h"
#include "ui/widgets/calculator_widget.h"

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
    m_length = addSizeField(sizes, QStringLiteral("Длина"), QStringLiteral("4,5"), s.length);
    m_width = addSizeField(sizes, QStringLiteral("Ширина"), QStringLiteral("3,2"), s.width);
    m_height = addSizeField(sizes, QStringLiteral("Высота"), QStringLiteral("2,7"), s.height);
    layout->addWidget(sizes);

    m_complexButton = WizardUi::outlinedButton(QStringLiteral("▦  Сложная форма помещения"), this);
    m_complexButton->setObjectName(QStringLiteral("complexButton"));
    connect(m_complexButton, &QPushButton::clicked, this, [this] { openComplexForm(); });
    layout->addWidget(m_complexButton);
    m_sizesNote = WizardUi::hintLabel(QStringLiteral("Площадь и периметры посчитаются автоматически. Для "
                                                     "нестандартного помещения нажмите «Сложная форма»."),
        this, 13);
    layout->addWidget(m_sizesNote);

    QVBoxLayout* complexLayout = nullptr;
    QFrame* complex = WizardUi::card(this, &complexLayout);
    m_complexCard = complex;
    auto* header = new QHBoxLayout();
    auto* icon = new QLabel(QStringLiteral("▦"), complex);
    icon->setStyleSheet(
        QStringLiteral("color: %1; font-size: 20px;").arg(WizardUi::css(WizardUi::secondaryColour(this))));
    header->addWidget(icon);
    header->addWidget(WizardUi::boldLabel(QStringLiteral("Сложная форма помещения"), complex), 1);
    complexLayout->addLayout(header);
    for (const QString& label : {QStringLiteral("Высота"), QStringLiteral("Площадь пола"),
             QStringLiteral("Площадь стен"), QStringLiteral("Площадь потолка"), QStringLiteral("Периметр пола")}) {
        auto* row = new QHBoxLayout();
        row->addWidget(new QLabel(label, complex), 1);
        QLabel* value = WizardUi::boldLabel(QString(), complex);
        value->setWordWrap(false);
        row->addWidget(value);
        m_complexValues << value;
        complexLayout->addLayout(row);
    }
    auto* actions = new QHBoxLayout();
    m_edit = WizardUi::outlinedButton(QStringLiteral("✎  Изменить"), complex, 40);
    m_reset = WizardUi::textButton(QStringLiteral("🗑  Простая форма"), complex);
    actions->addWidget(m_edit, 1);
    actions->addWidget(m_reset, 1);
    complexLayout->addLayout(actions);
    connect(m_edit, &QPushButton::clicked, this, [this] { openComplexForm(); });
    connect(m_reset, &QPushButton::clicked, this, &WizardMeasuresStep::resetComplex);
    layout->addWidget(complex);
    m_complexNote = WizardUi::hintLabel(
        QStringLiteral("Размеры будут взяты из нарисованной формы. В мастере можно использовать только одну форму."),
        this, 13);
    layout->addWidget(m_complexNote);
    layout->addStretch(1);

    for (QLineEdit* field : {m_length, m_width, m_height})
        connect(field, &QLineEdit::textChanged, this, [this] {
            if (!m_muted)
                onChanged();
        });
    connect(m_cubit.get(), &StateHolder::changed, this, [this] {
        if (m_hadComplex != m_cubit->state().complex.has_value())
            onState();
        else if (m_cubit->state().complex)
            onState();
    });
    m_hadComplex = !m_cubit->state().complex.has_value();
    onState();
}

QLineEdit* WizardMeasuresStep::addSizeField(QWidget* card, const QString& label, const QString& hint, double value)
{
    auto* box = card->layout();
    box->addWidget(new QLabel(label, card));
    auto* row = new QHBoxLayout();
    auto* field = new QLineEdit(card);
    field->setPlaceholderText(hint);
    field->setText(shown(value));
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    field->setMinimumHeight(36);
    row->addWidget(field, 1);
    row->addWidget(new QLabel(QStringLiteral("м"), card));
    auto* calc = new QToolButton(card);
    calc->setText(QStringLiteral("🖩"));
    calc->setToolTip(label);
    connect(calc, &QToolButton::clicked, this, [this, field] {
        if (AppScope* scope = AppScope::of(this))
            scope->calculator().showCalculator(this, field);
    });
    row->addWidget(calc);
    static_cast<QVBoxLayout*>(box)->addLayout(row);
    // Moves on to the next field as the keyboard's next action does.
    connect(field, &QLineEdit::returnPressed, this, [this, field] {
        if (field == m_length)
            m_width->setFocus();
        else if (field == m_width)
            m_height->setFocus();
    });
    return field;
}

void WizardMeasuresStep::onChanged()
{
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
    m_edit->setVisible(m_shapeEditor != nullptr);
    if (!complex)
        return;
    const auto q = [](const std::optional<double>& v) { return WizardNumbers::quantity(v.value_or(0.0)); };
    m_complexValues[0]->setText(q(complex->height) + QStringLiteral(" м"));
    m_complexValues[1]->setText(q(complex->squareFloor) + QStringLiteral(" м²"));
    m_complexValues[2]->setText(q(complex->squareWall) + QStringLiteral(" м²"));
    m_complexValues[3]->setText(q(complex->squareCeiling) + QStringLiteral(" м²"));
    m_complexValues[4]->setText(q(complex->perimeterFloor) + QStringLiteral(" м"));
}

QCoro::Task<> WizardMeasuresStep::openComplexForm()
{
    if (m_busy || !m_shapeEditor)
        co_return;
    m_busy = true;
    QPointer<WizardMeasuresStep> self(this);
    std::shared_ptr<WizardCubit> cubit = m_cubit;
    std::shared_ptr<RoomShapeEditor> editor = m_shapeEditor;
    const WizardState& s = cubit->state();
    const double length = s.length > 0.0 ? s.length : 4.0;
    const double width = s.width > 0.0 ? s.width : 3.0;
    const double height = s.height > 0.0 ? s.height : 2.7;
    const std::optional<ComplexEntity> current = s.complex;
    std::optional<ComplexEntity> drawn;
    try {
        drawn = co_await editor->editOutline(this, length, width, height, current);
    } catch (const std::exception& e) {
        devLog(QStringLiteral("WizardMeasuresStep"), QStringLiteral("shape editor: ") + QString::fromUtf8(e.what()));
    }
    if (!self)
        co_return;
    if (drawn) {
        cubit->setComplex(*drawn);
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
