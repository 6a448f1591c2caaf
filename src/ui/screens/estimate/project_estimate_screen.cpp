#include "ui/screens/estimate/project_estimate_screen.h"

#include "bloc/estimate/estimate_bloc.h"
#include "bloc/estimate/estimate_document_lists.h"
#include "bloc/project/project_bloc.h"
#include "constants/constants.h"
#include "constants/constants_localized.h"
#include "core/helpers/unit_abbreviation.h"
#include "core/services/analytics_service.h"
#include "core/services/clock.h"
#include "domain/entities/work_price.h"
#include "ground/rounding.h"
#include "injection/app_container.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/router/navigator.h"
#include "ui/router/router.h"
#include "ui/screens/estimate/estimate_pick_page.h"
#include "ui/screens/estimate/estimate_send.h"
#include "ui/screens/estimate/percent_form.h"
#include "ui/screens/estimate/work_dialog.h"
#include "ui/screens/settings/settings_widgets.h"
#include "ui/themes/theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/loader_widget.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/my_float_button.h"
#include "ui/widgets/svg_picture.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString kDiscountIcon = QStringLiteral("assets/images/icons/white/discount.svg");
const QColor kSelectedLine = QColor::fromRgba(0xFFFFEBAE);

QLabel* textLabel(QWidget* parent, int pixelSize, bool bold = false)
{
    auto* l = new QLabel(parent);
    QFont font = l->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    l->setFont(font);
    l->setWordWrap(true);
    return l;
}

QToolButton* makeMenuButton(QWidget* parent, const QString& name)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setAutoRaise(true);
    b->setPopupMode(QToolButton::InstantPopup);
    b->setText(QStringLiteral("⋮"));
    b->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    return b;
}

bool present(const std::optional<QString>& text)
{
    return text && !text->isEmpty();
}

} // namespace

// ---------------------------------------------------------------------------

EstimateLine::EstimateLine(QWidget* parent)
    : QFrame(parent)
{
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 4, 8);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = textLabel(this, 15);
    m_quantity = textLabel(this, 13);
    m_quantity->setProperty("textRole", QStringLiteral("secondary"));
    auto* priceRow = new QHBoxLayout;
    m_price = textLabel(this, 13);
    m_price->setProperty("textRole", QStringLiteral("secondary"));
    m_amount = textLabel(this, 14, true);
    m_amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_amount->setWordWrap(false);
    priceRow->addWidget(m_price, 1);
    priceRow->addWidget(m_amount);
    texts->addWidget(m_title);
    texts->addWidget(m_quantity);
    texts->addLayout(priceRow);
    row->addLayout(texts, 1);
    m_menuButton = makeMenuButton(this, QStringLiteral("lineMenu"));
    m_menuButton->hide();
    applyLook();
    row->addWidget(m_menuButton, 0, Qt::AlignTop);
}

void EstimateLine::setTexts(const QString& title, const QString& quantity, const QString& price, const QString& amount)
{
    m_title->setText(title);
    m_quantity->setText(quantity);
    m_price->setText(price);
    m_amount->setText(amount);
}

void EstimateLine::setSelectable(bool selectable)
{
    m_selectable = selectable;
    setCursor(selectable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    applyLook();
}

void EstimateLine::setSelected(bool selected)
{
    m_selected = selected;
    applyLook();
}

void EstimateLine::applyLook()
{
    // A line already in a document of this side is shown dimmed; a selected one
    // is highlighted (dark text on the light highlight in both themes).
    if (m_selected) {
        setStyleSheet(QStringLiteral("EstimateLine { background: %1; } QLabel { color: #212121; }")
                          .arg(kSelectedLine.name(QColor::HexArgb)));
    } else {
        setStyleSheet(QString());
    }
    const QColor dots = m_selected ? QColor(0x21, 0x21, 0x21) : currentTheme(this).bodyText;
    m_menuButton->setStyleSheet(QStringLiteral("QToolButton { color: %1; font-size: 18px; border: none; } "
                                               "QToolButton::menu-indicator { image: none; }")
                                    .arg(dots.name(QColor::HexArgb)));
    for (QLabel* l : {m_title, m_quantity, m_price, m_amount})
        l->setEnabled(m_selectable || m_selected);
}

void EstimateLine::setMenu(
    const QList<std::pair<QString, QString>>& entries, std::function<void(const QString&)> choose)
{
    if (entries.isEmpty()) {
        m_menuButton->hide();
        return;
    }
    auto* menu = new QMenu(m_menuButton);
    for (const auto& [value, text] : entries) {
        QAction* action = menu->addAction(text);
        action->setData(value);
        connect(action, &QAction::triggered, this, [this, choose, value = value] {
            // Leave the menu's own event handling before a dialog or a page opens.
            QTimer::singleShot(0, this, [choose, value] { choose(value); });
        });
    }
    m_menuButton->setMenu(menu);
    m_menuButton->show();
}

QString EstimateLine::title() const
{
    return m_title->text();
}
QString EstimateLine::quantity() const
{
    return m_quantity->text();
}
QString EstimateLine::price() const
{
    return m_price->text();
}
QString EstimateLine::amount() const
{
    return m_amount->text();
}

void EstimateLine::tap()
{
    if (m_selectable && m_tap)
        m_tap();
}

void EstimateLine::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        tap();
    QFrame::mouseReleaseEvent(event);
}

// ---------------------------------------------------------------------------

ProjectEstimateScreen::ProjectEstimateScreen(const Arguments& arguments, QWidget* parent)
    : ProjectEstimateScreen(arguments, false, parent)
{
}

ProjectEstimateExecScreen::ProjectEstimateExecScreen(const Arguments& arguments, QWidget* parent)
    : ProjectEstimateScreen(arguments, true, parent)
{
}

