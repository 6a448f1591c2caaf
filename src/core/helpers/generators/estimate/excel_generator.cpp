/*
 * Writes the estimate as an Excel sheet and returns the bytes of the workbook. generate() works
 * from top to bottom: company details, title, table heading, works by stage or by room, materials,
 * totals and signatures. The shared m_row is the next free row; each render method starts there
 * and moves it on, so the order of the calls is the layout of the sheet. The loops also store sums
 * in the inherited stages and rooms, and the totals read the rooms' material sums back, so they
 * have to come after the loops. Prices and totals come from EstimateGenerator, shared wording from
 * DocumentTexts.
 */
#include "core/helpers/generators/estimate/excel_generator.h"

#include "constants/constants_localized.h"
#include "core/helpers/currency_words_helper.h"
#include "core/helpers/generators/excel_grid_styles.h"
#include "core/helpers/unit_abbreviation.h"
#include "core/helpers/xlsx_grid_writer.h"
#include "ground/rounding.h"
#include "l10n/app_localizations.h"
#include "l10n/app_localizations_delegate.h"

#include <QBuffer>
#include <QImageWriter>

#include <cmath>
#include <stdexcept>

using ExcelGrid::at;

namespace estimate {

namespace {

// The logo scaled so that its longer side is 200 pixels, as a JPEG of quality 100.
QByteArray logoJpeg(const QImage& logo)
{
    const int longer = std::max(logo.width(), logo.height());
    const int shorter = std::min(logo.width(), logo.height());
    // The shorter side keeps its ratio to the longer one: a logo of 400 x 100 becomes 200 x 50,
    // and one of 100 x 400 becomes 50 x 200.
    const int other = int(std::lround(double(shorter) / double(longer) * 200.0));
    const QSize size = logo.width() >= logo.height() ? QSize(200, other) : QSize(other, 200);
    // The size already has the right proportions, so the aspect ratio can be ignored here. The
    // conversion to RGB888 drops the alpha channel, which JPEG cannot hold.
    const QImage scaled
        = logo.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB888);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(100);
    if (!writer.write(scaled))
        throw std::runtime_error("The company logo cannot be encoded");
    return bytes;
}

} // namespace

// Takes over a finished base object, so the grouping and sorting done by its constructor are not
// repeated.
ExcelGenerator::ExcelGenerator(EstimateGenerator base, DocumentInputs inputs)
    : EstimateGenerator(std::move(base))
    , m_inputs(std::move(inputs))
{
}

// Defined here, where XlsxGridWriter is a complete type, as a unique_ptr to it needs on
// destruction.
ExcelGenerator::~ExcelGenerator() = default;

