#pragma once

#include "domain/entities/ai/ai_tool_call.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <variant>

// What a preview row is about.
enum class AiPreviewKind { project, room, hole, work, settingWork, send, error };
// What happens to it (context rows only place the rows below them).
enum class AiPreviewAction { create, update, delete_, send, context, error };

QString aiPreviewKindName(AiPreviewKind kind);
QString aiPreviewActionName(AiPreviewAction action);

// One changed field of an update: its key ("title", "price", …), the old value (none
// when there was none) and the new one, all as texts.
struct AiPreviewChange {
    QString field;
    std::optional<QString> before;
    QString after;
};

// One row of a plan's preview.
struct AiPreviewItem {
    AiPreviewKind kind = AiPreviewKind::error;
    AiPreviewAction action = AiPreviewAction::error;
    QString title;
    std::optional<QString> subtitle;
    int level = 0; // 0 projects, catalogue works, errors; 1 rooms, sendings; 2 works, openings
    std::optional<double> quantity;
    std::optional<QString> unit;
    std::optional<double> price;
    QList<AiPreviewChange> changes;
};

// The write calls of one step, previewed: the calls as the server sent them, the
// rows to show, and the calls that cannot be applied with the reason for each (in the
// order they were found).
struct AiActionPlan {
    QList<AiToolCall> calls;
    QList<AiPreviewItem> items;
    QList<QPair<QString, QString>> errors; // call id -> reason

    // Records the reason for a call; a second reason for the same call replaces it.
    void setError(const QString& callId, const QString& reason);
    std::optional<QString> errorFor(const QString& callId) const;
    // At least one call without an error.
    bool hasApplicable() const;
    // Quantity times price over the created work rows (a row missing either adds 0).
    double totalSum() const;
};

// The sheet opens a project's estimate ready for sending.
struct AiOpenEstimateSend {
    qint64 projectId = 0;
    QString format; // "excel" selects the spreadsheet, anything else the PDF
    std::optional<bool> byRooms;
    std::optional<bool> withMaterials;
};

// What the sheet does after an apply.
using AiPostAction = std::variant<AiOpenEstimateSend>;
QString aiPostActionName(const AiPostAction& action);

// The outcome of applying a plan: one result object per call id, the sheet's post
// actions, and what was written (projects by id, catalogue works by uuid).
struct AiApplyResult {
    std::map<QString, AiJson> results;
    QList<AiPostAction> postActions;
    std::set<qint64> changedProjects;
    QStringList changedSettingWorks;
};

// A tool's arguments are unusable; the message goes back to the model.
class AiToolError : public std::runtime_error {
public:
    explicit AiToolError(const QString& message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }
    const QString& message() const { return m_message; }

private:
    QString m_message;
};
