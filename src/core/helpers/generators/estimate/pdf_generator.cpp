/*
 * Builds the estimate as a list of Pdf blocks and renders that list to PDF bytes. generate checks
 * its inputs, loads the localized texts and unit names, then hands the list from getPdfRows to a
 * Pdf::Document. getPdfRows puts the blocks in page order, using the helpers for single tables and
 * lines, while the sums come from the EstimateGenerator base. Works are laid out by room or, when
 * isStep is set, by step. The row counter and the two column line-ups are shared by the tables of
 * one run, so getPdfRows renews them before it builds any block.
 */
#include "core/helpers/generators/estimate/pdf_generator.h"

#include "constants/constants_localized.h"
#include "core/helpers/currency_words_helper.h"
#include "core/helpers/generators/document_tables.h"
#include "core/helpers/number_helper.h"
#include "core/helpers/unit_abbreviation.h"
#include "ground/rounding.h"
#include "l10n/app_localizations.h"
#include "l10n/app_localizations_delegate.h"

#include <cmath>
#include <stdexcept>

namespace estimate {

namespace {

const QColor kFill(0xC9, 0xE6, 0xEE);
const QColor kBorder(0x00, 0x70, 0xC0);
const QColor kDiscount(0xAA, 0x00, 0x00);

// Quantities go through this as well as prices and sums, so the numbers in a row share one format.
QString money(double value)
{
    return NumberHelper::formatter().format(value);
}

Pdf::Style style(double size, bool bold = false, QColor color = Qt::black)
{
    return Pdf::Style {size, bold, color};
}

} // namespace

PdfGenerator::PdfGenerator(EstimateGenerator base, DocumentInputs inputs)
    : EstimateGenerator(std::move(base))
    , m_inputs(std::move(inputs))
{
}

// The order matters: the texts must be loaded before the unit names, and both before getPdfRows,
// which dereferences m_l10n without a check.
QByteArray PdfGenerator::generate()
{
    // Tested first, so a call without fonts throws before project or the loaded texts are touched.
    if (m_inputs.fontFamilies.isEmpty())
        throw std::runtime_error("The document fonts are not loaded");
    // project itself is changed here: an unset number or date becomes an empty string and stays so
    // after the call.
    if (!project.contractNum)
        project.contractNum = QString();
    if (!project.contractDate)
        project.contractDate = QString();
    m_l10n = loadAppLocalizations(m_inputs.languageCode);
    // addWorkRow passes this list to DocumentTexts::workUnit together with the work's measurement
    // to get the text of the unit column.
    m_units = getMeasurementWork(*m_l10n);
    if (!m_inputs.user)
        throw std::runtime_error("No signed-in user: sign in to make an estimate");
    Pdf::Document document(m_inputs.fontFamilies);
    document.add(getPdfRows());
    return document.render();
}

Pdf::BlockPtr PdfGenerator::sectionHeader(const QString& title, bool bold, double size)
{
    return Pdf::box({Pdf::text(title, style(size, bold), Pdf::Align::Center)}, Pdf::BoxStyle {kFill, kBorder, 1});
}

// A body table without column titles. getPdfRows prints the titles once above the sections, and
// joining m_tables ties these rows to the widths of that header.
std::shared_ptr<Pdf::Table> PdfGenerator::workTable()
{
    return std::make_shared<Pdf::Table>(
        DocumentTables::sixColumns(false), Pdf::TableStyle {kBorder, 1, false}, m_tables);
}

std::shared_ptr<Pdf::Table> PdfGenerator::totalsTable(const QColor&)
{
    return std::make_shared<Pdf::Table>(DocumentTables::totalColumns(), Pdf::TableStyle {kBorder, 1, false}, m_totals);
}

// Appends one row and advances m_workRow. The counter is not reset between sections, so if the
// first room ends with row 4, the next room starts with row 5. The last cell is price times count,
// worked out from the unformatted values.
void PdfGenerator::addWorkRow(Pdf::Table& table, const QString& sectionUuid, const QString& title,
    std::optional<qint64> measurement, double count, double price)
{
    const Pdf::Style s = style(9);
    table.addRow(Pdf::TableRow {{Pdf::cell(QString::number(m_workRow++), s),
        Pdf::cell(DocumentTexts::workName(APPLICABILITY_LIST, sectionUuid, title), s),
        Pdf::cell(DocumentTexts::workUnit(m_units, measurement, title), s), Pdf::cell(money(count), s),
        Pdf::cell(money(price), s), Pdf::cell(money(price * count), s)}});
}

Pdf::BlockPtr PdfGenerator::sectionTotal(double sum)
{
    // An unset discount counts as zero. With percent 10 and isExec off the label is the discount
    // one carrying 10; with percent 0 or unset, or with isExec on, it is the plain total label.
    // Only the label is chosen here, as the caller passes the sum ready to print.
    const qint64 percent = project.percent.value_or(0);
    const QString label = (project.percent && percent != 0 && !isExec) ? m_l10n->overall_total_discount(int(percent))
                                                                       : m_l10n->total_header() + QLatin1Char(':');
    auto table = totalsTable(Qt::black);
    table->addRow({{Pdf::cell(label, style(9, true)), Pdf::cell(money(sum), style(9, true))}});
    return table;
}

// Lays out the company block as three columns with weights 1, 2 and 1: logo, links with the
// company title, and contact and bank details. Without a logo the left column stays empty but
// keeps its share of the width.
Pdf::BlockPtr PdfGenerator::initPersonal()
{
    const SettingsEntity& s = m_inputs.settings;
    auto value = [](const std::optional<QString>& v) { return v.value_or(QString()); };

    QList<Pdf::BlockPtr> left;
    if (std::optional<QImage> logo = DocumentTexts::companyLogo(s, m_inputs.documentsFolder))
        left << Pdf::image(*logo, 100, Pdf::Align::Center);

    // These five texts are added even when a setting is unset, in which case the text is empty.
    // The right column differs in that it drops empty fields.
    QList<Pdf::BlockPtr> middle = {
        Pdf::text(value(s.vkontakte), style(Pdf::kNormalSize, false, QColor(0x00, 0x00, 0xff)), Pdf::Align::Center),
        Pdf::text(value(s.instagram), style(Pdf::kNormalSize, false, QColor(0xff, 0x66, 0x00)), Pdf::Align::Center),
        Pdf::text(value(s.whatsapp), style(Pdf::kNormalSize, false, QColor(0x00, 0xff, 0x00)), Pdf::Align::Center),
        Pdf::text(value(s.telegram), style(Pdf::kNormalSize, false, QColor(0x33, 0x66, 0xff)), Pdf::Align::Center),
        Pdf::text(value(s.title), style(16), Pdf::Align::Center),
    };

    QList<Pdf::BlockPtr> right;
    // Adds one detail to the right column, or nothing when its value is empty, so no label appears
    // without a value. The label is bold and the value regular; an empty label, as for the bank,
    // leaves just the value. The lambda captures right by reference and fills it in call order.
    auto line = [&](const QString& label, const std::optional<QString>& field, const QString& gap) {
        const QString v = value(field);
        if (v.isEmpty())
            return;
        QList<Pdf::Span> spans;
        if (!label.isEmpty())
            spans << Pdf::Span {label + gap, style(10, true)};
        spans << Pdf::Span {v, style(10)};
        right << Pdf::paragraph(spans);
    };
    const QString colon = QStringLiteral(": ");
    line(m_l10n->phone_short(), s.phone, QStringLiteral(" "));
    line(m_l10n->email_short(), s.email, QStringLiteral(" "));
    line(m_l10n->inn(), s.inn, colon);
    line(m_l10n->kpp(), s.kpp, colon + QLatin1Char(' '));
    line(DocumentTexts::registrationLabel(*m_l10n, s), s.ogrn, colon);
    line(QString(), s.bank, QString());
    line(m_l10n->payment(), s.payment, colon);
    line(m_l10n->corr(), s.corr, colon);
    line(m_l10n->bik(), s.bik, colon);

    return Pdf::row({{1, left}, {2, middle}, {1, right}});
}

// Both renderMaterials overloads end here after turning their entities into MaterialItem.
// withHeader selects between two forms: the single table for the whole estimate gets column titles
// and no total line, since getTotals prints that total, while the table of one room or step has no
// titles and closes with its own total.
void PdfGenerator::renderMaterialItems(QList<Pdf::BlockPtr>& out, const QList<MaterialItem>& items, bool withHeader)
{
    QList<Pdf::BlockPtr> head
        = {Pdf::paragraph({Pdf::Span {m_l10n->text_materials(), style(10, true)}}, Pdf::Align::Center)};
    if (withHeader) {
        auto header = std::make_shared<Pdf::Table>(
            DocumentTables::sixColumns(true), Pdf::TableStyle {kBorder, 1, false}, m_tables);
        const Pdf::Style s = style(10, true);
        header->addRow({{Pdf::cell(m_l10n->table_number_sign(), s, kFill), Pdf::cell(m_l10n->name_header(), s, kFill),
            Pdf::cell(m_l10n->unit_abbr_compact(), s, kFill), Pdf::cell(m_l10n->volume_header(), s, kFill),
            Pdf::cell(m_l10n->price(), s, kFill), Pdf::cell(m_l10n->total_header(), s, kFill)}});
        head << header;
    }
    out << Pdf::box(head, Pdf::BoxStyle {kFill, kBorder, 2});

    auto table = workTable();
    const Pdf::Style s = style(9);
    // Numbering is local to this table and starts at 1 on each call, unlike the work rows, which
    // share m_workRow.
    int number = 1;
    double total = 0;
    for (const MaterialItem& item : items) {
        // The sum uses the rounded count, the same one that is printed, so quantity times price on
        // the page gives the printed sum. Multiplying item.count instead would make the row
        // disagree with itself.
        const double count = Rounding::ceilWhole(item.count);
        const double sum = item.price * count;
        total += sum;
        table->addRow(
            {{Pdf::cell(QString::number(number++), s), Pdf::cell(item.title, s), Pdf::cell(shownUnit(item.unit), s),
                Pdf::cell(money(count), s), Pdf::cell(money(item.price), s), Pdf::cell(money(sum), s)}});
    }
    out << table;
    if (!withHeader) {
        auto totals = totalsTable(Qt::black);
        totals->addRow({{Pdf::cell(m_l10n->materials_total() + QLatin1Char(':'), style(9, true)),
            Pdf::cell(money(total), style(9, true))}});
        out << totals;
    }
}

void PdfGenerator::renderMaterials(QList<Pdf::BlockPtr>& out, const QList<MaterialGroupEntity>& groups, bool withHeader)
{
    QList<MaterialItem> items;
    for (const auto& g : groups)
        items.append({g.title, g.unit, g.count, g.price});
    renderMaterialItems(out, items, withHeader);
}

// Takes single materials instead of groups. Their fields are optional, so an unset text becomes
// empty and an unset count or price becomes 0, which still yields a row.
void PdfGenerator::renderMaterials(QList<Pdf::BlockPtr>& out, const QList<MaterialEntity>& materials, bool withHeader)
{
    QList<MaterialItem> items;
    for (const auto& m : materials)
        items.append(
            {m.title.value_or(QString()), m.unit.value_or(QString()), m.count.value_or(0), m.price.value_or(0)});
    renderMaterialItems(out, items, withHeader);
}

Pdf::BlockPtr PdfGenerator::getTotals()
{
    auto table = totalsTable(Qt::black);
    const Pdf::Style s = style(9, true);
    auto add = [&](const QString& label, double value) {
        table->addRow({{Pdf::cell(label, s), Pdf::cell(money(value), s)}});
    };
    if (!isExec && withMaterials)
        add(m_l10n->materials_total() + QLatin1Char(':'), getProjectMaterialSum());
    add(m_l10n->works_total() + QLatin1Char(':'), getProjectWorkSum());
    // The tax amount is the same in both cases; taxIncludedInPrice only selects the wording. A
    // rate of zero prints no line.
    if (includeTax && taxPercent > 0) {
        const QString rate = DocumentTexts::taxRate(taxPercent);
        add(taxIncludedInPrice ? m_l10n->tax_included_amount(rate) : m_l10n->tax_amount(rate),
            Rounding::ceilWhole(getTaxAmount()));
    }
    // The overall total is printed here only when no discount applies or isExec is set. With
    // percent 0 and percentMaterial 5 it is left out, and getTotalsWithPercent prints it after the
    // discounted lines.
    if (isExec || (project.percent.value_or(0) == 0 && project.percentMaterial.value_or(0) == 0))
        add(m_l10n->overall_total(), Rounding::ceilWhole(getProjectTotalSum()));
    return table;
}

Pdf::BlockPtr PdfGenerator::getTotalsWithPercent()
{
    auto table = totalsTable(kDiscount);
    const Pdf::Style s = style(9, true, kDiscount);
    auto add = [&](const QString& label, double value) {
        table->addRow({{Pdf::cell(label, s), Pdf::cell(money(value), s)}});
    };
    // With isExec set the table is returned without rows, because getTotals has already printed
    // the overall total.
    if (isExec)
        return table;
    const qint64 percent = project.percent.value_or(0);
    const qint64 percentMaterial = project.percentMaterial.value_or(0);
    if (withMaterials && percentMaterial > 0)
        add(m_l10n->materials_total_percent(int(percentMaterial)), getProjectMaterialSumPercent());
    if (percent > 0)
        add(m_l10n->works_total_percent(int(percent)), getProjectWorkSumPercent());
    // Either discount is enough for the closing total. With percent 10 and percentMaterial 0 the
    // table holds the works line and this one.
    if (percent >= 1 || percentMaterial >= 1)
        add(m_l10n->overall_total_discount(int(percent)), Rounding::ceilWhole(getProjectTotalSum()));
    return table;
}

// Builds the whole document from top to bottom. It relies on m_l10n and m_units, which generate
// sets, and it writes the section sums into the room and step entities as it goes.
QList<Pdf::BlockPtr> PdfGenerator::getPdfRows()
{
    QList<Pdf::BlockPtr> out;
    const SettingsEntity& s = m_inputs.settings;
    // A second call must not continue the numbering or reuse column widths from the previous
    // document, so all three are renewed before the first table is made.
    m_workRow = 1;
    m_tables = std::make_shared<Pdf::TableLineUp>();
    m_totals = std::make_shared<Pdf::TableLineUp>();

    if (!s.title.value_or(QString()).isEmpty())
        out << initPersonal();

    const QString date = DocumentTexts::contractDate(project, m_inputs.today.toString(QStringLiteral("dd.MM.yyyy")));
    out << Pdf::text(m_l10n->appendix_contract(QStringLiteral("1"), DocumentTexts::contractNumber(project), date),
        style(Pdf::kNormalSize, true), Pdf::Align::Center);
    out << Pdf::text(DocumentTexts::projectLine(project, m_l10n->localeName()), style(10), Pdf::Align::Center);
    const QString title = s.estimateTitle.value_or(QString());
    out << Pdf::text(
        title.isEmpty() ? m_l10n->estimate_title() : title, style(Pdf::kNormalSize, true), Pdf::Align::Center, 10, 2);
    const QString subTitle = s.estimateSubTitle.value_or(QString());
    out << Pdf::text(subTitle.isEmpty() ? m_l10n->estimate_sub_title() : subTitle, style(Pdf::kNormalSize * 0.7),
        Pdf::Align::Center);
    out << Pdf::spacer(20);

    // The column titles form a table of their own, since section headings and totals come between
    // the work tables that follow.
    auto header
        = std::make_shared<Pdf::Table>(DocumentTables::sixColumns(true), Pdf::TableStyle {kBorder, 2, true}, m_tables);
    header->addRow(
        DocumentTables::headerRow({m_l10n->table_number_sign(), m_l10n->work_name_label(), m_l10n->measurement_short(),
                                      m_l10n->field_quantity(), m_l10n->price(), m_l10n->table_sum()},
            kFill));
    out << header;

    const bool roomMaterials = withMaterials && !isExec && splitMaterials;
    if (!isStep) {
        // Taken by reference because workSum and materialSum are stored in the room itself; a copy
        // would lose them. A room without works still gets its heading, an empty table and a zero
        // total.
        for (RoomEntity& room : rooms) {
            double sum = 0;
            for (const WorkEntity& work : works)
                if (work.room == room.id)
                    sum += getWorkSum(work);
            room.workSum = sum;
            out << sectionHeader(room.title.value_or(QString()), true, 10);
            auto table = workTable();
            for (const WorkEntity& work : works)
                if (work.room == room.id)
                    addWorkRow(*table, work.applicability_uuid.value_or(QString()), work.title.value_or(QString()),
                        work.measurement, work.count.value_or(0), getWorkPrice(work));
            out << table << sectionTotal(sum);
            if (roomMaterials) {
                QList<MaterialEntity> own;
                // A group can hold materials of several rooms, so the room is matched on each
                // material and the matches are printed singly, not as groups.
                for (const MaterialGroupEntity& group : materialGroups)
                    for (const MaterialEntity& m : group.materials)
                        if (m.room == room.id)
                            own << m;
                // This repeats the formula of renderMaterialItems, rounded count included, so the
                // stored materialSum equals the total printed under the room's table. The two must
                // change together.
                double materialSum = 0;
                for (const MaterialEntity& m : own)
                    materialSum += m.price.value_or(0) * Rounding::ceilWhole(m.count.value_or(0));
                room.materialSum = materialSum;
                renderMaterials(out, own, false);
            }
        }
    } else {
        const bool stepMaterials = materialsByStep();
        for (SettingStepEntity& step : steps) {
            // Zero stands for "no step" in the comparisons below, so an entry with an unset, zero
            // or negative id is passed over. Works without a step are gathered after this loop.
            if (!step.id || *step.id <= 0)
                continue;
            double sum = 0;
            for (const WorkEntity& work : works)
                if (work.step.value_or(0) == *step.id)
                    sum += getWorkSum(work);
            step.workSum = sum;
            // A step whose works add up to zero prints no work table, though it may still print
            // materials below.
            if (sum > 0) {
                out << sectionHeader(step.title.value_or(QString()), true, Pdf::kNormalSize);
                auto table = workTable();
                // The rows are work groups, while the sum above was added up from single works.
                for (const WorkGroupEntity& group : workGroupsOfStep(*step.id))
                    addWorkRow(*table, group.applicability_uuid, group.title, group.measurement, group.count,
                        getWorkGroupPrice(group));
                out << table << sectionTotal(sum);
            }
            if (stepMaterials) {
                const QList<MaterialGroupEntity> rows = materialsForStep(step.id);
                if (!rows.isEmpty()) {
                    // The heading was already printed if the step had a work table, so it is added
                    // here only for a step with materials alone.
                    if (sum <= 0)
                        out << sectionHeader(step.title.value_or(QString()), true, Pdf::kNormalSize);
                    renderMaterials(out, rows, false);
                }
            }
        }
        // Presence is tracked apart from the sum: works without a step that cost nothing still get
        // their section, whereas a numbered step with a zero sum gets none.
        bool anyWithout = false;
        double sumWithout = 0;
        for (const WorkEntity& work : works)
            if (work.step.value_or(0) == 0) {
                anyWithout = true;
                sumWithout += getWorkSum(work);
            }
        if (anyWithout) {
            out << sectionHeader(m_l10n->without_stage(), false, Pdf::kNormalSize);
            auto table = workTable();
            for (const WorkGroupEntity& group : workGroupsOfStep(0))
                addWorkRow(*table, group.applicability_uuid, group.title, group.measurement, group.count,
                    getWorkGroupPrice(group));
            out << table << sectionTotal(sumWithout);
        }
        if (stepMaterials) {
            const QList<MaterialGroupEntity> rows = materialsForStep(0);
            if (!rows.isEmpty()) {
                // As with the numbered steps, the heading is added only if the works have not
                // already brought it.
                if (!anyWithout)
                    out << sectionHeader(m_l10n->without_stage(), false, Pdf::kNormalSize);
                renderMaterials(out, rows, false);
            }
        }
    }

    // Unsplit materials come once, after all the works, with column titles. This condition and
    // roomMaterials differ in splitMaterials, so a room's materials are not printed twice.
    if (withMaterials && !isExec && !splitMaterials)
        renderMaterials(out, materialGroups, true);

    out << getTotals() << getTotalsWithPercent();
    out << Pdf::text(m_l10n->final_sum_prefix() + QLatin1Char(' ')
            + CurrencyWordsHelper::formatAmountInWords(*m_l10n, getProjectTotalSum()),
        style(Pdf::kNormalSize, true), Pdf::Align::Left, 20);
    const Pdf::Style bold = style(Pdf::kNormalSize, true);
    out << Pdf::spacer(20)
        << Pdf::row({{1,
                         {Pdf::text(m_l10n->customer_label() + DocumentTexts::kSignatureLine
                                 + DocumentTexts::clientSignatureName(project, DocumentTexts::kSignatureBlank)
                                 + QLatin1Char('/'),
                             bold)}},
               {1,
                   {Pdf::text(m_l10n->contractor_label() + DocumentTexts::kSignatureLine
                           + DocumentTexts::contractorSignatureName(s, DocumentTexts::kSignatureBlank)
                           + QLatin1Char('/'),
                       bold)}}});
    return out;
}

} // namespace estimate
