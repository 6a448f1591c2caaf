#pragma once

#include <QString>

#include <QCoroTask>

// Photo names kept on projects and rooms: the name of a file in the documents
// folder, or a path ending in that name. Only the part after the last "/" counts,
// and it must be a plain file name: a name that could reach outside the documents
// folder ("..", a backslash or drive path, control characters) counts as no photo.
namespace PhotoFile {

// The part after the last "/"; the whole text when it has none; empty for empty.
QString shortName(const QString& photo);
// shortName when it is a plain file name, else empty text.
QString safeShortName(const QString& photo);
// The documents folder; throws std::runtime_error when it cannot be determined.
QString documentsFolder();
// Full path of the photo file when it exists in the documents folder, else empty.
QCoro::Task<QString> existingPath(QString photo);
// Full path at which the photo file is or will be written, else empty.
QCoro::Task<QString> newPath(QString photo);

} // namespace PhotoFile
