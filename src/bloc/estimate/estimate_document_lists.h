#pragma once

#include "domain/entities/report_entity.h"
#include "domain/entities/rework_entity.h"

#include <QList>
#include <QObject>

#include <QCoroTask>

#include <memory>

class DatabaseProvider;
class ReportBloc;

// What the estimate screens need of the act and rework list holders: a request to
// load a project's acts of one side, or its reworks, and each list as it arrives.
// The list holders of the project documents answer through this; until they do, the
// stored lists are read directly.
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

// The acts come from the act holder (every list it announces is passed on); the
// reworks are read from storage.
class StoredEstimateDocumentLists : public EstimateDocumentLists {
    Q_OBJECT
public:
    StoredEstimateDocumentLists(
        DatabaseProvider& provider, std::shared_ptr<ReportBloc> reports, QObject* parent = nullptr);

    void requestReports(qint64 projectId, bool isExec) override;
    void requestReworks(qint64 projectId) override;

private:
    QCoro::Task<> loadReworks(qint64 projectId);

    DatabaseProvider& m_provider;
    std::shared_ptr<ReportBloc> m_reports;
};
