#pragma once

#include "domain/entities/complex_entity.h"
#include "domain/entities/hole_entity.h"
#include "domain/entities/setting_applicability_entity.h"
#include "domain/entities/setting_work_entity.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>
#include <utility>

// The way a picked work is told apart from another: its uuid, or its row id when
// it has no uuid (a work without either matches nothing but itself).
QString wizardWorkKey(const SettingWorkEntity& work);

// One catalogue work picked for the wizard's room.
struct WizardWorkPick {
    SettingWorkEntity work;

    bool operator==(const WizardWorkPick& other) const;
};

// A change of a field that may hold none: left out keeps the value, an explicit
// none (std::nullopt) clears it, a value replaces it.
template <typename T>
class NullableChange {
public:
    NullableChange() = default;
    NullableChange(std::nullopt_t)
        : m_given(true)
    {
    }
    NullableChange(T value)
        : m_given(true)
        , m_value(std::move(value))
    {
    }
    NullableChange(std::optional<T> value)
        : m_given(true)
        , m_value(std::move(value))
    {
    }

    std::optional<T> applyTo(const std::optional<T>& current) const { return m_given ? m_value : current; }

private:
    bool m_given = false;
    std::optional<T> m_value;
};

struct WizardStateChanges;

// What the user has entered on the wizard's pages, and how far the commit got.
// Sizes are metres, areas square metres.
struct WizardState {
    int step = 0; // 0 room type, 1 measures, 2 openings, 3 works, 4 summary
    std::optional<QString> roomTitle; // never empty or blank
    double length = 0.0;
    double width = 0.0;
    double height = 0.0;
    std::optional<ComplexEntity> complex; // with an outline, length and width are 0
    QList<HoleEntity> holes;
    QList<SettingApplicabilityEntity> applicabilities; // catalogue order
    QMap<QString, QList<WizardWorkPick>> picksByApplicability; // section uuid -> picks in the order picked
    bool isSaving = false;
    std::optional<qint64> createdProjectId;
    std::optional<QString> error;

    int totalPicksCount() const;
    WizardState copyWith(const WizardStateChanges& changes) const;
    bool operator==(const WizardState& other) const = default;
};

struct WizardStateChanges {
    std::optional<int> step {};
    NullableChange<QString> roomTitle {};
    std::optional<double> length {};
    std::optional<double> width {};
    std::optional<double> height {};
    NullableChange<ComplexEntity> complex {};
    std::optional<QList<HoleEntity>> holes {};
    std::optional<QList<SettingApplicabilityEntity>> applicabilities {};
    std::optional<QMap<QString, QList<WizardWorkPick>>> picksByApplicability {};
    std::optional<bool> isSaving {};
    NullableChange<qint64> createdProjectId {};
    NullableChange<QString> error {};
};

// The totals the summary page shows: per section with at least one pick (in the
// order of the sections), all picked works, and the floor area.
struct WizardSummary {
    QList<std::pair<SettingApplicabilityEntity, double>> sums;
    double total = 0.0;
    double floorArea = 0.0;
};
