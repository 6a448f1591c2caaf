#pragma once

#include <QString>
#include <QStringList>

class Connection;

// The numbered steps that bring a database file of any older version to the
// current one. They run inside the open's one transaction: a failing step
// leaves the file as it was.
namespace DatabaseUpgrade {

// Runs every step above oldVersion, in order.
void onUpgrade(Connection& connection, int oldVersion, int newVersion);
// The steps numbered above fromVersion up to toVersion.
void runSteps(Connection& connection, int fromVersion, int toVersion);

// PRAGMA table_info on the bare name; any failure answers false.
bool columnExists(Connection& connection, const QString& table, const QString& column);
// ALTER TABLE … ADD COLUMN unless the column is there; a failing ALTER throws.
void addColumnIfNotExists(Connection& connection, const QString& table, const QString& column, const QString& type);
// The quantity-kind map of a built-in section, as JSON text.
QString getCalcForApplicability(const QString& title);

// The Russian material unit names, by measurement index; step 55 writes them.
const QStringList& russianMaterialUnits();

// The thirteen tables as the oldest files hold them (version 1), for building
// old files in tests and benchmarks.
void createBaseTables(Connection& connection);

} // namespace DatabaseUpgrade
