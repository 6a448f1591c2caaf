#include "ui/screens/projects/room/works_list_widget.h"

#include "bloc/room_edit/room_edit_bloc.h"
#include "constants/constants.h"
#include "constants/constants_localized.h"
#include "core/helpers/number_helper.h"
#include "core/helpers/room_geometry.h"
#include "core/services/analytics_service.h"
#include "data/services/setting_work_service.h"
#include "ground/dev_log.h"
#include "injection/app_container.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/screens/projects/room/measure_input_field.h"
#include "ui/screens/projects/room/room_numbers.h"
#include "ui/themes/theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/calculator_widget.h"
#include "ui/widgets/click_action.h"
#include "ui/widgets/form_kit.h"
#include "ui/widgets/loader_widget.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/snack_bar.h"
#include "ui/widgets/svg_picture.h"
#include "ui/widgets/type_ahead_field.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kTag = QStringLiteral("WorksListWidget");
constexpr int kSnackMs = 4000;

struct SuggestContext {
    QPointer<WorksListWidget> owner;
    std::shared_ptr<SettingWorkService> service; // kept alive while a lookup runs
    QHash<qint64, SettingWorkEntity>* seen = nullptr;
    QString applicabilityUuid;
    qint64 type = 0;
};

QCoro::Task<QList<TypeAheadField::Suggestion>> suggestWorks(SuggestContext context, QString text)
{
    QList<TypeAheadField::Suggestion> found;
    const QList<SettingWorkEntity> works
        = co_await context.service->search(context.applicabilityUuid, context.type, text);
    if (!context.owner)
        co_return found;
    const auto loc = currentAppLocalizations(context.owner);
    for (const SettingWorkEntity& work : works) {
        const qint64 id = work.id.value_or(0);
        context.seen->insert(id, work);
        const bool group = work.isGroup.value_or(0) >= 1;
        found << TypeAheadField::Suggestion {
            work.title.value_or(QString()) + QLatin1Char('\n') + (group ? loc->work_group() : loc->work_type()), id};
    }
    co_return found;
}

} // namespace

