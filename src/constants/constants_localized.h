#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class AppLocalizations;

// Reference lists whose titles come from the message catalogue. Every list is built
// afresh for the catalogue passed in; a record refers to an entry by its position.

// Ordered key -> title pairs.
using TitledEntries = QList<QPair<QString, QString>>;

// Work units, 7 entries (index = measurement of a work): linear metre, square metre,
// piece, man-hour, cubic metre, set, point.
QStringList getMeasurementWork(const AppLocalizations& loc);
// Material units, 11 entries (index = measurement of a material): kilogram, square
// metre, linear metre, piece, bag, roll, bucket, sheet, package, litre, cubic metre.
QStringList getMeasurementMaterialByL10n(const AppLocalizations& loc);
QStringList getMeasurementMaterial(const AppLocalizations& loc);
// The 16 quantity kinds with their titles, in their fixed order ("count" is titled
// like the piece unit).
TitledEntries getMeasurementCalculation(const AppLocalizations& loc);
// Project statuses 0 to 7.
QStringList getProjectStatusList(const AppLocalizations& loc);
// Status filter, 9 entries: "all", then the eight statuses (entry i stands for status i - 1).
QStringList getProjectSearchStatusList(const AppLocalizations& loc);
// Opening types, 10 entries (index = type of an opening).
QStringList getHoleTypes(const AppLocalizations& loc);
// Door types: one side, two sides.
QStringList getDoorTypes(const AppLocalizations& loc);
// The 21 interface languages: code -> the language's own name.
TitledEntries getLanguages(const AppLocalizations& loc);
// The length units of input (metres, centimetres, millimetres), each as the text
// stored under "Unit" (see unitText in constants/stored_settings.h).
QStringList getUnits(const AppLocalizations& loc);
// The short name of a length unit in the interface language ("m", "cm", "mm" by its
// multiplier), whatever language it was stored in; the stored name for another one.
QString unitShortName(const AppLocalizations& loc, int multiplier, const QString& storedShortName);
