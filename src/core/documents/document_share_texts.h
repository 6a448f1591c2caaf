#pragma once

#include <QString>

class ProjectEntity;

// Texts the project documents (acts, invoices, reworks, contracts) build from the
// project: the address part of the proposed file name and the share sheet's subject
// and message.
namespace DocumentShareTexts {

// The labelled address part of a file name: empty without a street, else
// " ул. <street> <д.house,> <к.housing,> <кв.flat>", where an empty house, housing or
// flat leaves its two blanks in place. A street that names its own kind ("ул. Мира",
// "Ленинский проспект", "пр-т Мира") gets no "ул." before it.
QString labelledAddressPart(const ProjectEntity& project);

// The bare address part of a file name: empty without a street, else
// " <street> <house,> <housing,> <flat>", where an empty house or housing leaves
// its blank in place.
QString addressPart(const ProjectEntity& project);

// "<prefix><title>, <street> <house> <housing>, <flat>"; the prefix is empty for
// estimates, acts and invoices.
QString subject(const ProjectEntity& project, const QString& prefix = QString());

// The four lines "Клиент: ", "Телефон: ", "E-mail: " and "Адрес: " (house and housing
// run together, as they are written on the documents).
QString message(const ProjectEntity& project);

} // namespace DocumentShareTexts
