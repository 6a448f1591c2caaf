#pragma once

#include <QString>

class QWidget;

// What a family's holder says about an export a document screen asked for. Each
// family reads its own states into this (its small adapter); the kit's send page and
// viewer act on it.
struct DocumentExportOutcome {
    enum class Kind {
        None, // the state says nothing about this export
        Saved, // `text`: the file written
        Failed, // `text`: the message for the user
        Cancelled, // the user cancelled the save
        Error, // loading or changing the documents failed; `text`: the message
    };
    Kind kind = Kind::None;
    QString text;
};

// The notices of a finished export, shared by the viewers (PDF) and the send screens
// (spreadsheet): where the file was saved, and, separately, that it could not be
// handed on to another program.
namespace DocumentExportNotices {
void saved(QWidget* anchor, const QString& file);
void notShared(QWidget* anchor, const QString& file);
} // namespace DocumentExportNotices