WorksListWidget::WorksListWidget(std::shared_ptr<RoomEditBloc> bloc, ApplicabilityEntity heading, QWidget* parent)
    : Page(parent)
    , m_bloc(std::move(bloc))
    , m_heading(std::move(heading))
    , m_service(std::make_shared<SettingWorkService>(m_bloc->provider()))
    , m_bar(new AppBar(this))
{
    setObjectName(QStringLiteral("worksList"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    auto* calculator = new QToolButton(m_bar);
    calculator->setObjectName(QStringLiteral("calculator"));
    calculator->setIcon(QIcon(SvgPicture::pixmap(
        QStringLiteral("assets/images/icons/white/calculator.svg"), QSize(22, 22), devicePixelRatioF())));
    calculator->setAutoRaise(true);
    connect(calculator, &QToolButton::clicked, this, [this] {
        if (AppScope* scope = AppScope::of(this))
            scope->calculator().showStandaloneCalculator(this);
    });
    m_bar->addAction(calculator);
    // The voice model button joins the bar here.

    m_loader = new LoaderWidget({}, this);
    layout->addWidget(m_loader, 1);
    auto* area = makeScrollArea(this);
    m_scroll = area;
    auto* content = new QWidget(area);
    area->setWidget(content);
    layout->addWidget(m_scroll, 1);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);

    auto* switchRow = new QHBoxLayout;
    m_installation = new QPushButton(content);
    m_installation->setObjectName(QStringLiteral("installation"));
    m_demolition = new QPushButton(content);
    m_demolition->setObjectName(QStringLiteral("demolition"));
    for (QPushButton* b : {m_installation, m_demolition}) {
        b->setMinimumHeight(40);
        switchRow->addWidget(b, 1);
    }
    connect(m_installation, &QPushButton::clicked, this, [this] { setType(0); });
    connect(m_demolition, &QPushButton::clicked, this, [this] { setType(1); });
    column->addLayout(switchRow);

    QVBoxLayout* form = nullptr;
    m_formCard = FormKit::card(content, &form, 12);
    column->addWidget(m_formCard);
    SuggestContext context {this, m_service, &m_suggested, m_heading.applicability_uuid.value_or(QString()), 0};
    m_title = new TypeAheadField(
        [this, context](QString text) mutable {
            context.type = m_type;
            return suggestWorks(context, std::move(text));
        },
        m_formCard);
    m_title->setObjectName(QStringLiteral("workTitle"));
    selectAllOnTap(m_title->field());
    form->addWidget(m_title);
    connect(m_title, &TypeAheadField::chosen, this, [this](const QString&, const QVariant& value) {
        const auto it = m_suggested.constFind(value.toLongLong());
        if (it != m_suggested.constEnd())
            chooseWork(*it);
    });
    // The voice status banner goes here.
    const UnitPriceCountRow fields = makeUnitPriceCountRow(m_formCard, [this] { saveForm(); });
    m_unit = fields.unit;
    m_price = fields.price;
    m_count = fields.count;
    connect(m_unit, &QComboBox::activated, this, [this](int unit) { setUnit(unit); });
    form->addLayout(fields.layout);
    connect(m_title->field(), &QLineEdit::returnPressed, this, [this] { m_price->field()->setFocus(); });
    m_save = new QPushButton(m_formCard);
    m_save->setObjectName(QStringLiteral("saveWork"));
    m_save->setMinimumHeight(44);
    connect(m_save, &QPushButton::clicked, this, &WorksListWidget::saveForm);
    form->addWidget(m_save);

    m_rows = new QWidget(content);
    m_rowsLayout = new QVBoxLayout(m_rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_rows);
    column->addStretch();

    // The catalogue section of the heading, for the automatic counts.
    const QString uuid = m_heading.applicability_uuid.value_or(QString());
    for (const SettingApplicabilityEntity& section : m_bloc->settingApplicabilities())
        if (section.uuid.value_or(QString()) == uuid)
            m_section = section;
    if (!m_section)
        devLog(kTag, QStringLiteral("Warning: Applicability not found for uuid: ") + uuid);

    connect(m_bloc.get(), &StateHolder::changed, this, &WorksListWidget::onState);
    // The held room and works, in case their states are current and so not announced again.
    m_room = m_bloc->room();
    if (std::holds_alternative<RoomWorksRefreshState>(m_bloc->state()))
        m_works = m_bloc->works();
    m_bloc->add(RoomEditWorksInitEvent {});
}

WorksListWidget::~WorksListWidget() = default;

void WorksListWidget::retranslate()
{
    const auto loc = l10n();
    m_bar->setTitle(m_heading.title.value_or(QString()));
    m_installation->setText(loc->installation());
    m_demolition->setText(loc->demolition());
    m_title->setLabel(loc->work_name_label());
    m_formCard->findChild<QLabel*>(QStringLiteral("unitLabel"))->setText(loc->measurement_short());
    m_unit->clear();
    m_unit->addItems(getMeasurementWork(*loc));
    m_unit->setCurrentIndex(m_unitIndex.value_or(-1));
    m_price->setLabel(loc->price() + QStringLiteral(", ") + currencySymbol());
    m_count->setLabel(loc->count_short());
    render();
}

bool WorksListWidget::isLoading() const
{
    return m_loader->isVisible() || !m_works;
}

void WorksListWidget::onState()
{
    const RoomEditState state = m_bloc->state();
    if (const auto* room = std::get_if<RoomEditWorkRefreshState>(&state)) {
        m_room = room->room;
        render();
    } else if (const auto* works = std::get_if<RoomWorksRefreshState>(&state)) {
        m_works = works->works;
        render();
    }
}

void WorksListWidget::render()
{
    m_loader->setVisible(!m_works);
    m_scroll->setVisible(bool(m_works));
    m_formCard->setEnabled(bool(m_room));
    const QString selected = QStringLiteral("QPushButton { background: palette(highlight); color: %1; }")
                                 .arg(currentTheme(this).onPrimary.name());
    m_installation->setStyleSheet(m_type == 0 ? selected : QString());
    m_demolition->setStyleSheet(m_type == 1 ? selected : QString());
    m_save->setText(m_editIndex < 0 ? l10n()->add() : l10n()->save());
    m_unit->setEnabled(!m_chosen || m_chosen->isGroup.value_or(0) >= 1);
    renderRows();
}

QList<WorkEntity> WorksListWidget::filteredWorks() const
{
    QList<WorkEntity> list;
    if (!m_works)
        return list;
    const QString uuid = m_heading.applicability_uuid.value_or(QString());
    for (const WorkEntity& work : std::as_const(*m_works))
        if (work.applicability_uuid.value_or(QString()) == uuid && work.type.value_or(0) == m_type)
            list << work;
    return list;
}

QList<QWidget*> WorksListWidget::rows() const
{
    return m_rows->findChildren<QWidget*>(QStringLiteral("workRow"), Qt::FindDirectChildrenOnly);
}

void WorksListWidget::renderRows()
{
    while (QLayoutItem* item = m_rowsLayout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const auto loc = l10n();
    const QStringList units = getMeasurementWork(*loc);
    const NumberFormat plain = NumberHelper::formatter();
    const NumberFormat money = NumberHelper::formatterCurrency();
    const QList<WorkEntity> works = filteredWorks();
    for (int i = 0; i < works.size(); ++i) {
        const WorkEntity& work = works.at(i);
        QVBoxLayout* inner = nullptr;
        QFrame* row = FormKit::card(m_rows, &inner, 8);
        row->setObjectName(QStringLiteral("workRow"));
        row->setCursor(Qt::PointingHandCursor);
        auto* line = new QHBoxLayout;
        auto* texts = new QVBoxLayout;
        auto* title = new QLabel(work.title.value_or(QString()), row);
        title->setObjectName(QStringLiteral("workTitle"));
        title->setWordWrap(true);
        const qint64 unit = work.measurement.value_or(0);
        auto* details = new QLabel(plain.format(work.count.value_or(0)) + QLatin1Char(' ')
                + (unit >= 0 && unit < units.size() ? units.at(int(unit)) : QString()) + QStringLiteral(", ")
                + money.format(work.price.value_or(0)),
            row);
        details->setObjectName(QStringLiteral("workDetails"));
        details->setProperty("textRole", QStringLiteral("secondary"));
        texts->addWidget(title);
        texts->addWidget(details);
        line->addLayout(texts, 1);
        auto* sum = new QLabel(money.format(work.count.value_or(0) * work.price.value_or(0)), row);
        sum->setObjectName(QStringLiteral("workSum"));
        QFont bold = sum->font();
        bold.setBold(true);
        sum->setFont(bold);
        line->addWidget(sum);
        auto* remove = new QToolButton(row);
        remove->setObjectName(QStringLiteral("workDelete"));
        remove->setText(QStringLiteral("🗑"));
        remove->setStyleSheet(QStringLiteral("QToolButton { color: palette(text); }"));
        remove->setAutoRaise(true);
        connect(remove, &QToolButton::clicked, this, [this, i] { deleteRow(i); });
        line->addWidget(remove);
        inner->addLayout(line);
        onClick(row, [this, i] { editRow(i); });
        m_rowsLayout->addWidget(row);
    }
}

void WorksListWidget::setType(qint64 type)
{
    if (type == m_type)
        return;
    m_type = type;
    m_title->suggestions()->hide();
    render();
}

double WorksListWidget::getCount(std::optional<qint64> unit, const std::optional<SettingWorkEntity>& workOverride) const
{
    if (!m_section)
        return 1;
    const std::optional<SettingWorkEntity>& work = workOverride ? workOverride : m_chosen;
    QString failure;
    const double count = RoomGeometry::workQuantity(
        &*m_section, unit, m_room.get(), work ? work->sill : std::optional<qint64>(), 1.0, failure);
    if (!failure.isEmpty())
        devLog(kTag, QStringLiteral("Error parsing calculations: ") + failure);
    return count;
}

void WorksListWidget::refreshCount()
{
    if (!m_unitIndex)
        return;
    m_count->setText(NumberHelper::formatter().format(getCount(*m_unitIndex)));
}

void WorksListWidget::setUnit(int unit)
{
    if (m_chosen && m_chosen->isGroup.value_or(0) < 1)
        return;
    m_unitIndex = unit;
    m_unit->setCurrentIndex(unit);
    refreshCount();
}

void WorksListWidget::chooseWork(const SettingWorkEntity& work)
{
    m_title->suggestions()->hide();
    m_chosen = work;
    m_title->setText(work.title.value_or(QString()));
    m_unitIndex = int(work.measurement.value_or(0));
    m_unit->setCurrentIndex(*m_unitIndex);
    m_price->setText(NumberHelper::formatter().format(work.price.value_or(0)));
    refreshCount();
    render();
}

void WorksListWidget::editRow(int index)
{
    const QList<WorkEntity> works = filteredWorks();
    if (index < 0 || index >= works.size())
        return;
    const WorkEntity& work = works.at(index);
    m_editIndex = index;
    m_unitIndex = int(work.measurement.value_or(0));
    m_unit->setCurrentIndex(*m_unitIndex);
    m_title->setText(work.title.value_or(QString()));
    const NumberFormat decimal = NumberHelper::formatterDecimal();
    m_count->setText(decimal.format(work.count.value_or(0)));
    m_price->setText(decimal.format(work.price.value_or(0)));
    render();
    auto* scroll = new QPropertyAnimation(m_scroll->verticalScrollBar(), "value", this);
    scroll->setDuration(300);
    scroll->setEasingCurve(QEasingCurve::OutCubic);
    scroll->setEndValue(0);
    scroll->start(QAbstractAnimation::DeleteWhenStopped);
}

void WorksListWidget::deleteRow(int index)
{
    const QList<WorkEntity> works = filteredWorks();
    if (index < 0 || index >= works.size())
        return;
    const auto loc = l10n();
    if (MessageBox::question(this, loc->work_delete_question(), loc->yes(), loc->cancel())
        != MessageBox::Answer::Confirm)
        return;
    const QString uuid = m_heading.applicability_uuid.value_or(QString());
    if (AppScope* scope = AppScope::of(this))
        scope->container().analytics().logCustomEvent(QStringLiteral("work_delete"),
            AnalyticsParams {{QStringLiteral("applicability"), uuid},
                {QStringLiteral("work_title"), works.at(index).title.value_or(QString())}});
    m_bloc->add(RoomEditWorkDelete {uuid, m_type, index});
}

void WorksListWidget::refuse()
{
    SnackBar::show(this, l10n()->calc_error(), kSnackMs);
}

void WorksListWidget::saveForm()
{
    const QString countText = m_count->text();
    const QString priceText = m_price->text();
    const std::optional<double> count = RoomNumbers::read(countText);
    // An unreadable number is refused like a missing one, never sent as 0.
    const std::optional<double> price = RoomNumbers::read(priceText);
    if (countText.isEmpty() || countText == QLatin1String("0") || !count || *count < 0.01 || !price) {
        refuse();
        return;
    }
    AppScope* scope = AppScope::of(this);
    auto report = [scope](const QString& name, const QString& title) {
        if (scope)
            scope->container().analytics().logCustomEvent(
                name, AnalyticsParams {{QStringLiteral("work_title"), title}});
    };
    const QString uuid = m_heading.applicability_uuid.value_or(QString());
    if (m_editIndex >= 0) {
        const QList<WorkEntity> works = filteredWorks();
        if (m_editIndex >= works.size()) {
            refuse();
            return;
        }
        const WorkEntity& edited = works.at(m_editIndex);
        const QString title = edited.title.value_or(QString());
        report(QStringLiteral("work_edit"), title.isEmpty() ? m_title->text() : title);
        m_bloc->add(RoomEditWorkEditEvent {
            edited.applicability_uuid.value_or(QString()), m_editIndex, edited.type.value_or(0), *price, *count});
        // Title and unit go into the held work at once; price and count through the holder.
        int seen = 0;
        for (WorkEntity& work : *m_works) {
            if (work.applicability_uuid.value_or(QString()) != uuid || work.type.value_or(0) != m_type)
                continue;
            if (seen++ == m_editIndex) {
                work.title = m_title->text();
                work.measurement = m_unitIndex.value_or(0);
                break;
            }
        }
    } else if (m_chosen && m_chosen->isGroup.value_or(0) < 1) {
        report(QStringLiteral("work_add"), m_chosen->title.value_or(QString()));
        m_bloc->add(RoomEditWorkAddEvent {m_chosen, m_unitIndex.value_or(0), *price, *count});
    } else if (m_chosen) {
        report(QStringLiteral("work_group_add"), m_chosen->title.value_or(QString()));
        m_bloc->add(RoomEditWorkGroupAddEvent {*m_chosen, m_unitIndex.value_or(0), *count});
    } else if (!m_title->text().isEmpty() && !priceText.isEmpty() && m_unitIndex) {
        report(QStringLiteral("work_add_custom"), m_title->text());
        m_bloc->add(RoomEditWorkAddNewEvent {m_title->text(), uuid, m_type, *m_unitIndex, *price, *count});
    } else {
        refuse();
        return;
    }
    resetForm();
}

void WorksListWidget::resetForm()
{
    m_chosen.reset();
    m_editIndex = -1;
    m_title->setText(QString());
    m_count->setText(QString());
    m_price->setText(QString());
    m_unitIndex = 0;
    m_unit->setCurrentIndex(0);
    render();
}
