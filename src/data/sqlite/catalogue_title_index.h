#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <utility>

class Connection;

// A trigram index of the catalogue's searchable titles (materials, works), kept in
// step with the tables by triggers. A title search "title LIKE '%text%'" in its four
// letter cases reads every row of its table; the index names the few rows that can
// match, and the same LIKE conditions then decide, so that the rows found and their
// order stay exactly those of the search without the index.
namespace CatalogueTitleIndex {

inline constexpr const char* kMaterials = "SettingMaterial";
inline constexpr const char* kWorks = "SettingWork";

// Creates the index of both tables with its triggers, filled from the rows already
// there, when the file has none; nothing when it has one. Where this SQLite cannot
// build it (no trigram tokenizer) the searches read the tables as before.
void ensure(Connection& connection);

// Whether a trigger's text (as the file's schema keeps it) is one this index creates.
bool isOwnTrigger(const QString& sql);

// Runs `deleteRows`, a delete of most of the table's rows, in the caller's
// transaction with the index built again from the rows left: removing the entries
// one by one through the trigger costs a tokenisation each and is several times
// slower. Without an index it only runs `deleteRows`.
void bulkDelete(Connection& connection, const char* table, const std::function<void()>& deleteRows);

// The condition that narrows a search of the table to the rows whose title holds one
// of the forms, with its argument, to be joined by AND to the search's own LIKE
// conditions. Nothing when the index cannot answer: a form under three characters,
// a wildcard ("%", "_") in the text, or no index in the file.
std::optional<std::pair<QString, QVariant>> narrowing(
    Connection& connection, const char* table, const QString& text, const QStringList& forms);

} // namespace CatalogueTitleIndex
