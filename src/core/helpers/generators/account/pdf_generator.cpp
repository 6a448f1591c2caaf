/*
 * Builds the invoice as a list of blocks and renders them. generate() checks the fonts, loads the
 * texts and then hands the result of getPdfRows() to the document. getPdfRows() dereferences
 * m_l10n, so loadTexts() must have run before it is called. The lines carry the discount
 * themselves, while the total is taken from the base class and not added up from the printed
 * lines.
 */
#include "core/helpers/generators/account/pdf_generator.h"

#include "core/helpers/currency_words_helper.h"
#include "core/helpers/generators/document_tables.h"
#include "core/helpers/number_helper.h"
#include "core/helpers/unit_abbreviation.h"
#include "ground/rounding.h"
#include "l10n/app_localizations.h"

#include <stdexcept>

namespace account {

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

} // namespace

QByteArray PdfGenerator::generate()
{
    // Checked before any other work, so a document without font families ends in an exception and
    // not in a rendered file.
    if (m_inputs.fontFamilies.isEmpty())
        throw std::runtime_error("The document fonts are not loaded");
    loadTexts();
    Pdf::Document document(m_inputs.fontFamilies);
    document.add(getPdfRows());
    return document.render();
}

QList<Pdf::BlockPtr> PdfGenerator::getPdfRows()
{
    QList<Pdf::BlockPtr> out;
    const Pdf::Style bold = style(Pdf::kNormalSize, true);
    out << Pdf::text(titleLine(), bold, Pdf::Align::Center);
    out << Pdf::spacer(10);
    QList<Pdf::BlockPtr> parties;
    for (const QString& line : partiesLines())
        parties << Pdf::text(line, style(10));
    out << Pdf::column(parties);
    out << Pdf::spacer(10);

    // A table of its own, so a long list of lines continues on the next page
    // without it.
    // The header boxes and the lines share their widths.
    const auto lineUp = std::make_shared<Pdf::TableLineUp>();
    auto header
        = std::make_shared<Pdf::Table>(DocumentTables::sixColumns(true), Pdf::TableStyle {kBorder, 1, true}, lineUp);
    header->addRow(
        DocumentTables::headerRow({m_l10n->table_number_sign(), m_l10n->name_header(), m_l10n->measurement_short(),
                                      m_l10n->field_quantity(), m_l10n->price(), m_l10n->table_sum()},
            kFill));
    out << header;

    // The discount as a factor for the unit price. At 10 percent it is 0.9, so a price of 200 is
    // shown as 180, and a count of 2.3, invoiced as 3, gives a line sum of 540.
    const double f = 1.0 - double(percent()) / 100.0;
    auto lines
        = std::make_shared<Pdf::Table>(DocumentTables::sixColumns(false), Pdf::TableStyle {kBorder, 1, true}, lineUp);
    const Pdf::Style s = style(9);
    int counter = 1;
    for (const MaterialGroupEntity& group : m_groups) {
        const double count = invoicedCount(group);
        const double price = group.price * f;
        // The line sum is multiplied from the unformatted price, so rounding done for the price
        // column does not carry over into the sum column.
        lines->addRow(
            {{Pdf::cell(QString::number(counter++), s), Pdf::cell(group.title, s), Pdf::cell(shownUnit(group.unit), s),
                Pdf::cell(money(count), s), Pdf::cell(money(price), s), Pdf::cell(money(price * count), s)}});
    }
    out << lines;

    const qint64 p = percent();
    // A separate table with its own columns; it does not take part in the width sharing of the
    // header and the lines.
    auto totals = std::make_shared<Pdf::Table>(DocumentTables::totalColumns(), Pdf::TableStyle {kBorder, 1, true});
    const Pdf::Style ts = style(9, true);
    // Only the final amount is rounded up to a whole unit, so it can exceed the sum of the lines
    // by less than one unit: 1001 with 10 percent is 900.9 and shows as 901. The label names the
    // discount only when there is one.
    totals->addRow({{Pdf::cell(p == 0 ? m_l10n->total_header() : m_l10n->overall_total_discount(int(p)), ts),
        Pdf::cell(money(Rounding::ceilWhole(discountedTotal())), ts)}});
    out << totals;

    out << Pdf::text(m_l10n->final_sum_prefix() + QLatin1Char(' ')
            + CurrencyWordsHelper::formatAmountInWords(*m_l10n, discountedTotal()),
        bold, Pdf::Align::Left, 20);
    // The names come from the base class and fall back to the blank to fill in by hand, where the
    // workbook leaves an empty cell.
    out << Pdf::spacer(20)
        << Pdf::row({{1,
                         {Pdf::text(m_l10n->customer_label() + DocumentTexts::kSignatureLine + customerSignature()
                                 + QLatin1Char('/'),
                             bold)}},
               {1,
                   {Pdf::text(m_l10n->contractor_label() + DocumentTexts::kSignatureLine + contractorSignature()
                           + QLatin1Char('/'),
                       bold)}}});
    return out;
}

} // namespace account
