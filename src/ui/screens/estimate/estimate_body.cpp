// The estimate screen's body: the sections with their lines, the totals, and what the tests and the selection read of it.
#include "ui/screens/estimate/estimate_parts.h"
#include "ui/screens/estimate/project_estimate_screen.h"

#include "bloc/estimate/estimate_bloc.h"
#include "bloc/estimate/estimate_document_lists.h"
#include "bloc/project/project_bloc.h"
#include "constants/constants.h"
#include "constants/constants_localized.h"
#include "core/helpers/unit_abbreviation.h"
#include "core/services/analytics_service.h"
#include "core/services/clock.h"
#include "core/services/project_totals.h"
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
#include "ui/themes/theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/form_kit.h"
#include "ui/widgets/loader_widget.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/my_float_button.h"
#include "ui/widgets/page_frame.h"
#include "ui/widgets/svg_picture.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using namespace EstimateParts;

// Finds the section by a linear search. An unknown uuid and a section without a title both give an
// empty string, which the line builders read as "no prefix".
QString ProjectEstimateScreen::sectionTitle(const QString& uuid) const
{
    for (const SettingApplicabilityEntity& section : m_sections)
        if (section.uuid == uuid)
            return section.title.value_or(QString());
    return QString();
}

// The measurement is an index into the localized unit names. A value outside the list gives an
// empty text instead of reading past its end, so the line then shows the bare count.
QString ProjectEstimateScreen::workUnit(qint64 measurement) const
{
    const QStringList units = getMeasurementWork(*l10n());
    return measurement >= 0 && measurement < units.size() ? units.at(measurement) : QString();
}

// Each side looks only at its own act: on the executor's side a work with just reportUUID set
// still counts as free, and the other way round. The line builders use this to decide what can be
// selected.
bool ProjectEstimateScreen::hasActOfSide(
    const std::optional<QString>& reportUUID, const std::optional<QString>& reportUUIDExec) const
{
    return m_isExec ? present(reportUUIDExec) : present(reportUUID);
}

// The heading is placed beside the card, not in it, because sectionTitles looks only at direct
// children of the content. The returned card must be the parent of the section's lines: linesNamed
// reads the "stale" mark from a line's parent. The card's layout comes back through inner.
QWidget* ProjectEstimateScreen::sectionCard(QVBoxLayout* column, const QString& title, QVBoxLayout** inner)
{
    auto* heading = textLabel(m_content, 17, true);
    heading->setObjectName(QStringLiteral("sectionTitle"));
    heading->setText(title);
    heading->setContentsMargins(4, 8, 4, 0);
    column->addWidget(heading);
    QFrame* card = FormKit::card(m_content, inner, 0);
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
    // The texts are the title with its section prefix, the count with its unit, the unit price,
    // and the sum. A price of 250 and a count of 3.5 give a sum of 875.
    line->setTexts((prefix.isEmpty() ? QString() : prefix + QStringLiteral(". ")) + work.title.value_or(QString()),
        m_format.format(count) + QLatin1Char(' ') + workUnit(work.measurement.value_or(0)),
        loc->price() + QStringLiteral(": ") + money(price), money(price * count));
    line->setSelectable(!hasActOfSide(work.reportUUID, work.reportUUIDExec));
    // Works are matched by id and not by position, so a selection still finds its lines after the
    // list has been rebuilt.
    bool selected = false;
    for (const WorkEntity& s : m_selectedWorks)
        selected = selected || s.id == work.id;
    line->setSelected(selected);
    line->setProperty("workId", work.id.value_or(0));
    // The work is captured by value, so the tap does not depend on m_works keeping the same
    // elements after this line was built.
    line->setOnTap([this, work] { tapWork(work); });
    if (!m_isExec)
        line->setMenu({{QStringLiteral("edit"), loc->edit()}, {QStringLiteral("delete"), loc->delete_()}},
            [this, work](const QString& value) { chooseWorkAction(work, value); });
    return line;
}

// Builds the line of one group of equal works in the stage view. The index into m_workGroups is
// the group's identity for selection, taps and the menu, so the group has to be in the list before
// this is called, and the index holds only until the list is rebuilt.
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
    // The count is rounded up to whole units before it is shown and priced, and the discount is
    // taken off the unit price. With a count of 2.3, a price of 100 and 10 percent off, the line
    // shows 3 units at 90 and a sum of 270.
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
    // A material that already belongs to an account cannot be selected for another one.
    line->setSelectable(group.accountUUID.isEmpty());
    line->setSelected(m_selectedMaterials.contains(index));
    line->setProperty("materialIndex", index);
    line->setOnTap([this, index] { tapMaterial(index); });
    line->setMenu({{QStringLiteral("delete"), loc->delete_()}},
        [this, index](const QString& value) { chooseMaterialAction(index, value); });
    return line;
}