ProjectEstimateScreen::ProjectEstimateScreen(const Arguments& arguments, bool isExec, QWidget* parent)
    : Page(parent)
    , m_isExec(isExec)
    , m_projectId(arguments.projectId)
    , m_viewType(arguments.type)
    , m_sendExcel(arguments.sendExcel)
    , m_sendWithMaterials(arguments.sendWithMaterials)
    // Fixed Russian style whatever the interface language.
    , m_format(NumberFormat::currency(QLocale(QLocale::Russian, QLocale::Russia), QString(), 2))
    , m_autoOpen(arguments.autoOpenSend)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_bar = new AppBar(this);
    m_discount = new QToolButton(m_bar);
    m_discount->setObjectName(QStringLiteral("discount"));
    m_discount->setAutoRaise(true);
    m_discount->setIcon(QIcon(SvgPicture::pixmap(kDiscountIcon, QSize(24, 24), devicePixelRatioF())));
    m_discount->setIconSize(QSize(24, 24));
    connect(m_discount, &QToolButton::clicked, this, &ProjectEstimateScreen::percentForm);
    m_bar->addAction(m_discount);
    m_menuButton = m_bar->addMenuButton();
    m_menu = m_menuButton->menu();
    layout->addWidget(m_bar);

    m_selectionBar = new AppBar(this);
    auto* close = new QToolButton(m_selectionBar);
    close->setObjectName(QStringLiteral("selectionClose"));
    close->setAutoRaise(true);
    close->setText(QStringLiteral("✕"));
    close->setStyleSheet(QStringLiteral("QToolButton { color: white; font-size: 18px; }"));
    connect(close, &QToolButton::clicked, this, &ProjectEstimateScreen::clearSelection);
    m_selectionBar->setLeading(close);
    m_selectionMenuButton = makeMenuButton(m_selectionBar, QStringLiteral("selectionMenu"));
    m_selectionMenuButton->setStyleSheet(QStringLiteral("QToolButton { color: white; font-size: 20px; } "
                                                        "QToolButton::menu-indicator { image: none; }"));
    m_selectionMenu = new QMenu(m_selectionMenuButton);
    m_selectionMenuButton->setMenu(m_selectionMenu);
    m_selectionBar->addAction(m_selectionMenuButton);
    m_selectionBar->hide();
    layout->addWidget(m_selectionBar);

    m_stack = new QStackedWidget(this);
    m_loader = new LoaderWidget({}, m_stack);
    m_stack->addWidget(m_loader);

    m_errorView = new QWidget(m_stack);
    auto* error = new QVBoxLayout(m_errorView);
    error->setContentsMargins(24, 24, 24, 24);
    error->addStretch();
    auto* icon = textLabel(m_errorView, 48);
    icon->setObjectName(QStringLiteral("errorIcon"));
    icon->setText(QStringLiteral("⚠"));
    icon->setAlignment(Qt::AlignCenter);
    icon->setFixedHeight(56);
    icon->setStyleSheet(QStringLiteral("color: %1;").arg(currentTheme(this).primary.name(QColor::HexArgb)));
    error->addWidget(icon);
    m_errorTitle = textLabel(m_errorView, 18, true);
    m_errorTitle->setAlignment(Qt::AlignCenter);
    error->addWidget(m_errorTitle);
    m_errorText = textLabel(m_errorView, 14);
    m_errorText->setAlignment(Qt::AlignCenter);
    m_errorText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    error->addWidget(m_errorText);
    m_errorBack = new QPushButton(m_errorView);
    m_errorBack->setObjectName(QStringLiteral("errorBack"));
    connect(m_errorBack, &QPushButton::clicked, this, [this] {
        if (Navigator* nav = navigator())
            nav->pop();
    });
    error->addWidget(m_errorBack, 0, Qt::AlignCenter);
    error->addStretch();
    m_stack->addWidget(m_errorView);

    auto* scroll = new QScrollArea(m_stack);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_content = new QWidget(scroll);
    m_column = new QVBoxLayout(m_content);
    m_column->setContentsMargins(10, 8, 10, 8);
    m_column->setSpacing(8);
    scroll->setWidget(m_content);
    m_stack->addWidget(scroll);
    layout->addWidget(m_stack, 1);

    m_send = new MyFloatButton(QString(), [this] {
        if (AppScope* scope = AppScope::of(this))
            scope->container().analytics().logEstimateExport(m_projectId);
        openSend();
    });
    m_send->setObjectName(QStringLiteral("sendEstimate"));
    setFloatingButton(m_send);
    m_send->hide();
}

void ProjectEstimateScreen::retranslate()
{
    const auto loc = l10n();
    m_bar->setTitle(m_isExec ? loc->estimate_exec() : loc->estimate());
    m_send->setText(loc->estimate_send());
    m_errorTitle->setText(loc->calc_error());
    m_errorBack->setText(loc->back());

    m_menu->clear();
    QList<std::pair<QString, QString>> entries;
    if (m_isExec) {
        entries << std::pair {QStringLiteral("report"), loc->reports_exec()};
    } else {
        entries << std::pair {QStringLiteral("estimate_exec"), loc->estimate_exec()}
                << std::pair {QStringLiteral("report"), loc->reports()}
                << std::pair {QStringLiteral("account"), loc->accounts()}
                << std::pair {QStringLiteral("additional_work"), QStringLiteral("Доп. работы")};
        // The price refresh joins here as "refresh" once its screen exists.
    }
    for (const auto& [value, text] : entries) {
        QAction* action = m_menu->addAction(text);
        action->setData(value);
        connect(action, &QAction::triggered, this,
            [this, value = value] { QTimer::singleShot(0, this, [this, value] { chooseMainMenu(value); }); });
    }
    render();
}

std::shared_ptr<EstimateBloc> ProjectEstimateScreen::bloc() const
{
    return m_bloc;
}

bool ProjectEstimateScreen::isLoading() const
{
    return m_stack->currentWidget() == m_loader;
}

QString ProjectEstimateScreen::money(double value) const
{
    return m_format.format(value) + QLatin1Char(' ') + currencySymbol();
}

double ProjectEstimateScreen::workPrice(const WorkEntity& work) const
{
    if (!m_project)
        return 0.0;
    return getWorkPrice(work, *m_project, m_isExec);
}

double ProjectEstimateScreen::groupPrice(const WorkGroupEntity& group) const
{
    if (!m_project)
        return 0.0;
    const ProjectEntity& p = *m_project;
    return workUnitPrice(group.price, group.priceExec.value_or(0.0), double(p.percent.value_or(0)),
        double(p.percentExec.value_or(0)), double(p.boostCoefficient.value_or(0)), m_isExec);
}

double ProjectEstimateScreen::getProjectWorkSum() const
{
    double sum = 0.0;
    for (const WorkEntity& work : m_works)
        sum += workPrice(work) * work.count.value_or(0.0);
    return sum;
}