QByteArray ExcelGenerator::generate()
{
    // Checked before anything is built, because the company block prints this user's name.
    if (!m_inputs.user)
        throw std::runtime_error("No signed-in user: sign in to make an estimate");
    // The localization is loaded first, since both the unit names and the sheet name are read from
    // it.
    m_l10n = loadAppLocalizations(m_inputs.languageCode);
    m_units = getMeasurementWork(*m_l10n);
    m_sheet = std::make_unique<XlsxGridWriter>(m_l10n->estimate_sheet_name());
    ExcelGrid::addStyles(*m_sheet);
    if (!project.contractNum)
        project.contractNum = QString();
    if (!project.contractDate)
        project.contractDate = QString();
    // Both counters start again on each call. The work number then runs on through all stages or
    // rooms, so a second room continues after the last number of the first.
    m_row = 1;
    m_workRow = 1;

    // Without a company name the whole block is left out, logo included, and the title starts in
    // row 1.
    if (!m_inputs.settings.title.value_or(QString()).isEmpty())
        initPersonal();
    renderTitle();
    ExcelGrid::tableHeader(*m_sheet, m_row,
        {m_l10n->table_number_sign(), m_l10n->work_name_label(), m_l10n->measurement_short(), m_l10n->field_quantity(),
            m_l10n->price(), m_l10n->table_sum()});
    // The heading of the work table takes two rows.
    m_row += 2;

    // Materials stand under their own stage or room only in the client's variant. In the stage
    // layout this is the same condition as materialsByStep(), so the rows asked for below have
    // been distributed.
    const bool splitHere = withMaterials && splitMaterials && !isExec;
    const QString blue = QStringLiteral("csCenterBoldBlue11");
    if (isStep) {
        // Taken by reference because the sum is written back into the stage. Stages with no id or
        // an id below 1 are skipped; id 0 stands for works without a stage, which follow after the
        // loop.
        for (SettingStepEntity& step : steps) {
            if (!step.id || *step.id < 1)
                continue;
            double sum = 0;
            for (const WorkEntity& work : works)
                if (work.step.value_or(0) == *step.id)
                    sum += getWorkPrice(work) * work.count.value_or(0);
            step.workSum = sum;
            // Remembers whether the stage title is already written. A stage with works prints it
            // above them, a stage with materials only prints it above the materials, and a stage
            // with neither leaves no line.
            bool headed = false;
            if (sum > 0) {
                ExcelGrid::fullLine(*m_sheet, m_row++, step.title.value_or(QString()), blue);
                headed = true;
                // The rows are grouped inside this stage only. Taking them from workGroups could
                // merge works of different stages, and the rows would no longer add up to `sum`.
                for (const WorkGroupEntity& group : workGroupsOfStep(*step.id))
                    renderWorkRow(group.applicability_uuid, group.title, group.measurement, group.count,
                        getWorkGroupPrice(group));
                renderSectionTotals(sum);
            }
            if (splitHere) {
                const QList<MaterialGroupEntity> rows = materialsForStep(step.id);
                if (!rows.isEmpty()) {
                    if (!headed)
                        ExcelGrid::fullLine(*m_sheet, m_row++, step.title.value_or(QString()), blue);
                    QList<MaterialItem> items;
                    for (const auto& g : rows)
                        items.append({g.title, g.unit, g.count, g.price});
                    renderMaterials(items, false);
                }
            }
        }
        double sum0 = 0;
        bool any = false;
        // A work with no stage and a work with stage 0 are treated alike.
        for (const WorkEntity& work : works)
            if (work.step.value_or(0) == 0) {
                any = true;
                sum0 += getWorkPrice(work) * work.count.value_or(0);
            }
        bool headed = false;
        if (any && sum0 > 0) {
            ExcelGrid::fullLine(*m_sheet, m_row++, m_l10n->without_stage(), blue);
            headed = true;
            for (const WorkGroupEntity& group : workGroupsOfStep(0))
                renderWorkRow(
                    group.applicability_uuid, group.title, group.measurement, group.count, getWorkGroupPrice(group));
            renderSectionTotals(sum0);
        }
        if (splitHere) {
            // 0 is below 1, so this returns the leftover materials, including those whose stage is
            // not among the listed ones.
            const QList<MaterialGroupEntity> rows = materialsForStep(0);
            if (!rows.isEmpty()) {
                if (!headed)
                    ExcelGrid::fullLine(*m_sheet, m_row++, m_l10n->without_stage(), blue);
                QList<MaterialItem> items;
                for (const auto& g : rows)
                    items.append({g.title, g.unit, g.count, g.price});
                renderMaterials(items, false);
            }
        }
    } else {
        // Unlike a stage, a room gets its title and total line even when it has no works, and its
        // works are listed one by one instead of in groups.
        for (RoomEntity& room : rooms) {
            double sum = 0;
            for (const WorkEntity& work : works)
                if (work.room == room.id)
                    sum += getWorkPrice(work) * work.count.value_or(0);
            room.workSum = sum;
            ExcelGrid::fullLine(*m_sheet, m_row++, room.title.value_or(QString()), blue);
            for (const WorkEntity& work : works)
                if (work.room == room.id)
                    renderWorkRow(work.applicability_uuid.value_or(QString()), work.title.value_or(QString()),
                        work.measurement, work.count.value_or(0), getWorkPrice(work));
            renderSectionTotals(sum);
            if (splitHere) {
                QList<MaterialItem> items;
                double materialSum = 0;
                // A group can mix materials of several rooms, so the single materials inside the
                // groups are filtered here rather than the groups themselves.
                for (const MaterialGroupEntity& group : materialGroups)
                    for (const MaterialEntity& m : group.materials)
                        if (m.room == room.id) {
                            items.append({m.title.value_or(QString()), m.unit.value_or(QString()), m.count.value_or(0),
                                m.price.value_or(0)});
                            // Rounds the count exactly as renderMaterials does; otherwise the
                            // stored sum would differ from the total line printed under the room.
                            materialSum += m.price.value_or(0) * Rounding::ceilWhole(m.count.value_or(0));
                        }
                // getProjectMaterialSum adds these values up when materials are split by room, so
                // they must be set before renderTotals runs.
                room.materialSum = materialSum;
                renderMaterials(items, false);
            }
        }
    }

    // Unsplit materials form one table after all the works, with a heading but no total line of
    // its own, as renderTotals prints that sum.
    if (withMaterials && !isExec && !splitMaterials) {
        QList<MaterialItem> items;
        for (const auto& g : materialGroups)
            items.append({g.title, g.unit, g.count, g.price});
        renderMaterials(items, true);
    }
    renderTotals();
    renderBottom();
    return m_sheet->save();
}

