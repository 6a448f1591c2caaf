#pragma once

#include "domain/entities/settings_fields.h"

struct SettingsModel;
struct SyncSettingsEntity;

// The contractor's company details printed on every document. A value copied in
// and out whole; it has no identity and no change marks.
struct SettingsEntity : SettingsFields {
    SettingsModel deMap() const;

    // Takes the downloaded company record: every field but the logo as it comes (an
    // absent value makes the field absent), except the specialisation and the
    // responsible person, which are taken only when present and not empty.
    void updateFromSync(const SyncSettingsEntity& sync);

    // The part of the logo after its last "/"; an absent logo gives the empty text.
    QString getLogoShortName() const;
    // The folder, "/" and the short name; the empty text when the short name is empty.
    QString getLogoPath(const QString& folder) const;
};