void ProjectEstimateScreen::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    if (!m_started) {
        m_started = true;
        start();
    }
}

void ProjectEstimateScreen::start()
{
    AppScope* scope = AppScope::of(this);
    if (!scope)
        return;
    m_bloc = scope->holder<EstimateBloc>();
    m_lists = scope->holder<EstimateDocumentLists>();
    connect(m_bloc.get(), &StateHolder::changed, this, &ProjectEstimateScreen::onState);
    // A load announces its first state only when the holder is not in it already.
    m_afterInitState = std::holds_alternative<EstimateInitState>(m_bloc->state());
    connect(m_lists.get(), &EstimateDocumentLists::reportList, this,
        [this](const QList<ReportEntity>& reports) { m_reports = reports; });
    connect(m_lists.get(), &EstimateDocumentLists::reworkList, this,
        [this](const QList<ReworkEntity>& reworks) { m_reworks = reworks; });
    m_project.reset();
    load();
    scope->container().analytics().logScreenView(QStringLiteral("estimate"));
}

void ProjectEstimateScreen::visibleAgain()
{
    if (m_started)
        load();
}

void ProjectEstimateScreen::load()
{
    if (m_bloc)
        m_bloc->add(EstimateInitEvent {m_projectId});
}

void ProjectEstimateScreen::onState()
{
    const EstimateState state = m_bloc->state();
    const bool afterInit = m_afterInitState;
    m_afterInitState = std::holds_alternative<EstimateInitState>(state);
    if (const auto* inited = std::get_if<EstimateInitedState>(&state)) {
        // Only a load's result is taken; the one after a project save carries
        // the objects already shown.
        if (afterInit && inited->project && inited->project->id == m_projectId)
            onInited();
    } else if (const auto* error = std::get_if<EstimateInitErrorState>(&state)) {
        m_initError = error->message;
        render();
    } else if (const auto* edit = std::get_if<EstimateWorkEditInitState>(&state)) {
        if (!m_awaitingEdit)
            return;
        m_awaitingEdit = false;
        if (Navigator* nav = navigator())
            nav->push(new WorkDialog(edit->room, edit->applicability, edit->work));
    } else if (std::holds_alternative<EstimateWorkDeleteState>(state)) {
        if (!m_awaitingDelete)
            return;
        m_awaitingDelete = false;
        if (m_bloc->works())
            m_works = *m_bloc->works();
        if (m_bloc->rooms())
            m_rooms = *m_bloc->rooms();
        render();
        if (AppScope* scope = AppScope::of(this))
            scope->holder<ProjectBloc>()->add(ProjectRecalculateEvent {m_projectId});
    } else if (std::holds_alternative<EstimateUpdatePricesState>(state)) {
        onPricesUpdated();
    } else if (std::holds_alternative<EstimateReportGenerated>(state)) {
        onGenerated(Pending::Report);
    } else if (std::holds_alternative<EstimateReworkGenerated>(state)) {
        onGenerated(Pending::Rework);
    } else if (std::holds_alternative<EstimateAccountGenerated>(state)) {
        onGenerated(Pending::Account);
    }
}

void ProjectEstimateScreen::onInited()
{
    const auto* inited = std::get_if<EstimateInitedState>(&m_bloc->state());
    m_initError.reset();
    m_project = inited->project;
    const ProjectEntity& p = *m_project;
    m_percentText = QString::number(p.percent.value_or(0));
    m_percentExecText = QString::number(p.percentExec.value_or(0));
    m_boostText = QString::number(p.boostCoefficient.value_or(0));
    m_percentMaterialText = QString::number(p.percentMaterial.value_or(0));
    m_rooms = inited->rooms ? *inited->rooms : QList<RoomEntity>();
    m_steps = inited->steps ? *inited->steps : QList<SettingStepEntity>();
    m_works = inited->works ? *inited->works : QList<WorkEntity>();
    m_materialGroups = groupMaterialsFunction(inited->materials ? *inited->materials : QList<MaterialEntity>());
    double materialSum = 0.0;
    for (const MaterialGroupEntity& group : m_materialGroups)
        materialSum += group.price * Rounding::ceilWhole(group.count);
    m_project->materialCount = m_materialGroups.size();
    m_project->materialSum = materialSum;
    m_project->projectSum = materialSum + m_project->workSum;
    m_sections = inited->settingApplicabilities ? *inited->settingApplicabilities : QList<SettingApplicabilityEntity>();
    // New data: a selection of the lines shown before no longer applies.
    m_selectedWorks.clear();
    m_selectedGroups.clear();
    m_selectedMaterials.clear();
    render();
    if (m_autoOpen) {
        m_autoOpen = false;
        QTimer::singleShot(0, this, [this] {
            if (isVisible() && m_project)
                openSend(m_sendExcel ? QStringLiteral("excel") : QStringLiteral("pdf"), m_sendWithMaterials);
        });
    }
}

void ProjectEstimateScreen::onPricesUpdated()
{
    // The executor's estimate shows no materials: the client's screen stores them.
    if (m_isExec)
        return;
    const auto* updated = std::get_if<EstimateUpdatePricesState>(&m_bloc->state());
    const QList<MaterialEntity> materials = updated->materials ? *updated->materials : QList<MaterialEntity>();
    m_materialGroups = groupMaterialsFunction(materials);
    m_selectedMaterials.clear();
    if (m_project) {
        double sum = 0.0;
        for (const MaterialGroupEntity& group : m_materialGroups)
            sum += group.sum;
        m_project->materialSum = sum;
    }
    for (RoomEntity& room : m_rooms) {
        double sum = 0.0;
        for (const MaterialEntity& material : materials)
            if (material.room == room.id)
                sum += material.count.value_or(0.0) * material.price.value_or(0.0);
        room.materialSum = sum;
        m_bloc->add(EstimateUpdateRoomEvent {room});
    }
    if (m_project)
        m_bloc->add(EstimateUpdateProjectEvent {*m_project});
    render();
}

// --- body -------------------------------------------------------------------

QString ProjectEstimateScreen::sectionTitle(const QString& uuid) const
{
    for (const SettingApplicabilityEntity& section : m_sections)
        if (section.uuid == uuid)
            return section.title.value_or(QString());
    return QString();
}