// Fills a block of nine rows counted from r and leaves m_row just below it: starting in row 1, it
// covers rows 1 to 9 and the title goes to row 10. An empty field leaves its cells blank but does
// not pull the others up, so the rows stay aligned.
void ExcelGenerator::initPersonal()
{
    const SettingsEntity& s = m_inputs.settings;
    const int r = m_row;
    // `text` already contains the label, so the raw field decides whether to print; testing `text`
    // would leave labels without a value.
    auto right = [&](int row, const QString& text, const std::optional<QString>& field) {
        if (!field.value_or(QString()).isEmpty())
            m_sheet->setTextAndMerge(at("AY", row), at("BT", row), text, QStringLiteral("csCenter11"));
    };
    auto left = [&](int row, const std::optional<QString>& field, const char* style) {
        if (!field.value_or(QString()).isEmpty())
            m_sheet->setTextAndMerge(at("AB", row), at("AR", row), *field, QLatin1String(style));
    };
    const QString colon = QStringLiteral(": ");
    auto v = [](const std::optional<QString>& f) { return f.value_or(QString()); };
    right(r, m_l10n->inn() + colon + v(s.inn), s.inn);
    left(r + 1, s.vkontakte, "csCenterVK11");
    right(r + 1, m_l10n->kpp() + colon + v(s.kpp), s.kpp);
    left(r + 2, s.instagram, "csCenterInstagram11");
    right(r + 2, DocumentTexts::registrationLabel(*m_l10n, s) + colon + v(s.ogrn), s.ogrn);
    left(r + 3, s.whatsapp, "csCenterWhatsApp11");
    right(r + 3, m_l10n->phone_short() + QLatin1Char(' ') + v(s.phone), s.phone);
    left(r + 4, s.telegram, "csCenterTelegram11");
    right(r + 4, m_l10n->email_short() + QLatin1Char(' ') + v(s.email), s.email);
    // The measurer who made the estimate (the signed-in user), and the company's phone
    // under it: the workbook's own lines, which the PDF does not have.
    m_sheet->setTextAndMerge(at("W", r + 5), at("AW", r + 5),
        m_l10n->surveyor_label() + QLatin1Char(' ') + (m_inputs.user ? m_inputs.user->name : QString()),
        QStringLiteral("csBoldCenter11"));
    right(r + 5, v(s.bank), s.bank);
    if (!v(s.phone).isEmpty())
        m_sheet->setTextAndMerge(at("W", r + 6), at("AW", r + 6), v(s.phone), QStringLiteral("csBoldCenter11"));
    right(r + 6, m_l10n->payment() + colon + v(s.payment), s.payment);
    m_sheet->setTextAndMerge(at("V", r + 7), at("AX", r + 8), v(s.title), QStringLiteral("csBoldCenter16"));
    right(r + 7, m_l10n->corr() + colon + v(s.corr), s.corr);
    right(r + 8, m_l10n->bik() + colon + v(s.bik), s.bik);
    m_row = r + 9;

    // The picture is anchored to the fixed cell B2 and takes no row of its own, so m_row does not
    // depend on it. A logo file that cannot be read stops the whole estimate with an exception.
    if (std::optional<QImage> logo = DocumentTexts::companyLogo(s, m_inputs.documentsFolder))
        m_sheet->insertPicture(QStringLiteral("B2"), logoJpeg(*logo));
}

