#pragma once

#include "core/documents/document_export.h"
#include "core/helpers/generators/document_texts.h"
#include "domain/entities/project_entity.h"
#include "domain/entities/report_entity.h"
#include "domain/entities/room_entity.h"
#include "domain/entities/setting_applicability_entity.h"
#include "domain/entities/work_entity.h"

#include <QHash>
#include <QList>

#include <memory>

class AppLocalizations;

namespace report {

// What the act's PDF and spreadsheet writers share: the inputs, the works in section
// order, their prices and the act total.
class ReportGenerator : public DocumentWriter {
public:
    struct Options {
        bool isExec = false;
        double taxPercent = 0.0;
        bool includeTax = false;
        bool taxIncludedInPrice = false;
    };
    // `rooms`: the rooms holding works of the act; `works`: the act's works. Works
    // are sorted by their section number and the act total is summed here.
    ReportGenerator(ProjectEntity project, QList<RoomEntity> rooms, QList<WorkEntity> works, ReportEntity report,
        const QList<SettingApplicabilityEntity>& sections, Options options, DocumentInputs inputs);

    double getWorkPrice(const WorkEntity& work) const;
    // The act total, with the tax added when it is on top of the prices.
    double getReportTotalSum() const;
    double total() const { return m_total; }
    const QList<WorkEntity>& works() const { return m_works; }

protected:
    // The act's head texts.
    QString appendixLine() const;
    QString titleLine() const;
    // "г. Москва" / "City Riga"; the empty text when no city was chosen, and the line
    // is then left out (a bare "City" would read as the name).
    QString cityLine() const;
    QString partiesLine() const;
    QString clauseLine() const;
    // The label of the first totals line.
    QString worksTotalLabel() const;
    // One section of the works table: a room's heading and its works, in the order
    // of the rooms given; a room without a title is headed as "without room", and the
    // works whose room is none of those given follow under one "without room" heading,
    // so that every work counted in the total is printed.
    struct RoomSection {
        QString title;
        QList<WorkEntity> works;
        double sum = 0.0;
    };
    QList<RoomSection> roomSections() const;
    void loadTexts();

    ProjectEntity m_project;
    QList<RoomEntity> m_rooms;
    QList<WorkEntity> m_works;
    ReportEntity m_report;
    Options m_options;
    DocumentInputs m_inputs;
    QHash<QString, QString> APPLICABILITY_LIST; // section uuid -> title
    double m_total = 0.0;
    std::shared_ptr<AppLocalizations> m_l10n;
    QStringList m_units;
};

} // namespace report
