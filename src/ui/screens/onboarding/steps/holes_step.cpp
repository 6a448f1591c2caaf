#include "ui/screens/onboarding/steps/holes_step.h"

#include "cubit/wizard/wizard_cubit.h"
#include "cubit/wizard/wizard_numbers.h"
#include "ui/screens/onboarding/wizard_widgets.h"
#include "ui/widgets/snack_bar.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kWindow = QStringLiteral("Окно");
const QString kDoor = QStringLiteral("Дверь");

QLineEdit* sizeField(QWidget* parent, QVBoxLayout* layout, const QString& label)
{
    layout->addWidget(new QLabel(label, parent));
    auto* row = new QHBoxLayout();
    auto* field = new QLineEdit(parent);
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    field->setMinimumHeight(34);
    row->addWidget(field, 1);
    row->addWidget(new QLabel(QStringLiteral("м"), parent));
    layout->addLayout(row);
    return field;
}

} // namespace

WizardHoleDialog::WizardHoleDialog(std::shared_ptr<WizardCubit> cubit, bool door, QWidget* parent)
    : QDialog(parent)
    , m_cubit(std::move(cubit))
    , m_door(door)
{
    setWindowTitle(door ? kDoor : kWindow);
    setMinimumWidth(300);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(WizardUi::boldLabel(door ? kDoor : kWindow, this, 18));
    m_width = sizeField(this, layout, QStringLiteral("Ширина"));
    m_height = sizeField(this, layout, QStringLiteral("Высота"));
    m_depth = sizeField(this, layout, QStringLiteral("Глубина откоса (необязательно)"));
    if (!door) {
        auto* row = new QHBoxLayout();
        row->addWidget(new QLabel(QStringLiteral("С подоконником"), this), 1);
        m_sill = new QCheckBox(this);
        row->addWidget(m_sill);
        layout->addLayout(row);
    }
    auto* actions = new QHBoxLayout();
    actions->addStretch(1);
    m_cancel = WizardUi::textButton(QStringLiteral("Отмена"), this);
    m_add = WizardUi::raisedButton(QStringLiteral("Добавить"), this, 40);
    actions->addWidget(m_cancel);
    actions->addWidget(m_add);
    layout->addLayout(actions);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_add, &QPushButton::clicked, this, &WizardHoleDialog::add);
}

void WizardHoleDialog::add()
{
    const double width = WizardNumbers::parse(m_width->text());
    const double height = WizardNumbers::parse(m_height->text());
    if (width <= 0.0 || height <= 0.0) {
        SnackBar::show(this, QStringLiteral("Заполните ширину и высоту."), 4000);
        return;
    }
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
    m_addWindow = WizardUi::raisedButton(QStringLiteral("▢  + Окно"), this, 56);
    m_addDoor = WizardUi::raisedButton(QStringLiteral("▯  + Дверь"), this, 56);
    buttons->addWidget(m_addWindow, 1);
    buttons->addWidget(m_addDoor, 1);
    layout->addLayout(buttons);
    connect(m_addWindow, &QPushButton::clicked, this, [this] { openHoleDialog(false); });
    connect(m_addDoor, &QPushButton::clicked, this, [this] { openHoleDialog(true); });

    m_empty = WizardUi::hintLabel(QStringLiteral("Пока ни одного проёма. Можно пропустить — учтём позже."), this);
    m_empty->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_empty);
    QFrame* card = WizardUi::card(this, &m_rows);
    m_card = card;
    layout->addWidget(card);
    layout->addStretch(1);

    connect(m_cubit.get(), &StateHolder::changed, this, [this] {
        if (!(m_cubit->state().holes == m_shown))
            rebuild();
    });
    rebuild();
}

QString WizardHolesStep::describe(double width, double height, double depth, qint64 sill)
{
    QString text = WizardNumbers::quantity(width) + QStringLiteral("м × ") + WizardNumbers::quantity(height)
        + QStringLiteral("м");
    if (depth > 0.0)
        text += QStringLiteral(" × ") + WizardNumbers::quantity(depth) + QStringLiteral("м (откос)");
    if (sill >= 1)
        text += QStringLiteral("\nс подоконником");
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
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

void WizardHolesStep::rebuild()
{
    m_shown = m_cubit->state().holes;
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        if (QWidget* w = item->widget())
            WizardUi::discard(w);
        delete item;
    }
    m_subtitles.clear();
    m_deletes.clear();
    m_empty->setVisible(m_shown.isEmpty());
    m_card->setVisible(!m_shown.isEmpty());
    for (int i = 0; i < m_shown.size(); ++i) {
        const HoleEntity& hole = m_shown[i];
        const bool window = hole.type.value_or(0) == 0;
        auto* row = new QWidget(m_card);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 4, 0, 4);
        auto* icon = new QLabel(window ? QStringLiteral("▢") : QStringLiteral("▯"), row);
        icon->setStyleSheet(QStringLiteral("font-size: 22px;"));
        line->addWidget(icon);
        auto* texts = new QVBoxLayout();
        texts->addWidget(WizardUi::boldLabel(window ? kWindow : kDoor, row));
        QLabel* subtitle = WizardUi::hintLabel(describe(hole.width.value_or(0.0), hole.height.value_or(0.0),
                                                   hole.length.value_or(0.0), hole.sill.value_or(0)),
            row);
        texts->addWidget(subtitle);
        line->addLayout(texts, 1);
        auto* remove = new QPushButton(QStringLiteral("🗑"), row);
        remove->setFlat(true);
        remove->setCursor(Qt::PointingHandCursor);
        line->addWidget(remove);
        connect(remove, &QPushButton::clicked, this, [this, i] { m_cubit->removeHoleAt(i); });
        m_rows->addWidget(row);
        m_subtitles << subtitle;
        m_deletes << remove;
    }
}