void ExcelGenerator::renderTitle()
{
    // The creation date stands in when no contract date is chosen; if that is missing too, the
    // text gets an empty date.
    const QString date = DocumentTexts::contractDate(project, DocumentTexts::createdDate(project));
    ExcelGrid::fullLine(*m_sheet, m_row++,
        m_l10n->appendix_contract(QStringLiteral("1"), DocumentTexts::contractNumber(project), date),
        QStringLiteral("csBoldCenter11"));
    ExcelGrid::fullLine(
        *m_sheet, m_row++, DocumentTexts::projectLine(project, m_l10n->localeName()), QStringLiteral("csCenter9"));
    const QString title = m_inputs.settings.estimateTitle.value_or(QString());
    ExcelGrid::fullLine(
        *m_sheet, m_row++, title.isEmpty() ? m_l10n->estimate_title() : title, QStringLiteral("csBoldCenter11"));
    const QString subTitle = m_inputs.settings.estimateSubTitle.value_or(QString());
    ExcelGrid::fullLine(
        *m_sheet, m_row++, subTitle.isEmpty() ? m_l10n->estimate_sub_title() : subTitle, QStringLiteral("csCenter9"));
}

void ExcelGenerator::renderWorkRow(
    const QString& sectionUuid, const QString& title, std::optional<qint64> measurement, double count, double price)
{
    // workUnit throws on an unknown unit, so a single such work ends the generation. It gets the
    // bare title, without the section, for its message.
    ExcelGrid::tableRow(*m_sheet, m_row, QString::number(m_workRow++), QStringLiteral("csCenterBordered9"),
        DocumentTexts::workName(APPLICABILITY_LIST, sectionUuid, title),
        DocumentTexts::workUnit(m_units, measurement, title), count, price);
    ++m_row;
}

void ExcelGenerator::renderSectionTotals(double sum)
{
    const qint64 percent = project.percent.value_or(0);
    // The discount changes only the label; the sum is printed as the caller passed it.
    if (isExec || percent == 0)
        ExcelGrid::totalLine(*m_sheet, m_row++, m_l10n->total_header() + QLatin1Char(':'), sum);
    else if (percent > 0)
        ExcelGrid::totalLine(*m_sheet, m_row++, m_l10n->overall_total_discount(int(percent)), sum);
}

// `withHeader` picks one of two forms: the single table of the whole estimate, with a heading and
// no total, or the part under a stage or room, with a total and no heading.
void ExcelGenerator::renderMaterials(const QList<MaterialItem>& items, bool withHeader)
{
    ExcelGrid::fullLine(*m_sheet, m_row++, m_l10n->text_materials(), QStringLiteral("csCenterBoldBlue11"));
    if (withHeader) {
        ExcelGrid::tableHeader(*m_sheet, m_row,
            {m_l10n->table_number_sign(), m_l10n->name_header(), m_l10n->unit_abbr_compact(), m_l10n->volume_header(),
                m_l10n->price(), m_l10n->total_header()},
            1);
        ++m_row;
    }
    // Material numbers start from 1 in each table, unlike the work numbers.
    int number = 1;
    double total = 0;
    for (const MaterialItem& item : items) {
        // The count is rounded before it is multiplied, and the row gets the same rounded count,
        // so the total matches the rows above it.
        const double count = Rounding::ceilWhole(item.count);
        total += item.price * count;
        ExcelGrid::tableRow(*m_sheet, m_row++, QString::number(number++), QStringLiteral("csLeftBordered9"), item.title,
            shownUnit(item.unit), count, item.price);
    }
    if (!withHeader)
        ExcelGrid::totalLine(*m_sheet, m_row++, m_l10n->text_materials() + QLatin1Char(':'), total);
}