QString ProjectEstimateScreen::workUnit(qint64 measurement) const
{
    const QStringList units = getMeasurementWork(*l10n());
    return measurement >= 0 && measurement < units.size() ? units.at(measurement) : QString();
}

bool ProjectEstimateScreen::hasActOfSide(
    const std::optional<QString>& reportUUID, const std::optional<QString>& reportUUIDExec) const
{
    return m_isExec ? present(reportUUIDExec) : present(reportUUID);
}

QWidget* ProjectEstimateScreen::sectionCard(QVBoxLayout* column, const QString& title, QVBoxLayout** inner)
{
    auto* heading = textLabel(m_content, 17, true);
    heading->setObjectName(QStringLiteral("sectionTitle"));
    heading->setText(title);
    heading->setContentsMargins(4, 8, 4, 0);
    column->addWidget(heading);
    QFrame* card = SettingsWidgets::card(m_content, inner, 0);
    card->setObjectName(QStringLiteral("sectionCard"));
    (*inner)->setSpacing(0);
    column->addWidget(card);
    return card;
}

EstimateLine* ProjectEstimateScreen::workLine(QWidget* parent, const WorkEntity& work)
{
    const auto loc = l10n();
    auto* line = new EstimateLine(parent);
    line->setObjectName(QStringLiteral("workLine"));
    const QString prefix = sectionTitle(work.applicability_uuid.value_or(QString()));
    const double price = workPrice(work);
    const double count = work.count.value_or(0.0);
    line->setTexts((prefix.isEmpty() ? QString() : prefix + QStringLiteral(". ")) + work.title.value_or(QString()),
        m_format.format(count) + QLatin1Char(' ') + workUnit(work.measurement.value_or(0)),
        loc->price() + QStringLiteral(": ") + money(price), money(price * count));
    line->setSelectable(!hasActOfSide(work.reportUUID, work.reportUUIDExec));
    bool selected = false;
    for (const WorkEntity& s : m_selectedWorks)
        selected = selected || s.id == work.id;
    line->setSelected(selected);
    line->setProperty("workId", work.id.value_or(0));
    line->setOnTap([this, work] { tapWork(work); });
    if (!m_isExec)
        line->setMenu({{QStringLiteral("edit"), loc->edit()}, {QStringLiteral("delete"), loc->delete_()}},
            [this, work](const QString& value) { chooseWorkAction(work, value); });
    return line;
}

EstimateLine* ProjectEstimateScreen::groupLine(QWidget* parent, int index)
{
    const auto loc = l10n();
    const WorkGroupEntity& group = m_workGroups.at(index);
    auto* line = new EstimateLine(parent);
    line->setObjectName(QStringLiteral("groupLine"));
    const QString prefix = sectionTitle(group.applicability_uuid);
    const double price = groupPrice(group);
    line->setTexts((prefix.isEmpty() ? QString() : prefix + QStringLiteral(". ")) + group.title,
        m_format.format(group.count) + QLatin1Char(' ') + workUnit(group.measurement),
        loc->price() + QStringLiteral(": ") + money(price), money(price * group.count));
    line->setSelectable(!hasActOfSide(group.reportUUID, group.reportUUIDExec));
    line->setSelected(m_selectedGroups.contains(index));
    line->setProperty("groupIndex", index);
    line->setOnTap([this, index] { tapGroup(index); });
    line->setMenu({{QStringLiteral("delete"), loc->delete_()}},
        [this, index](const QString& value) { chooseGroupAction(index, value); });
    return line;
}

EstimateLine* ProjectEstimateScreen::materialLine(QWidget* parent, int index)
{
    const auto loc = l10n();
    const MaterialGroupEntity& group = m_materialGroups.at(index);
    auto* line = new EstimateLine(parent);
    line->setObjectName(QStringLiteral("materialLine"));
    const double count = Rounding::ceilWhole(group.count);
    const double price = group.price * (1.0 - double(m_project->percentMaterial.value_or(0)) / 100.0);
    // A line without a unit text shows its measurement's name.
    QString unit = shownUnit(group.unit);
    if (unit.isEmpty()) {
        const QStringList names = getMeasurementMaterialByL10n(*loc);
        if (group.measurement >= 0 && group.measurement < names.size())
            unit = names.at(group.measurement);
    }
    line->setTexts(group.title, m_format.format(count) + QLatin1Char(' ') + unit,
        loc->price() + QStringLiteral(": ") + money(price), money(price * count));
    line->setSelectable(group.accountUUID.isEmpty());
    line->setSelected(m_selectedMaterials.contains(index));
    line->setProperty("materialIndex", index);
    line->setOnTap([this, index] { tapMaterial(index); });
    line->setMenu({{QStringLiteral("delete"), loc->delete_()}},
        [this, index](const QString& value) { chooseMaterialAction(index, value); });
    return line;
}

