#pragma once

#include <QString>
#include <QStringList>

// Earlier versions kept the program's own files in the user's documents folder,
// beside the documents the user saves: the database with its journal, the files an
// import set aside and its lock, the places directory, the voice model and the
// pictures (those the projects and rooms name, and the company logos). They now live
// in the program's own folder, and the first start moves them in, once. A file keeps
// its name; nothing is deleted that was not first in place in the new folder.
namespace FormerFolder {

// Left in the new folder once the move is done: later starts do not look again.
inline const QString kMovedMark = QStringLiteral(".moved-from-documents");

struct Result {
    // The database could not be moved (or an earlier version still has it open):
    // nothing was moved and no mark written, so the next start tries again. The
    // program must not start on a new, empty database meanwhile.
    bool databaseLeft = false;
    QStringList moved; // names moved in
    QStringList
        left; // names left in the former folder: their move failed, or the new folder holds another file of that name
    QString details; // what went wrong, for the log
};

// Moves the program's files from `from` into `to` (made, the owner's alone) unless
// `to` holds the mark of an earlier move or `from` is `to`. The mark is written once
// the database is in `to` (or `from` had none), whatever else was left. Every file of
// `to` is left to its owner alone (0600), also when nothing is moved.
Result moveIn(const QString& from, const QString& to);

} // namespace FormerFolder
