/*
 * Lays out the act of completed work as a list of PDF blocks and renders them. generate() loads
 * the fonts' families and the texts, then getPdfRows() collects the blocks in print order, calling
 * roomSection() once for each room. The head row, the room tables and the total lines are separate
 * tables; two shared line-up objects keep their columns in step, one for the works tables and one
 * for the totals. Texts, prices and sums come from the base class.
 */
#include "core/helpers/generators/report/pdf_generator.h"

#include "core/helpers/currency_words_helper.h"
#include "core/helpers/generators/document_tables.h"
#include "core/helpers/generators/document_tax.h"
#include "core/helpers/number_helper.h"
#include "ground/rounding.h"
#include "l10n/app_localizations.h"

#include <stdexcept>

namespace report {

namespace {

const QColor kFill(0xC9, 0xE6, 0xEE);
const QColor kBorder(0x00, 0x70, 0xC0);

QString money(double value)
{
    return NumberHelper::formatter().format(value);
}

Pdf::Style style(double size, bool bold = false)
{
    return Pdf::Style {size, bold, Qt::black};
}

// Header and body rows are separate tables with the same column set, so both must be given the
// same `lineUp` to be aligned as one grid.
std::shared_ptr<Pdf::Table> sixColumns(bool header, const std::shared_ptr<Pdf::TableLineUp>& lineUp)
{
    return std::make_shared<Pdf::Table>(
        DocumentTables::sixColumns(header), Pdf::TableStyle {kBorder, header ? 2.0 : 1.0, header}, lineUp);
}

std::shared_ptr<Pdf::Table> twoColumns(const std::shared_ptr<Pdf::TableLineUp>& lineUp)
{
    return std::make_shared<Pdf::Table>(DocumentTables::totalColumns(), Pdf::TableStyle {kBorder, 1, false}, lineUp);
}

} // namespace

QByteArray PdfGenerator::generate()
{
    // Checked before any text is loaded or block built, so a call without fonts fails early and
    // leaves the generator's state as it was.
    if (m_inputs.fontFamilies.isEmpty())
        throw std::runtime_error("The document fonts are not loaded");
    // getPdfRows() and the text helpers dereference m_l10n, so this has to precede them.
    loadTexts();
    Pdf::Document document(m_inputs.fontFamilies);
    document.add(getPdfRows());
    return document.render();
}

// `row` is taken by reference: if the first room holds three works it returns as 4, and the next
// room goes on from there.
void PdfGenerator::roomSection(QList<Pdf::BlockPtr>& out, const RoomSection& section, int& row)
{
    out << Pdf::box({Pdf::text(section.title, style(Pdf::kNormalSize, true), Pdf::Align::Center)},
        Pdf::BoxStyle {kFill, kBorder, 1});
    auto table = sixColumns(false, m_tables);
    const Pdf::Style s = style(9);
    for (const WorkEntity& work : section.works) {
        const double price = getWorkPrice(work);
        const double count = work.count.value_or(0);
        // The sum is multiplied from the unrounded price and count and formatted last. A missing
        // count stands as 0 and gives a zero sum, but the row is still printed.
        table->addRow(
            {{Pdf::cell(QString::number(row++), s), Pdf::cell(DocumentTexts::workName(APPLICABILITY_LIST, work), s),
                Pdf::cell(DocumentTexts::workUnit(m_units, work.measurement, work.title.value_or(QString())), s),
                Pdf::cell(money(count), s), Pdf::cell(money(price), s), Pdf::cell(money(price * count), s)}});
    }
    out << table;
    auto total = twoColumns(m_totals);
    total->addRow({{Pdf::cell(m_l10n->total_header() + QStringLiteral(": "), style(9, true)),
        Pdf::cell(money(section.sum), style(9, true))}});
    out << total;
}

QList<Pdf::BlockPtr> PdfGenerator::getPdfRows()
{
    QList<Pdf::BlockPtr> out;
    // Fresh line-ups for each call, made before the first table that takes one; tables of an
    // earlier call on the same generator thus have no part in this layout.
    m_tables = std::make_shared<Pdf::TableLineUp>();
    m_totals = std::make_shared<Pdf::TableLineUp>();
    const Pdf::Style bold = style(Pdf::kNormalSize, true);
    out << Pdf::text(appendixLine(), bold, Pdf::Align::Center);
    out << Pdf::text(titleLine(), bold, Pdf::Align::Center);
    // The whole head goes into one column block. Without a city its line is not added at all, so
    // no empty paragraph remains.
    if (!m_options.isExec) {
        QList<Pdf::BlockPtr> head;
        if (const QString city = cityLine(); !city.isEmpty())
            head << Pdf::text(city, bold);
        head << Pdf::text(partiesLine(), style(9), Pdf::Align::Left, 5) << Pdf::spacer(10)
             << Pdf::text(clauseLine(), style(Pdf::kNormalSize)) << Pdf::spacer(5);
        out << Pdf::column(head);
    }
    out << Pdf::spacer(10);

    auto header = sixColumns(true, m_tables);
    header->addRow(
        DocumentTables::headerRow({m_l10n->table_number_sign(), m_l10n->work_name_label(), m_l10n->measurement_short(),
                                      m_l10n->field_quantity(), m_l10n->price(), m_l10n->table_sum()},
            kFill));
    out << header;

    // The act-wide work number; roomSection() advances it.
    int row = 1;
    for (const RoomSection& section : roomSections())
        roomSection(out, section, row);

    // Shares m_totals with the room totals, so the amounts here stand under those of the rooms.
    auto totals = twoColumns(m_totals);
    const Pdf::Style ts = style(9, true);
    auto add = [&](const QString& label, double value) {
        totals->addRow({{Pdf::cell(label, ts), Pdf::cell(money(value), ts)}});
    };
    // The act totals are rounded up to a whole number before formatting; the room totals are not.
    add(worksTotalLabel(), Rounding::ceilWhole(m_total));
    if (m_options.includeTax && m_options.taxPercent > 0) {
        const QString rate = DocumentTexts::taxRate(m_options.taxPercent);
        add(m_options.taxIncludedInPrice ? m_l10n->tax_included_amount(rate) : m_l10n->tax_amount(rate),
            Rounding::ceilWhole(DocumentTax::amount(m_total, m_options.taxPercent, m_options.taxIncludedInPrice)));
        // The extra line appears just when tax is added to the prices: works 1000, tax at 20% 200,
        // overall 1200. For included tax it would repeat the works total.
        if (!m_options.taxIncludedInPrice)
            add(m_l10n->overall_total(), Rounding::ceilWhole(getReportTotalSum()));
    }
    out << totals;

    // Both closing clauses sit in one block of fixed height 60, left out as a whole when isExec is
    // set.
    if (!m_options.isExec)
        out << Pdf::fixedHeight(60,
            {Pdf::spacer(10), Pdf::text(m_l10n->act_clause_2(), style(Pdf::kNormalSize)),
                Pdf::text(m_l10n->act_clause_3(), style(Pdf::kNormalSize))});
    out << Pdf::text(m_l10n->final_sum_prefix() + QLatin1Char(' ')
            + CurrencyWordsHelper::formatAmountInWords(*m_l10n, getReportTotalSum()),
        bold, Pdf::Align::Left, 20);
    // Two columns of equal weight. The blank passed to the name helpers is the text for a party
    // with no name, so the line keeps room for handwriting before the closing slash.
    out << Pdf::spacer(20)
        << Pdf::row({{1,
                         {Pdf::text(m_l10n->customer_label() + DocumentTexts::kSignatureLine
                                 + DocumentTexts::clientSignatureName(m_project, DocumentTexts::kSignatureBlank)
                                 + QLatin1Char('/'),
                             bold)}},
               {1,
                   {Pdf::text(m_l10n->contractor_label() + DocumentTexts::kSignatureLine
                           + DocumentTexts::contractorSignatureName(m_inputs.settings, DocumentTexts::kSignatureBlank)
                           + QLatin1Char('/'),
                       bold)}}});
    return out;
}

} // namespace report
