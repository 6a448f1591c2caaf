/*
 * Wraps one worker with its private storage, so that a test can edit an outline and then read it
 * back as stored JSON, as corners or as wall lengths. Corners count from 0 and walls from 1.
 */
#pragma once

#include "core/complex/complex_worker.h"
#include "data/repository/preference_storage/preference_storage_impl.h"
#include "data/stores/credential_store.h"
#include "data/stores/preference_store.h"
#include "test_environment.h"

#include <nlohmann/json.hpp>

#include <memory>

using Json = nlohmann::ordered_json;

// A worker over private preferences, loaded with an outline and saved once, as
// the editor screen does when it opens one.
struct Editor {
    // The order of these members matters: each is built from those above it, and destruction runs
    // in reverse, so the worker goes first.
    PreferenceStore store {TestEnvironment::freshFolder() + QStringLiteral("/preferences.ini")};
    InMemoryCredentialStore credentials;
    PreferenceStorageImpl preferences {store, credentials};
    ComplexWorker worker {preferences};

    explicit Editor(const Json& data, double height = 2.7)
    {
        ComplexEntity entity;
        entity.data = QString::fromStdString(data.dump());
        entity.height = height;
        entity.mScaleFactor = 1.0;
        entity.aX = 0.0;
        entity.aY = 0.0;
        // Loading comes before the save, which writes the text that stored() parses and leaves one
        // snapshot as the base for undo.
        worker.setComplex(entity);
        worker.saveToHistory();
    }

    Json stored() const { return Json::parse(worker.complex->data->toStdString()); }
    PlanePoint corner(qint64 i) const { return worker.pointOffset(i); }
    double wallLength(qint64 wall) const
    {
        const auto [a, b] = worker.getPointsObjectsByWallId(wall);
        return Line::distance(a, b);
    }
};

// Doubles keep their decimal point in the stored text (100.0), while intCorners gives 100; tests
// that compare dumped text depend on this.
inline Json corners(std::initializer_list<std::pair<double, double>> list)
{
    Json out = Json::array();
    for (const auto& [x, y] : list)
        out.push_back({{"x", x}, {"y", y}});
    return out;
}

// A 400 × 300 rectangle, clockwise from the origin.
inline const Json kRectangle = corners({{0, 0}, {400, 0}, {400, 300}, {0, 300}});

// Integer corners, as the templates write them.
inline Json intCorners(std::initializer_list<std::pair<int, int>> list)
{
    Json out = Json::array();
    for (const auto& [x, y] : list)
        out.push_back({{"x", x}, {"y", y}});
    return out;
}

inline Json lockedWall(qint64 id, bool length, bool position)
{
    return {{"wallId", id}, {"lengthLock", length}, {"positionLock", position}, {"inside", false}, {"radius", 0.0}};
}
