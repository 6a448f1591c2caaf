/*
 * Prepares the data and the sentences that the act's PDF and workbook writers print. The
 * constructor sorts the works and sums the act once; roomSections() later regroups the same works
 * by room, pricing them through the same getWorkPrice(), so the room sums add up to the act total.
 * The constructor needs no localization, but the text methods and roomSections() read m_l10n and
 * therefore need loadTexts() to have run before them.
 */
#include "core/helpers/generators/report/report_generator.h"

#include "constants/constants_localized.h"
#include "core/helpers/generators/contract/contract_helpers.h"
#include "domain/entities/work_price.h"
#include "l10n/app_localizations.h"
#include "l10n/app_localizations_delegate.h"

#include <QSet>

#include <algorithm>

namespace report {

ReportGenerator::ReportGenerator(ProjectEntity project, QList<RoomEntity> rooms, QList<WorkEntity> works,
    ReportEntity report, const QList<SettingApplicabilityEntity>& sections, Options options, DocumentInputs inputs)
    : m_project(std::move(project))
    , m_rooms(std::move(rooms))
    , m_works(std::move(works))
    , m_report(std::move(report))
    , m_options(options)
    , m_inputs(std::move(inputs))
{
    for (const auto& section : sections)
        if (section.uuid)
            APPLICABILITY_LIST.insert(*section.uuid, section.title.value_or(QString()));
    // Stable, so works of one section keep the order they were passed in. A work without a section
    // number counts as 0 and goes before those with positive numbers.
    std::stable_sort(m_works.begin(), m_works.end(), [](const WorkEntity& a, const WorkEntity& b) {
        return a.applicability.value_or(0) < b.applicability.value_or(0);
    });
    // getWorkPrice() reads m_project and m_options, which the initializer list has already filled.
    // A missing count adds nothing.
    for (const WorkEntity& work : m_works)
        m_total += getWorkPrice(work) * work.count.value_or(0);
}

double ReportGenerator::getWorkPrice(const WorkEntity& work) const
{
    // The leading :: reaches the free function; without it name lookup would stop at this member,
    // which takes a single argument.
    return ::getWorkPrice(work, m_project, m_options.isExec);
}

double ReportGenerator::getReportTotalSum() const
{
    // Included tax is already part of m_total and must not be added again. Otherwise a total of
    // 1000 at 20% becomes 1000 + 1000 * 20 / 100 = 1200.
    if (m_options.taxIncludedInPrice)
        return m_total;
    if (m_options.includeTax && m_options.taxPercent > 0)
        return m_total + m_total * m_options.taxPercent / 100.0;
    return m_total;
}

void ReportGenerator::loadTexts()
{
    m_l10n = loadAppLocalizations(m_inputs.languageCode);
    m_units = getMeasurementWork(*m_l10n);
    // Without a contract number the date is blanked too, so the text helpers never see a date that
    // belongs to no number. This changes the generator's own copy of the project.
    if (!m_project.contractNum) {
        m_project.contractNum = QString();
        m_project.contractDate = QString();
    }
}

QString ReportGenerator::appendixLine() const
{
    return m_l10n->appendix_contract(QStringLiteral("2"), DocumentTexts::contractNumber(m_project),
        DocumentTexts::contractDate(m_project, DocumentTexts::createdDate(m_project)));
}

QString ReportGenerator::titleLine() const
{
    // The stored moment is converted to local time before its date is taken, since near midnight
    // the day can differ. A report without a creation date gets the day given in the inputs.
    const QDate date = m_report.dateCreate ? m_report.dateCreate->toQDateTime().toLocalTime().date() : m_inputs.today;
    return m_l10n->act_title_with_date(QString::number(m_report.number), date.toString(QStringLiteral("dd.MM.yyyy")));
}

QString ReportGenerator::cityLine() const
{
    // Trimmed first, so a name made of spaces counts as no city.
    const QString name = m_inputs.city ? m_inputs.city->name.trimmed() : QString();
    return name.isEmpty() ? QString() : m_l10n->city_prefix(name);
}

QString ReportGenerator::partiesLine() const
{
    if (m_project.contractType.value_or(QString()) == QLatin1String("legal"))
        return ContractHelpers::getPartiesSimpleIntro(m_inputs.settings, m_project)
            + QStringLiteral(", составили настоящий Акт о нижеследующем:");
    // A party without a name gets a blank line, so the sentence never opens with a comma.
    return m_l10n->contractor_customer_intro(
        ContractHelpers::partyName(m_inputs.settings.title), ContractHelpers::partyName(m_project.clientName));
}

QString ReportGenerator::clauseLine() const
{
    return m_l10n->clause1_contract_reference(
        DocumentTexts::contractDate(m_project, DocumentTexts::createdDate(m_project)),
        DocumentTexts::contractNumber(m_project));
}

QString ReportGenerator::worksTotalLabel() const
{
    // The discount label needs a percent that is present and not zero, and is not used when isExec
    // is set.
    const qint64 percent = m_project.percent.value_or(0);
    if (m_project.percent && percent != 0 && !m_options.isExec)
        return m_l10n->overall_total_discount(int(percent));
    return m_l10n->works_total() + QLatin1Char(':');
}

QList<ReportGenerator::RoomSection> ReportGenerator::roomSections() const
{
    const QString withoutRoom = m_l10n->without_room();
    QList<RoomSection> sections;
    QSet<qint64> roomIds;
    for (const RoomEntity& room : m_rooms) {
        RoomSection section;
        section.title = room.title.value_or(QString());
        if (section.title.trimmed().isEmpty())
            section.title = withoutRoom;
        // Remembers which rooms have a section, so the second pass can tell works that found no
        // place.
        if (room.id)
            roomIds.insert(*room.id);
        // The first test matters: two empty optionals compare equal, so a work without a room
        // would otherwise land in a room without an id.
        for (const WorkEntity& work : m_works)
            if (work.room && work.room == room.id)
                section.works << work;
        sections << section;
    }
    RoomSection strays {withoutRoom, {}, 0.0};
    // Takes works with no room and works pointing to a room outside the list, for example room 7
    // when rooms 1 and 2 were given.
    for (const WorkEntity& work : m_works)
        if (!work.room || !roomIds.contains(*work.room))
            strays.works << work;
    if (!strays.works.isEmpty())
        sections << strays;
    // Summed last, over the finished sections, so the strays are covered by the same loop. A room
    // without works stays in the list with a sum of 0.
    for (RoomSection& section : sections)
        for (const WorkEntity& work : section.works)
            section.sum += getWorkPrice(work) * work.count.value_or(0);
    return sections;
}

} // namespace report