void ProjectEstimateScreen::render()
{
    updateHeader();
    if (m_initError) {
        m_errorText->setText(*m_initError);
        m_stack->setCurrentWidget(m_errorView);
        m_send->hide();
        return;
    }
    if (!m_project) {
        m_stack->setCurrentWidget(m_loader);
        m_send->hide();
        return;
    }
    m_content->setUpdatesEnabled(false);
    while (QLayoutItem* item = m_column->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // A line may be the one being tapped: it goes once its event is done.
            w->setProperty("stale", true);
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const auto loc = l10n();
    // The header card.
    QVBoxLayout* header = nullptr;
    QFrame* card = SettingsWidgets::card(m_content, &header);
    card->setObjectName(QStringLiteral("headerCard"));
    auto* title = textLabel(card, 18, true);
    title->setObjectName(QStringLiteral("estimateTitle"));
    title->setText(loc->estimate_title());
    auto* subtitle = textLabel(card, 14);
    subtitle->setObjectName(QStringLiteral("estimateSubtitle"));
    subtitle->setProperty("textRole", QStringLiteral("secondary"));
    // Without a contract date the estimate is dated with the program's today.
    const std::optional<QString>& date = m_project->contractDate;
    QString shownDate;
    if (present(date) && *date != QLatin1String("0")) {
        shownDate = *date;
    } else {
        AppScope* scope = AppScope::of(this);
        const QDate today = scope ? scope->container().clock().today() : QDate::currentDate();
        shownDate = today.toString(QStringLiteral("dd.MM.yyyy"));
    }
    subtitle->setText(loc->from_short() + QLatin1Char(' ') + shownDate);
    header->addWidget(title);
    header->addWidget(subtitle);
    m_column->addWidget(card);

    if (byStage())
        renderStages(m_column);
    else
        renderRooms(m_column);
    if (!m_isExec)
        renderMaterials(m_column);
    renderTotals(m_column);
    auto* room = new QWidget(m_content);
    room->setFixedHeight(70);
    m_column->addWidget(room);
    m_column->addStretch();
    m_content->setUpdatesEnabled(true);
    m_stack->setCurrentIndex(2);
    m_send->show();
}

void ProjectEstimateScreen::renderRooms(QVBoxLayout* column)
{
    const auto loc = l10n();
    m_workGroups.clear();
    for (const RoomEntity& room : m_rooms) {
        if (room.workCount.value_or(0.0) <= 0)
            continue;
        QVBoxLayout* inner = nullptr;
        QWidget* card = sectionCard(column, room.title.value_or(QString()), &inner);
        double total = 0.0;
        for (const WorkEntity& work : m_works) {
            if (work.room != room.id)
                continue;
            inner->addWidget(workLine(card, work));
            total += workPrice(work) * work.count.value_or(0.0);
        }
        auto* sum = textLabel(card, 15, true);
        sum->setObjectName(QStringLiteral("sectionTotal"));
        sum->setContentsMargins(12, 8, 12, 8);
        sum->setText(loc->total() + QStringLiteral(": ") + money(total));
        inner->addWidget(sum);
    }
}

void ProjectEstimateScreen::renderStages(QVBoxLayout* column)
{
    const auto loc = l10n();
    // Works are grouped within each stage, as the documents sum them.
    QList<std::pair<QString, qint64>> shown;
    for (const SettingStepEntity& step : m_steps) {
        const qint64 id = step.id.value_or(0);
        if (id == 0)
            continue;
        for (const WorkEntity& work : m_works)
            if (work.step.value_or(0) == id) {
                shown << std::pair {step.title.value_or(QString()), id};
                break;
            }
    }
    for (const WorkEntity& work : m_works)
        if (work.step.value_or(0) == 0) {
            shown << std::pair {loc->common(), qint64(0)};
            break;
        }
    m_workGroups.clear();
    for (const auto& [title, id] : shown) {
        QList<WorkEntity> works;
        for (const WorkEntity& work : m_works)
            if (work.step.value_or(0) == id)
                works << work;
        const int first = m_workGroups.size();
        m_workGroups << groupWorksFunction(works);
        QVBoxLayout* inner = nullptr;
        QWidget* card = sectionCard(column, title, &inner);
        double total = 0.0;
        for (int i = first; i < m_workGroups.size(); ++i) {
            inner->addWidget(groupLine(card, i));
            total += groupPrice(m_workGroups.at(i)) * m_workGroups.at(i).count;
        }
        auto* sum = textLabel(card, 15, true);
        sum->setObjectName(QStringLiteral("sectionTotal"));
        sum->setContentsMargins(12, 8, 12, 8);
        sum->setText(loc->total() + QStringLiteral(": ") + money(total));
        inner->addWidget(sum);
    }
    // A selection made before a rebuild points at groups that may be gone.
    m_selectedGroups.removeIf([this](int i) { return i >= m_workGroups.size(); });
}

void ProjectEstimateScreen::renderMaterials(QVBoxLayout* column)
{
    QVBoxLayout* inner = nullptr;
    QWidget* card = sectionCard(column, l10n()->text_materials(), &inner);
    for (int i = 0; i < m_materialGroups.size(); ++i)
        inner->addWidget(materialLine(card, i));
}

void ProjectEstimateScreen::renderTotals(QVBoxLayout* column)
{
    const auto loc = l10n();
    const Theme theme = currentTheme(this);
    const ProjectEntity& p = *m_project;
    auto totalCard = [&](const QString& name, const QString& label, const QString& value, bool accent) {
        QVBoxLayout* inner = nullptr;
        QFrame* card = SettingsWidgets::card(m_content, &inner);
        card->setObjectName(name);
        auto* row = new QHBoxLayout;
        auto* left = textLabel(card, 15);
        left->setObjectName(QStringLiteral("totalLabel"));
        left->setText(label);
        auto* right = textLabel(card, 15, true);
        right->setObjectName(QStringLiteral("totalValue"));
        right->setText(value);
        right->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        right->setWordWrap(false);
        if (accent) {
            const QString colour = QStringLiteral("color: %1;").arg(theme.primary.name(QColor::HexArgb));
            left->setStyleSheet(colour);
            right->setStyleSheet(colour);
        }
        row->addWidget(left, 1);
        row->addWidget(right);
        inner->addLayout(row);
        column->addWidget(card);
    };
    const qint64 percent = p.percent.value_or(0);
    const qint64 percentMaterial = p.percentMaterial.value_or(0);
    const double works = getProjectWorkSum();
    const bool worksAccent = !m_isExec && percent != 0;
    totalCard(QStringLiteral("worksTotal"),
        worksAccent ? loc->works_total_percent(int(percent)) : loc->works_total() + QLatin1Char(':'), money(works),
        worksAccent);
    if (m_isExec)
        return;
    const double materials = p.materialSum * (1.0 - double(percentMaterial) / 100.0);
    totalCard(QStringLiteral("materialsTotal"),
        percentMaterial != 0 ? loc->materials_total_percent(int(percentMaterial))
                             : loc->materials_total() + QLatin1Char(':'),
        money(materials), percentMaterial != 0);
    const bool discounted = percent != 0 || percentMaterial != 0;
    totalCard(QStringLiteral("overallTotal"), discounted ? loc->general_total_percent() : loc->general_total(),
        money(p.materialSum - p.materialSum * double(percentMaterial) / 100.0 + works), discounted);
}

void ProjectEstimateScreen::updateHeader()
{
    const int count = selectedCount();
    const bool selecting = count > 0;
    m_bar->setVisible(!selecting);
    m_selectionBar->setVisible(selecting);
    if (!selecting)
        return;
    const auto loc = l10n();
    m_selectionBar->setTitle(loc->selected() + QStringLiteral(": ") + QString::number(count));
    m_selectionMenu->clear();
    const QHash<QString, QString> texts {{QStringLiteral("report"), loc->report_generate()},
        {QStringLiteral("report_edit"), loc->report_add()},
        {QStringLiteral("rework"), QStringLiteral("Создать Доп.Работы")},
        {QStringLiteral("rework_edit"), QStringLiteral("Добавить в Доп.Работы")},
        {QStringLiteral("account"), loc->account_generate()}, {QStringLiteral("all"), loc->select_all()}};
    for (const auto& [value, enabled] : selectionMenuEntries()) {
        QAction* action = m_selectionMenu->addAction(texts.value(value));
        action->setData(value);
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this,
            [this, value = value] { QTimer::singleShot(0, this, [this, value] { chooseSelectionAction(value); }); });
    }
}

