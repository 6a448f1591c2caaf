#pragma once

#include <QRect>
#include <QString>

#include <variant>

// Loads the project's client acts (isExec false) or executor acts (true).
struct ReportInitEvent {
    qint64 projectId = 0;
    bool isExec = false;
};
// Deletes a client act of the held list; the rest are numbered 1, 2, ... again.
struct ReportRemoveEvent {
    qint64 id = 0;
};
// Deletes an executor act of the held list; the rest keep their numbers.
struct ReportExecRemoveEvent {
    qint64 id = 0;
};
// Opens one act with its works, rooms, stages and sections.
struct ReportDetailInitEvent {
    qint64 reportId = 0;
    bool isExec = false;
};
// Takes one work out of the open act.
struct ReportDetailRemoveWorkEvent {
    qint64 id = 0;
};
// Exports the open act as "pdf" or "excel" and shares the file.
struct ReportSendEvent {
    QRect shareOrigin; // the upper half of the requesting screen's window
    QString type;
    bool includeTax = false;
    double taxPercent = 0.0;
    bool taxIncludedInPrice = false;
};
// Sets an act's status (0..5).
struct ReportUpdateStatusEvent {
    qint64 id = 0;
    int status = 0;
};

using ReportEvent = std::variant<ReportInitEvent, ReportRemoveEvent, ReportExecRemoveEvent, ReportDetailInitEvent,
    ReportDetailRemoveWorkEvent, ReportSendEvent, ReportUpdateStatusEvent>;
