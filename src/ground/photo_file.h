#pragma once

#include <QString>

#include <QCoroTask>

// Photo names kept on projects and rooms: the name of a file in the program's own
// folder (OwnFolder, called the documents folder here as the records name it), or a
// path ending in that name. Only the part after the last "/" counts, and it must be a
// plain file name: a name that could reach outside that folder ("..", a backslash or
// drive path, control characters) counts as no photo. A stored path that names the
// folder of an earlier version (the user's documents) finds the moved file by its name.
namespace PhotoFile {

// The part after the last "/"; the whole text when it has none; empty for empty.
QString shortName(const QString& photo);
// shortName when it is a plain file name, else empty text.
QString safeShortName(const QString& photo);
// The folder of the pictures: the program's own folder; throws std::runtime_error when
// it cannot be determined.
QString documentsFolder();
// Full path of the photo file when it exists in the documents folder, else empty.
QCoro::Task<QString> existingPath(QString photo);
// Full path at which the photo file is or will be written, else empty.
QCoro::Task<QString> newPath(QString photo);

} // namespace PhotoFile
