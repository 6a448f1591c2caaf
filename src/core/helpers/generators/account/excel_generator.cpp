/*
 * Lays the invoice out from top to bottom on one sheet. Each block starts at a row worked out from
 * the end of the block before it, so the party lines and materials can vary in number without
 * overlapping what follows. The texts are loaded first because even the sheet name comes from
 * them.
 */
#include "core/helpers/generators/account/excel_generator.h"

#include "core/helpers/currency_words_helper.h"
#include "core/helpers/generators/excel_grid_styles.h"
#include "core/helpers/unit_abbreviation.h"
#include "core/helpers/xlsx_grid_writer.h"
#include "ground/rounding.h"
#include "l10n/app_localizations.h"

using ExcelGrid::at;

namespace account {

QByteArray ExcelGenerator::generate()
{
    loadTexts();
    XlsxGridWriter sheet(m_l10n->invoice_title());
    sheet.setColumnWidth(QStringLiteral("A"), 1.71);
    ExcelGrid::addStyles(sheet);
    const QString boldCentre = QStringLiteral("csBoldCenter11");
    const QString blue9 = QStringLiteral("csCenterBlue9");
    const QString leftBordered = QStringLiteral("csLeftBordered9");
    const QString underline = QStringLiteral("csCenterBold11Underline");

    int row = 1;
    ExcelGrid::fullLine(sheet, row++, titleLine(), boldCentre);
    // The parties, as the PDF names them under its title.
    for (const QString& line : partiesLines())
        ExcelGrid::fullLine(sheet, row++, line, QStringLiteral("csLeft9"));
    // The title takes row 1 and the parties one or two rows after it, so head is 4 when the
    // project names a customer and 3 when it does not.
    const int head = row;
    // The style member is a reference to the named strings above, which must stay alive while the
    // table is in use.
    const struct {
        ExcelGrid::Block block;
        QString text;
        const QString& style;
    } header[] = {
        {ExcelGrid::kNumber, m_l10n->table_number_sign(), boldCentre},
        {ExcelGrid::kName, m_l10n->name_header(), boldCentre},
        {ExcelGrid::kUnit, m_l10n->measurement_short(), blue9},
        {ExcelGrid::kQuantity, m_l10n->field_quantity(), blue9},
        {ExcelGrid::kPrice, m_l10n->price(), boldCentre},
        {ExcelGrid::kSum, m_l10n->table_sum(), boldCentre},
    };
    // Each header cell spans rows head and head + 1, which is why the materials heading goes to
    // head + 2 and the first line to head + 3.
    for (const auto& cell : header)
        sheet.setTextAndMerge(at(cell.block.first, head), at(cell.block.last, head + 1), cell.text, cell.style);

    // The materials heading of the estimate workbook, above the lines.
    ExcelGrid::fullLine(sheet, head + 2, m_l10n->text_materials(), QStringLiteral("csCenterBlue11"));

    row = head + 3;
    int counter = 1;
    for (const MaterialGroupEntity& group : m_groups)
        ExcelGrid::tableRow(sheet, row++, QString::number(counter++), leftBordered, group.title, shownUnit(group.unit),
            invoicedCount(group), group.price, leftBordered);

    // The first row after the materials; the rest of the sheet hangs on it. With head at 4 and
    // three materials the lines fill rows 7 to 9, the total is in 10, the amount in words in 12,
    // the signatures in 14 and the note in 15. Without materials the total follows the heading
    // directly.
    const int t = row;
    const qint64 p = percent();
    const QString label = p == 0 ? m_l10n->total_header() + QLatin1Char(':') : m_l10n->overall_total_discount(int(p));
    // The discount is applied before rounding up: 1001 with 10 percent is 900.9 and shows as 901.
    ExcelGrid::totalLine(sheet, t, label, Rounding::ceilWhole(discountedTotal()));

    sheet.setTextAndMerge(at("A", t + 2), at("O", t + 2), m_l10n->final_sum_prefix(), QStringLiteral("csLeftBold11"));
    sheet.setTextAndMerge(at("P", t + 2), at("BU", t + 2),
        CurrencyWordsHelper::formatAmountInWords(*m_l10n, discountedTotal()), underline);

    const int s = t + 4;
    sheet.setTextAndMerge(at("B", s), at("I", s), m_l10n->customer_label(), boldCentre);
    sheet.setTextAndMerge(at("J", s), at("T", s), QString(), underline);
    sheet.setTextAndMerge(at("U", s), at("U", s), QStringLiteral("/"), QString());
    // The fallback here is an empty text, not the blank that customerSignature() gives, so a
    // missing name leaves an empty cell in the same style as the signature cell before the slash.
    sheet.setTextAndMerge(at("V", s), at("AI", s), DocumentTexts::clientSignatureName(m_project, QString()), underline);
    sheet.setTextAndMerge(at("AN", s), at("AT", s), m_l10n->contractor_label(), boldCentre);
    sheet.setTextAndMerge(at("AU", s), at("BE", s), QString(), underline);
    sheet.setTextAndMerge(at("BF", s), at("BF", s), QStringLiteral("/"), QString());
    sheet.setTextAndMerge(
        at("BG", s), at("BU", s), DocumentTexts::contractorSignatureName(m_inputs.settings, QString()), underline);
    ExcelGrid::fullLine(sheet, s + 1, m_l10n->contract_note(), QStringLiteral("csCenter8"));
    return sheet.save();
}

} // namespace account
