#pragma once

#include <QRect>
#include <QString>

#include <optional>
#include <variant>

// Loads the project's reworks.
struct ReworkInitEvent {
    qint64 projectId = 0;
};
// Adds an empty rework to the held list's project.
struct ReworkAddEvent { };
// Deletes a rework of the held list; the rest are numbered 1, 2, ... again.
struct ReworkRemoveEvent {
    qint64 reworkId = 0;
};
// Opens one rework with its works, the project's rooms, the stages and the sections.
struct ReworkDetailInitEvent {
    qint64 reworkId = 0;
};
// Takes one work out of the open rework (the work itself stays in its room).
struct ReworkDetailRemoveWorkEvent {
    qint64 workId = 0;
};
// The rework page's export: the agreement without tax and with the stored deadline.
struct ReworkGeneratePdfEvent {
    QRect shareOrigin; // the upper half of the requesting screen's window
    bool includeTax = false;
    double taxPercent = 0.0;
    bool taxIncludedInPrice = false;
};
// The viewer's export: stores the deadline on the open rework, then writes and shares
// the agreement.
struct ReworkSendEvent {
    QRect shareOrigin;
    QString format = QStringLiteral("pdf");
    bool includeTax = false;
    double taxPercent = 0.0;
    bool taxIncludedInPrice = false;
    std::optional<QString> deadline;
};

using ReworkEvent = std::variant<ReworkInitEvent, ReworkAddEvent, ReworkRemoveEvent, ReworkDetailInitEvent,
    ReworkDetailRemoveWorkEvent, ReworkGeneratePdfEvent, ReworkSendEvent>;
