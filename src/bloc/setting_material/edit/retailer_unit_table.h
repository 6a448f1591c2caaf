#pragma once

#include <QString>

// The material measurement index of a retailer unit name (compared exactly, letter
// case included); a name not in the table is a piece (3).
int retailerUnitMeasurement(const QString& unitName);
