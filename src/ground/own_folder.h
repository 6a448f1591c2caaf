#pragma once

#include <QString>

// The program's own folder: the database, its lock, the places directory, the
// pictures and the voice model live there, apart from the documents the user saves
// (those default to the documents folder). On a desktop it is the application's data
// folder; earlier versions kept these files in the documents folder.
namespace OwnFolder {

// The application's data folder; throws std::runtime_error when it cannot be determined.
QString path();
// The user's documents folder: where saved documents go by default, and where earlier
// versions kept the program's own files; empty when the system names none.
QString documentsPath();
// Makes the folder (and its parents) and leaves it to its owner alone (0700); false
// when it cannot be made.
bool makePrivate(const QString& folder);
// Leaves a file to its owner alone (0600).
void keepFilePrivate(const QString& file);

} // namespace OwnFolder