// --- what the tests and the selection read -----------------------------------

QStringList ProjectEstimateScreen::sectionTitles() const
{
    QStringList titles;
    for (QLabel* l : m_content->findChildren<QLabel*>(QStringLiteral("sectionTitle"), Qt::FindDirectChildrenOnly))
        if (!l->property("stale").toBool())
            titles << l->text();
    return titles;
}

namespace {

QList<EstimateLine*> linesNamed(QWidget* content, const QString& name)
{
    QList<EstimateLine*> lines;
    for (EstimateLine* line : content->findChildren<EstimateLine*>(name))
        if (!line->parentWidget()->property("stale").toBool())
            lines << line;
    return lines;
}

QString totalText(QWidget* content, const QString& card, const QString& part)
{
    QFrame* frame = nullptr;
    for (QFrame* f : content->findChildren<QFrame*>(card, Qt::FindDirectChildrenOnly))
        if (!f->property("stale").toBool())
            frame = f;
    if (!frame)
        return QString();
    auto* label = frame->findChild<QLabel*>(part);
    return label ? label->text() : QString();
}

} // namespace

QList<EstimateLine*> ProjectEstimateScreen::workLines() const
{
    return linesNamed(m_content, QStringLiteral("workLine"));
}
QList<EstimateLine*> ProjectEstimateScreen::groupLines() const
{
    return linesNamed(m_content, QStringLiteral("groupLine"));
}
QList<EstimateLine*> ProjectEstimateScreen::materialLines() const
{
    return linesNamed(m_content, QStringLiteral("materialLine"));
}
QString ProjectEstimateScreen::headerTitle() const
{
    for (QLabel* l : m_content->findChildren<QLabel*>(QStringLiteral("estimateTitle")))
        if (!l->parentWidget()->property("stale").toBool())
            return l->text();
    return QString();
}
QString ProjectEstimateScreen::headerSubtitle() const
{
    for (QLabel* l : m_content->findChildren<QLabel*>(QStringLiteral("estimateSubtitle")))
        if (!l->parentWidget()->property("stale").toBool())
            return l->text();
    return QString();
}
QString ProjectEstimateScreen::worksTotalLabel() const
{
    return totalText(m_content, QStringLiteral("worksTotal"), QStringLiteral("totalLabel"));
}
QString ProjectEstimateScreen::worksTotal() const
{
    return totalText(m_content, QStringLiteral("worksTotal"), QStringLiteral("totalValue"));
}
QString ProjectEstimateScreen::materialsTotal() const
{
    return totalText(m_content, QStringLiteral("materialsTotal"), QStringLiteral("totalValue"));
}
QString ProjectEstimateScreen::overallTotal() const
{
    return totalText(m_content, QStringLiteral("overallTotal"), QStringLiteral("totalValue"));
}
QString ProjectEstimateScreen::overallTotalLabel() const
{
    return totalText(m_content, QStringLiteral("overallTotal"), QStringLiteral("totalLabel"));
}
QString ProjectEstimateScreen::selectionTitle() const
{
    return m_selectionBar->title();
}
bool ProjectEstimateScreen::selectionShown() const
{
    return !m_selectionBar->isHidden();
}

// --- menus ------------------------------------------------------------------

QStringList ProjectEstimateScreen::mainMenuValues() const
{
    QStringList values;
    for (QAction* action : m_menu->actions())
        values << action->data().toString();
    return values;
}

void ProjectEstimateScreen::pushRoute(const char* route, const QVariantMap& arguments)
{
    if (Navigator* nav = navigator())
        nav->pushNamed(QString::fromLatin1(route), arguments);
}

void ProjectEstimateScreen::chooseMainMenu(const QString& value)
{
    const QString projectId = QStringLiteral("projectId");
    const QString type = QStringLiteral("type");
    const QString isExec = QStringLiteral("isExec");
    if (m_isExec) {
        if (value == QLatin1String("report"))
            pushRoute(Routes::reportsExec, {{projectId, m_projectId}, {type, m_viewType}, {isExec, 1}});
        return;
    }
    if (value == QLatin1String("estimate_exec"))
        pushRoute(Routes::estimateExec, {{projectId, m_projectId}, {type, m_viewType}, {isExec, 0}});
    else if (value == QLatin1String("report"))
        pushRoute(Routes::reports, {{projectId, m_projectId}, {type, m_viewType}, {isExec, 0}});
    else if (value == QLatin1String("account"))
        pushRoute(Routes::accounts, {{projectId, m_projectId}});
    else if (value == QLatin1String("additional_work"))
        pushRoute(Routes::reworks, {{projectId, m_projectId}});
}

void ProjectEstimateScreen::chooseWorkAction(const WorkEntity& work, const QString& value)
{
    if (!m_bloc)
        return;
    const auto loc = l10n();
    if (value == QLatin1String("edit")) {
        m_awaitingEdit = true;
        m_bloc->add(EstimateWorkEditInit {work});
    } else if (value == QLatin1String("delete")) {
        if (MessageBox::question(
                this, loc->work_delete_question(), loc->yes(), loc->cancel(), loc->work_delete_warning())
            != MessageBox::Answer::Confirm)
            return;
        m_awaitingDelete = true;
        m_bloc->add(EstimateWorkDeleteEvent {work});
    }
}

