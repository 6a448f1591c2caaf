#pragma once

#include "ground/date_time_value.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <vector>

class Connection;

// Clearing the edited flag of the entries an upload carried, sparing those changed
// after the upload began. Statements are cut into chunks of at most 500 uuids, so
// that none binds more than 502 values.
namespace SyncedMarks {

inline constexpr qsizetype kChunkSize = 500;

struct Statement {
    QString sql;
    QVariantList args;
};

// The statements for the table, in list order; none for an empty list. The start
// time is compared as the text the one date writer gives it.
std::vector<Statement> statements(const QString& table, const QStringList& uuids, const DateTimeValue& uploadStart);
// Runs them one after the other (no transaction: the chunks before a failing one
// stay applied); the total of rows changed.
qint64 run(Connection& connection, const std::vector<Statement>& statements);

} // namespace SyncedMarks
