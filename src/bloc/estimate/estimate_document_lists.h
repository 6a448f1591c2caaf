#pragma once

#include "domain/entities/report_entity.h"
#include "domain/entities/rework_entity.h"

#include <QList>
#include <QObject>

#include <memory>

class ReportBloc;
class ReworkBloc;

// What the estimate screens need of the act and rework list holders: a request to
// load a project's acts of one side, or its reworks, and each list as it arrives.
class EstimateDocumentLists : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Loads the project's client acts (isExec false) or executor acts (true).
    virtual void requestReports(qint64 projectId, bool isExec) = 0;
    // Loads every rework of the project.
    virtual void requestReworks(qint64 projectId) = 0;

Q_SIGNALS:
    void reportList(const QList<ReportEntity>& reports);
    void reworkList(const QList<ReworkEntity>& reworks);
    // A requested list could not be read; `reason` says why.
    void listFailed(const QString& reason);
};

// The lists come from the act and rework holders: every list they announce is passed
// on, and so is every error they announce.
class HolderEstimateDocumentLists : public EstimateDocumentLists {
    Q_OBJECT
public:
    HolderEstimateDocumentLists(
        std::shared_ptr<ReportBloc> reports, std::shared_ptr<ReworkBloc> reworks, QObject* parent = nullptr);

    void requestReports(qint64 projectId, bool isExec) override;
    void requestReworks(qint64 projectId) override;

private:
    std::shared_ptr<ReportBloc> m_reports;
    std::shared_ptr<ReworkBloc> m_reworks;
};