// Rebuilds the whole body from the current fields. The selection header is brought up to date
// first, in every case; then an error wins over the loader, and the loader over the content. The
// section and total builders dereference m_project, so they may run only after the check for it.
void ProjectEstimateScreen::render()
{
    updateHeader();
    if (m_initError) {
        m_errorView->setReason(*m_initError);
        m_stack->setCurrentWidget(m_errorView);
        m_send->hide();
        return;
    }
    if (!m_project) {
        m_stack->setCurrentWidget(m_loader);
        m_send->hide();
        return;
    }
    // Painting is held back while the column is emptied and refilled, so a half-built page is not
    // drawn. It is switched on again near the end, so a return added in between would leave the
    // content frozen.
    m_content->setUpdatesEnabled(false);
    while (QLayoutItem* item = m_column->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // A line may be the one being tapped: it goes once its event is done.
            w->setProperty("stale", true);
            // The deferred delete runs only when control is back in the event loop. Until then the
            // old widgets remain children of the content next to the new ones: hiding takes them
            // off the screen, and the mark lets the reading methods below skip them.
            w->hide();
            w->deleteLater();
        }
        // takeAt hands over the layout item, and deleting it does not delete its widget, which is
        // why the two are released separately. The closing stretch is an item with no widget.
        delete item;
    }
    const auto loc = l10n();
    // The header card.
    QVBoxLayout* header = nullptr;
    QFrame* card = FormKit::card(m_content, &header);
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
    // A stored "0" counts as no date, just like a missing or empty one.
    if (present(date) && *date != QLatin1String("0")) {
        shownDate = *date;
    } else {
        AppScope* scope = AppScope::of(this);
        // The container's clock decides what today is; the system date is used only when the page
        // is not inside a scope.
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
    // The content page is addressed by position, so this number depends on the order in which the
    // pages were added to the stack.
    m_stack->setCurrentIndex(2);
    m_send->show();
}

void ProjectEstimateScreen::renderRooms(QVBoxLayout* column)
{
    const auto loc = l10n();
    // The room view lists single works, so groups left from the stage view are dropped.
    m_workGroups.clear();
    for (const RoomEntity& room : m_rooms) {
        // The room's own workCount decides whether it gets a card, not a search through m_works; a
        // missing count is treated as zero.
        if (room.workCount.value_or(0.0) <= 0)
            continue;
        QVBoxLayout* inner = nullptr;
        QWidget* card = sectionCard(column, room.title.value_or(QString()), &inner);
        double total = 0.0;
        for (const WorkEntity& work : m_works) {
            if (work.room != room.id)
                continue;
            inner->addWidget(workLine(card, work));
            // The section total adds the unformatted products, not the amounts printed on the
            // lines.
            total += workPrice(work) * work.count.value_or(0.0);
        }
        auto* sum = textLabel(card, 15, true);
        sum->setObjectName(QStringLiteral("sectionTotal"));
        sum->setContentsMargins(12, 8, 12, 8);
        sum->setText(loc->total() + QStringLiteral(": ") + money(total));
        inner->addWidget(sum);
    }
}

// Works in three steps: collect the stages that have works, rebuild m_workGroups stage by stage
// while drawing the lines, then drop selected indexes past the end of the new list.
void ProjectEstimateScreen::renderStages(QVBoxLayout* column)
{
    const auto loc = l10n();
    // Works are grouped within each stage, as the documents sum them.
    QList<std::pair<QString, qint64>> shown;
    for (const SettingStepEntity& step : m_steps) {
        const qint64 id = step.id.value_or(0);
        // Zero stands for "no stage" in the works, so a step without an id is left out; otherwise
        // it would claim the works of the common section.
        if (id == 0)
            continue;
        // One matching work is enough to show the stage, and the break keeps it from being listed
        // twice.
        for (const WorkEntity& work : m_works)
            if (work.step.value_or(0) == id) {
                shown << std::pair {step.title.value_or(QString()), id};
                break;
            }
    }
    // Works without a stage go into one common section after the stages. With steps 5 and 7 and
    // works in 7, 0 and 0, the sections are 7 and then the common one.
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
        // All stages share one flat list, so an index is unique across the screen. If the first
        // stage has 3 groups, they take 0 to 2 and the next stage starts at 3. The groups are
        // appended before the loop because groupLine reads them from the list.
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
    // The position in m_materialGroups is passed on as the line's identity, the same index that
    // m_selectedMaterials holds.
    for (int i = 0; i < m_materialGroups.size(); ++i)
        inner->addWidget(materialLine(card, i));
}

