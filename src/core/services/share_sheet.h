#pragma once

#include <QRect>
#include <QString>
#include <QStringList>

#include <QCoroTask>

// The system's share sheet for files, owned by the container: the real one hands
// the files to the desktop, tests hand in one that records what it was given.
class ShareSheet {
public:
    virtual ~ShareSheet() = default;
    // Offers `paths` with a subject and a text; `origin` (window coordinates) is
    // where the sheet is anchored. Throws std::runtime_error when the files cannot
    // be handed over.
    virtual QCoro::Task<void> shareFiles(QStringList paths, QString subject, QString text, QRect origin) = 0;
};
