/*
 * Builds the act of completed work as a one-sheet workbook, top to bottom, and returns the saved
 * bytes. A single row cursor runs through the whole method: each block is written at `row` and
 * moves it past the lines it used, so blocks can be left out without leaving holes. Texts, room
 * sections and totals come from the base class, the column blocks and line shapes from ExcelGrid.
 * The signature area at the end places its cells by explicit column letters, because its split
 * differs from the table's.
 */
#include "core/helpers/generators/report/excel_generator.h"

#include "core/helpers/currency_words_helper.h"
#include "core/helpers/generators/document_tax.h"
#include "core/helpers/generators/excel_grid_styles.h"
#include "core/helpers/xlsx_grid_writer.h"
#include "ground/rounding.h"
#include "l10n/app_localizations.h"

using ExcelGrid::at;

namespace report {

QByteArray ExcelGenerator::generate()
{
    // Must come first: the sheet name on the next line already reads m_l10n, which is null until
    // the texts are loaded.
    loadTexts();
    XlsxGridWriter sheet(m_l10n->report_sheet_name());
    ExcelGrid::addStyles(sheet);
    int row = 1;
    ExcelGrid::fullLine(sheet, row++, appendixLine(), QStringLiteral("csBoldCenter11"));
    ExcelGrid::fullLine(sheet, row++, titleLine(), QStringLiteral("csCenter9"));
    const QString left9 = QStringLiteral("csLeft9");
    // With isExec set, the city, parties and clause lines are left out here, and the closing
    // clauses further down as well.
    if (!m_options.isExec) {
        if (const QString city = cityLine(); !city.isEmpty())
            ExcelGrid::fullLine(sheet, row++, city, left9);
        ExcelGrid::fullLine(sheet, row++, partiesLine(), left9);
        ExcelGrid::fullLine(sheet, row++, QString(), left9);
        ExcelGrid::fullLine(sheet, row++, clauseLine(), left9);
    }
    ExcelGrid::tableHeader(sheet, row,
        {m_l10n->table_number_sign(), m_l10n->work_name_label(), m_l10n->unit_abbr_compact(), m_l10n->field_quantity(),
            m_l10n->price(), m_l10n->table_sum()});
    // The header is drawn at its default height of two rows, so the cursor skips both; one less
    // would write the first room title into the header.
    row += 2;

    // Declared outside the section loop, so the works are numbered through the whole act and not
    // afresh in each room.
    int number = 1;
    for (const RoomSection& section : roomSections()) {
        ExcelGrid::fullLine(sheet, row++, section.title, QStringLiteral("csCenterBoldBlue11"));
        for (const WorkEntity& work : section.works) {
            const QString title = work.title.value_or(QString());
            ExcelGrid::tableRow(sheet, row++, QString::number(number++), QStringLiteral("csCenterBordered9"),
                DocumentTexts::workName(APPLICABILITY_LIST, work),
                DocumentTexts::workUnit(m_units, work.measurement, title), work.count.value_or(0), getWorkPrice(work));
        }
        ExcelGrid::totalLine(sheet, row++, m_l10n->total_header() + QLatin1Char(':'), section.sum);
    }

    // Whole-act totals are rounded up to a whole number, while the room totals above keep their
    // decimals.
    ExcelGrid::totalLine(sheet, row++, worksTotalLabel(), Rounding::ceilWhole(m_total));
    if (m_options.includeTax && m_options.taxPercent > 0) {
        const QString rate = DocumentTexts::taxRate(m_options.taxPercent);
        ExcelGrid::totalLine(sheet, row++,
            m_options.taxIncludedInPrice ? m_l10n->tax_included_amount(rate) : m_l10n->tax_amount(rate),
            Rounding::ceilWhole(DocumentTax::amount(m_total, m_options.taxPercent, m_options.taxIncludedInPrice)));
        // Tax on top of 1000 at 20% gives an overall line of 1200. When the tax is inside the
        // prices the works total is already final, and no third line is written.
        if (!m_options.taxIncludedInPrice)
            ExcelGrid::totalLine(sheet, row++, m_l10n->overall_total(), Rounding::ceilWhole(getReportTotalSum()));
    }

    if (!m_options.isExec) {
        ExcelGrid::fullLine(sheet, row, m_l10n->act_clause_2(), left9);
        ExcelGrid::fullLine(sheet, row + 1, QString(), left9);
        ExcelGrid::fullLine(sheet, row + 2, m_l10n->act_clause_3(), left9);
        row += 3;
    }
    const QString underline = QStringLiteral("csCenterBold11Underline");
    // Leaves one empty row between the last written block and the amount in words; the signature
    // row `s` is placed relative to this one.
    const int f = row + 1;
    sheet.setTextAndMerge(at("A", f), at("O", f), m_l10n->final_sum_prefix(), QStringLiteral("csLeftBold11"));
    sheet.setTextAndMerge(
        at("P", f), at("BU", f), CurrencyWordsHelper::formatAmountInWords(*m_l10n, getReportTotalSum()), underline);
    const int s = f + 2;
    const QString label = QStringLiteral("csBoldCenter11");
    sheet.setTextAndMerge(at("B", s), at("I", s), m_l10n->customer_label(), label);
    sheet.setTextAndMerge(at("J", s), at("T", s), QString(), underline);
    sheet.setTextAndMerge(at("U", s), at("U", s), QStringLiteral("/"), QString());
    sheet.setTextAndMerge(at("V", s), at("AI", s), DocumentTexts::clientSignatureName(m_project, QString()), underline);
    sheet.setTextAndMerge(at("AN", s), at("AT", s), m_l10n->contractor_label(), label);
    sheet.setTextAndMerge(at("AU", s), at("BE", s), QString(), underline);
    sheet.setTextAndMerge(at("BF", s), at("BF", s), QStringLiteral("/"), QString());
    sheet.setTextAndMerge(
        at("BG", s), at("BU", s), DocumentTexts::contractorSignatureName(m_inputs.settings, QString()), underline);
    ExcelGrid::fullLine(sheet, s + 1, m_l10n->contract_note(), QStringLiteral("csCenter8"));
    return sheet.save();
}

} // namespace report