// Prints the sums before discount first, then the tax, then the discounted sums. For percentages
// of 0 or more exactly one grand total appears: directly below the tax when there is no discount
// or on the executor's side, otherwise after the discounted lines.
void ExcelGenerator::renderTotals()
{
    const qint64 percent = project.percent.value_or(0);
    const qint64 percentMaterial = project.percentMaterial.value_or(0);
    if (!isExec && withMaterials)
        ExcelGrid::totalLine(*m_sheet, m_row++, m_l10n->text_materials() + QLatin1Char(':'), getProjectMaterialSum());
    ExcelGrid::totalLine(*m_sheet, m_row++, m_l10n->works_total() + QLatin1Char(':'), getProjectWorkSum());
    if (includeTax && taxPercent > 0) {
        const QString rate = DocumentTexts::taxRate(taxPercent);
        // Only the printed tax is rounded; getProjectTotalSum works with the unrounded amount and
        // is rounded separately when shown.
        ExcelGrid::totalLine(*m_sheet, m_row++,
            taxIncludedInPrice ? m_l10n->tax_included_amount(rate) : m_l10n->tax_amount(rate),
            Rounding::ceilWhole(getTaxAmount()));
    }
    if (isExec || (percent == 0 && percentMaterial == 0))
        ExcelGrid::totalLine(*m_sheet, m_row++, m_l10n->overall_total(), Rounding::ceilWhole(getProjectTotalSum()));
    if (!isExec && withMaterials && percentMaterial > 0)
        ExcelGrid::totalLine(*m_sheet, m_row++, m_l10n->materials_total_percent(int(percentMaterial)),
            getProjectMaterialSumPercent(), true);
    if (!isExec && percent > 0)
        ExcelGrid::totalLine(
            *m_sheet, m_row++, m_l10n->works_total_percent(int(percent)), getProjectWorkSumPercent(), true);
    // Complements the condition of the first grand total. With a material discount of 5 % but no
    // materials, neither discounted line is printed, yet the grand total still appears here.
    if (!isExec && (percent >= 1 || percentMaterial >= 1))
        ExcelGrid::totalLine(
            *m_sheet, m_row++, m_l10n->overall_total(), Rounding::ceilWhole(getProjectTotalSum()), true);
}

void ExcelGenerator::renderBottom()
{
    // The rows are counted from b, with an empty one before the sum in words and another before
    // the signatures: for b = 40 the sum stands in row 41, the signatures in row 43, and m_row
    // ends at 44.
    const int b = m_row;
    const QString underline = QStringLiteral("csCenterBold11Underline");
    const QString leftBold = QStringLiteral("csLeftBold11");
    m_sheet->setTextAndMerge(at("A", b + 1), at("O", b + 1), m_l10n->final_sum_prefix(), leftBold);
    m_sheet->setTextAndMerge(at("P", b + 1), at("BU", b + 1),
        CurrencyWordsHelper::formatAmountInWords(*m_l10n, getProjectTotalSum()), underline);
    const int s = b + 3;
    m_sheet->setTextAndMerge(at("B", s), at("I", s), m_l10n->customer_label(), leftBold);
    // Left empty for the handwritten signature; the name follows after the slash.
    m_sheet->setTextAndMerge(at("J", s), at("T", s), QString(), underline);
    m_sheet->setTextAndMerge(at("U", s), at("U", s), QStringLiteral("/"), QString());
    // An empty blank is passed because the cell style, not a run of underscores, marks the place
    // for a missing name.
    m_sheet->setTextAndMerge(
        at("V", s), at("AI", s), DocumentTexts::clientSignatureName(project, QString()), underline);
    m_sheet->setTextAndMerge(at("AN", s), at("AT", s), m_l10n->contractor_label(), leftBold);
    m_sheet->setTextAndMerge(at("AU", s), at("BE", s), QString(), underline);
    m_sheet->setTextAndMerge(at("BF", s), at("BF", s), QStringLiteral("/"), QString());
    m_sheet->setTextAndMerge(
        at("BG", s), at("BU", s), DocumentTexts::contractorSignatureName(m_inputs.settings, QString()), underline);
    m_row = s + 1;
}

} // namespace estimate