void ProjectEstimateScreen::chooseGroupAction(int index, const QString& value)
{
    if (!m_bloc || index < 0 || index >= m_workGroups.size() || value != QLatin1String("delete"))
        return;
    const auto loc = l10n();
    if (MessageBox::question(this, loc->work_delete_question(), loc->yes(), loc->cancel(), loc->work_delete_warning())
        != MessageBox::Answer::Confirm)
        return;
    const QList<WorkEntity> works = m_workGroups.at(index).works;
    m_awaitingDelete = true;
    for (const WorkEntity& work : works)
        m_bloc->add(EstimateWorkDeleteEvent {work});
}

void ProjectEstimateScreen::chooseMaterialAction(int index, const QString& value)
{
    if (!m_bloc || index < 0 || index >= m_materialGroups.size() || value != QLatin1String("delete"))
        return;
    const auto loc = l10n();
    if (MessageBox::question(this, loc->material_delete_question(), loc->yes(), loc->cancel())
        != MessageBox::Answer::Confirm)
        return;
    m_bloc->add(EstimateMaterialDeleteEvent {m_materialGroups.at(index)});
}

// --- selection --------------------------------------------------------------

int ProjectEstimateScreen::selectedCount() const
{
    return int(m_selectedWorks.size() + m_selectedGroups.size() + m_selectedMaterials.size());
}

void ProjectEstimateScreen::tapWork(const WorkEntity& work)
{
    if ((!m_isExec && !m_selectedMaterials.isEmpty()) || hasActOfSide(work.reportUUID, work.reportUUIDExec))
        return;
    const qsizetype before = m_selectedWorks.size();
    m_selectedWorks.removeIf([&work](const WorkEntity& s) { return s.id == work.id; });
    if (m_selectedWorks.size() == before)
        m_selectedWorks << work;
    refreshSelection();
}

void ProjectEstimateScreen::tapGroup(int index)
{
    if (index < 0 || index >= m_workGroups.size())
        return;
    const WorkGroupEntity& group = m_workGroups.at(index);
    if ((!m_isExec && !m_selectedMaterials.isEmpty()) || hasActOfSide(group.reportUUID, group.reportUUIDExec))
        return;
    if (!m_selectedGroups.removeOne(index))
        m_selectedGroups << index;
    refreshSelection();
}

void ProjectEstimateScreen::tapMaterial(int index)
{
    if (m_isExec || index < 0 || index >= m_materialGroups.size())
        return;
    if (!m_selectedWorks.isEmpty() || !m_selectedGroups.isEmpty() || !m_materialGroups.at(index).accountUUID.isEmpty())
        return;
    if (!m_selectedMaterials.removeOne(index))
        m_selectedMaterials << index;
    refreshSelection();
}

void ProjectEstimateScreen::clearSelection()
{
    m_selectedWorks.clear();
    m_selectedGroups.clear();
    m_selectedMaterials.clear();
    refreshSelection();
}

void ProjectEstimateScreen::refreshSelection()
{
    // Only the highlight and the header change; the lines stay.
    for (EstimateLine* line : workLines()) {
        const qint64 id = line->property("workId").toLongLong();
        bool selected = false;
        for (const WorkEntity& s : m_selectedWorks)
            selected = selected || s.id.value_or(0) == id;
        line->setSelected(selected);
    }
    for (EstimateLine* line : groupLines())
        line->setSelected(m_selectedGroups.contains(line->property("groupIndex").toInt()));
    for (EstimateLine* line : materialLines())
        line->setSelected(m_selectedMaterials.contains(line->property("materialIndex").toInt()));
    updateHeader();
}

QList<WorkEntity> ProjectEstimateScreen::selectionWorks() const
{
    if (!byStage())
        return m_selectedWorks;
    QList<WorkEntity> works;
    for (int index : m_selectedGroups)
        works << m_workGroups.at(index).works;
    return works;
}

QList<std::pair<QString, bool>> ProjectEstimateScreen::selectionMenuEntries() const
{
    const bool works = !m_selectedWorks.isEmpty() || !m_selectedGroups.isEmpty();
    QList<std::pair<QString, bool>> entries {{QStringLiteral("report"), works}, {QStringLiteral("report_edit"), works},
        {QStringLiteral("rework"), works}, {QStringLiteral("rework_edit"), works}};
    if (!m_isExec)
        entries << std::pair {QStringLiteral("account"), !m_selectedMaterials.isEmpty()};
    entries << std::pair {QStringLiteral("all"), true};
    return entries;
}

void ProjectEstimateScreen::selectAll()
{
    if (!m_selectedWorks.isEmpty()) {
        m_selectedWorks.clear();
        for (const WorkEntity& work : m_works)
            if (!hasActOfSide(work.reportUUID, work.reportUUIDExec))
                m_selectedWorks << work;
    } else if (!m_selectedMaterials.isEmpty()) {
        m_selectedMaterials.clear();
        for (int i = 0; i < m_materialGroups.size(); ++i)
            if (m_materialGroups.at(i).accountUUID.isEmpty())
                m_selectedMaterials << i;
    } else if (!m_selectedGroups.isEmpty()) {
        m_selectedGroups.clear();
        for (int i = 0; i < m_workGroups.size(); ++i)
            if (!hasActOfSide(m_workGroups.at(i).reportUUID, m_workGroups.at(i).reportUUIDExec))
                m_selectedGroups << i;
    }
    refreshSelection();
}

void ProjectEstimateScreen::chooseSelectionAction(const QString& value)
{
    if (!m_bloc || !m_project)
        return;
    for (const auto& [entry, enabled] : selectionMenuEntries())
        if (entry == value && !enabled)
            return;
    const QString projectUUID = m_project->uuid;
    if (value == QLatin1String("report")) {
        m_pending = Pending::Report;
        m_bloc->add(EstimateCreateReport {selectionWorks(), projectUUID, m_isExec});
    } else if (value == QLatin1String("report_edit")) {
        m_lists->requestReports(m_projectId, m_isExec);
        openReportPick();
    } else if (value == QLatin1String("rework")) {
        m_pending = Pending::Rework;
        m_bloc->add(EstimateCreateRework {selectionWorks(), projectUUID});
    } else if (value == QLatin1String("rework_edit")) {
        m_lists->requestReworks(m_projectId);
        openReworkPick();
    } else if (value == QLatin1String("account")) {
        QList<MaterialGroupEntity> groups;
        for (int index : m_selectedMaterials)
            groups << m_materialGroups.at(index);
        m_pending = Pending::Account;
        m_bloc->add(EstimateCreateAccount {groups, projectUUID});
    } else if (value == QLatin1String("all")) {
        selectAll();
    }
}

