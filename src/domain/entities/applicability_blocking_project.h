#pragma once

#include <QString>

#include <optional>

// A project whose rooms still hold works of a section; listed when the section is
// about to be deleted.
struct ApplicabilityBlockingProject {
    qint64 pid = 0; // the project's row id
    std::optional<QString> ptitle; // the project's title

    bool operator==(const ApplicabilityBlockingProject&) const = default;
};