void ProjectEstimateScreen::renderTotals(QVBoxLayout* column)
{
    const auto loc = l10n();
    const Theme theme = currentTheme(this);
    const ProjectEntity& p = *m_project;
    // Builds one card with a label on the left and an amount on the right. The object names
    // matter: totalText finds the card by its name and then the label by "totalLabel" or
    // "totalValue". An accented card shows both texts in the theme's primary colour.
    auto totalCard = [&](const QString& name, const QString& label, const QString& value, bool accent) {
        QVBoxLayout* inner = nullptr;
        QFrame* card = FormKit::card(m_content, &inner);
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
    // This sum is used as it comes: here the works percent only chooses the wording and the
    // accent, and is not applied to the amount again.
    const double works = getProjectWorkSum();
    const bool worksAccent = !m_isExec && percent != 0;
    totalCard(QStringLiteral("worksTotal"),
        worksAccent ? loc->works_total_percent(int(percent)) : loc->works_total() + QLatin1Char(':'), money(works),
        worksAccent);
    // The executor's side ends with the works total, so materialsTotal and overallTotal find no
    // card there and return an empty string.
    if (m_isExec)
        return;
    // The total starts from the project's stored material sum, not from the material lines with
    // their rounded-up counts, so the two need not agree. A sum of 2000 with 10 percent off gives
    // 1800.
    const double materials = p.materialSum * (1.0 - double(percentMaterial) / 100.0);
    totalCard(QStringLiteral("materialsTotal"),
        percentMaterial != 0 ? loc->materials_total_percent(int(percentMaterial))
                             : loc->materials_total() + QLatin1Char(':'),
        money(materials), percentMaterial != 0);
    // Either percentage is enough to mark the overall total as discounted. Only the materials are
    // reduced in its formula: 2000 less 10 percent plus works of 5000 gives 6800.
    const bool discounted = percent != 0 || percentMaterial != 0;
    totalCard(QStringLiteral("overallTotal"), discounted ? loc->general_total_percent() : loc->general_total(),
        money(p.materialSum - p.materialSum * double(percentMaterial) / 100.0 + works), discounted);
}

// Swaps the normal bar for the selection bar as soon as something is selected, and refills the
// selection menu to match. With nothing selected the menu keeps its old entries, which stay out of
// sight with the bar until the next selection rebuilds them.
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
    // Maps the action values to their texts. A value from selectionMenuEntries that has no entry
    // here would appear as a blank menu item.
    const QHash<QString, QString> texts {{QStringLiteral("report"), loc->report_generate()},
        {QStringLiteral("report_edit"), loc->report_add()}, {QStringLiteral("rework"), loc->estimate_rework_create()},
        {QStringLiteral("rework_edit"), loc->estimate_rework_add()},
        {QStringLiteral("account"), loc->account_generate()}, {QStringLiteral("all"), loc->select_all()}};
    for (const auto& [value, enabled] : selectionMenuEntries()) {
        QAction* action = m_selectionMenu->addAction(texts.value(value));
        action->setData(value);
        action->setEnabled(enabled);
        // The choice is handled on the next turn of the event loop. Handling it may lead back
        // here, where clear() deletes the menu's actions, and the one still sending its signal
        // must not be among them. The value is copied into both lambdas because the loop variable
        // is gone by then.
        connect(action, &QAction::triggered, this,
            [this, value = value] { QTimer::singleShot(0, this, [this, value] { chooseSelectionAction(value); }); });
    }
}

// --- what the tests and the selection read -----------------------------------

QStringList ProjectEstimateScreen::sectionTitles() const
{
    QStringList titles;
    // Between a rebuild and the deferred delete both old and new headings exist, so the marked
    // ones are skipped.
    for (QLabel* l : m_content->findChildren<QLabel*>(QStringLiteral("sectionTitle"), Qt::FindDirectChildrenOnly))
        if (!l->property("stale").toBool())
            titles << l->text();
    return titles;
}

namespace {

// Collects the current lines of one kind. The search goes through all levels because lines sit
// inside cards, and the mark is read from the parent because render sets it on the card and not on
// the lines.
QList<EstimateLine*> linesNamed(QWidget* content, const QString& name)
{
    QList<EstimateLine*> lines;
    for (EstimateLine* line : content->findChildren<EstimateLine*>(name))
        if (!line->parentWidget()->property("stale").toBool())
            lines << line;
    return lines;
}

// Reads one label of a total card by object names. Only direct children of the content that are
// not marked as stale count, and a total that is not drawn gives an empty string.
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
    // The title label lies inside the header card, so the mark is on its parent. Before the first
    // full render there is no such label and the result is empty.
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
    // isHidden tells whether the bar itself was hidden. isVisible would also be false whenever the
    // screen around it is not shown.
    return !m_selectionBar->isHidden();
}