void ProjectEstimateScreen::openReportPick()
{
    Navigator* nav = navigator();
    if (!nav)
        return;
    const QList<WorkEntity> works = selectionWorks();
    auto* page = new EstimatePickPage(EstimatePickPage::Kind::Report);
    auto fill = [this, page] {
        if (!m_reports) {
            page->setCards(std::nullopt);
            return;
        }
        const auto loc = l10n();
        const NumberFormat currency = NumberHelper::formatterCurrency();
        QList<EstimatePickPage::Card> cards;
        for (const ReportEntity& report : *m_reports) {
            EstimatePickPage::Card card;
            card.status = loc->open();
            card.title = loc->report_completed_works_number(int(report.number));
            card.count = loc->works_count_label(int(report.workCount.value_or(0)));
            card.total = loc->total_upper() + QStringLiteral(": ") + currency.format(report.workSum.value_or(0.0));
            card.date = report.dateCreate ? report.dateCreate->toQDateTime().toString(QStringLiteral("dd.MM.yyyy"))
                                          : QString();
            card.uuid = report.uuid.value_or(QString());
            cards << card;
        }
        page->setCards(cards);
    };
    fill();
    connect(m_lists.get(), &EstimateDocumentLists::reportList, page, fill);
    connect(page, &EstimatePickPage::chosen, this, [this, works](const QString& uuid) {
        m_pending = Pending::Report;
        m_bloc->add(EstimateUpdateReport {works, uuid});
    });
    nav->push(page);
}

void ProjectEstimateScreen::openReworkPick()
{
    Navigator* nav = navigator();
    if (!nav)
        return;
    const QList<WorkEntity> works = selectionWorks();
    auto* page = new EstimatePickPage(EstimatePickPage::Kind::Rework);
    auto fill = [this, page] {
        if (!m_reworks) {
            page->setCards(std::nullopt);
            return;
        }
        const NumberFormat currency = NumberHelper::formatterCurrency();
        QList<EstimatePickPage::Card> cards;
        for (const ReworkEntity& rework : *m_reworks) {
            EstimatePickPage::Card card;
            card.status = QStringLiteral("Открыто");
            card.title = QStringLiteral("Доработка №") + QString::number(rework.number);
            card.count = QStringLiteral("Работ: ") + QString::number(rework.workCount.value_or(0));
            card.total = QStringLiteral("Итого: ") + currency.format(rework.workSum.value_or(0.0));
            card.date = rework.dateCreate ? rework.dateCreate->toQDateTime().toString(QStringLiteral("dd.MM.yyyy"))
                                          : QString();
            card.uuid = rework.uuid.value_or(QString());
            cards << card;
        }
        page->setCards(cards);
    };
    fill();
    connect(m_lists.get(), &EstimateDocumentLists::reworkList, page, fill);
    connect(page, &EstimatePickPage::chosen, this, [this, works](const QString& uuid) {
        m_pending = Pending::Rework;
        m_bloc->add(EstimateUpdateRework {works, uuid});
    });
    nav->push(page);
}

void ProjectEstimateScreen::onGenerated(Pending kind)
{
    // Both estimate screens hear the one holder: only the one that asked reacts.
    if (m_pending != kind)
        return;
    m_pending = Pending::None;
    Navigator* nav = navigator();
    const QString projectId = QStringLiteral("projectId");
    switch (kind) {
    case Pending::Report:
        if (byStage())
            m_selectedGroups.clear();
        else
            m_selectedWorks.clear();
        refreshSelection();
        if (!nav)
            return;
        if (m_isExec)
            nav->pushReplacementNamed(QString::fromLatin1(Routes::reportsExec),
                QVariantMap {
                    {projectId, m_projectId}, {QStringLiteral("type"), m_viewType}, {QStringLiteral("isExec"), 1}});
        else
            pushRoute(Routes::reports,
                {{projectId, m_projectId}, {QStringLiteral("type"), m_viewType}, {QStringLiteral("isExec"), 0}});
        break;
    case Pending::Rework:
        if (byStage())
            m_selectedGroups.clear();
        else
            m_selectedWorks.clear();
        refreshSelection();
        pushRoute(Routes::reworks, {{projectId, m_projectId}});
        break;
    case Pending::Account:
        m_selectedMaterials.clear();
        refreshSelection();
        pushRoute(Routes::accounts, {{projectId, m_projectId}});
        break;
    case Pending::None:
        break;
    }
}

// --- dialogs ----------------------------------------------------------------

void ProjectEstimateScreen::percentForm()
{
    Navigator* nav = navigator();
    if (!nav)
        return;
    auto* form = new PercentForm(m_isExec);
    form->setTexts(m_percentText, m_percentExecText, m_percentMaterialText, m_boostText);
    connect(form, &PercentForm::textsEdited, this, [this, form] {
        m_percentText = form->percentText();
        m_percentExecText = form->percentExecText();
        m_percentMaterialText = form->percentMaterialText();
        m_boostText = form->boostText();
    });
    form->setApply([this, form]() -> bool {
        if (!m_project)
            return true;
        int values[4] = {0, 0, 0, 0};
        const QString texts[4] = {m_percentText, m_percentExecText, m_percentMaterialText, m_boostText};
        try {
            for (int i = 0; i < 4; ++i)
                values[i] = NumberHelper::stringToInt(QStringLiteral("0") + texts[i]);
        } catch (const NumberFormatError&) {
            form->showError(l10n()->calc_error());
            return false;
        }
        m_project->percent = values[0];
        m_project->percentExec = values[1];
        m_project->percentMaterial = values[2];
        m_project->boostCoefficient = values[3];
        if (m_bloc)
            m_bloc->add(EstimateProjectSave {*m_project});
        render();
        return true;
    });
    m_form = form;
    nav->push(form);
}

void ProjectEstimateScreen::openSend(const std::optional<QString>& format, std::optional<bool> withMaterials)
{
    Navigator* nav = navigator();
    if (!nav || !m_project)
        return;
    nav->push(new EstimateSend(m_project, m_isExec, byStage(), format, withMaterials));
}
