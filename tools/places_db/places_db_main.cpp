// Builds the places directory shipped with the program from the CSV files in
// assets/places/. Run by the build; never at run time. The same input gives the
// same bytes, so the working copies' fingerprints change only with the data.
#include "data/sqlite/cities_database.h"
#include "data/sqlite/connection.h"

#include <QCoreApplication>
#include <QFile>
#include <QUuid>

#include <cstdio>

namespace {

// Fixed namespace of the places' name-based uuids.
const QUuid kPlacesNamespace(QStringLiteral("{6f1c2a7e-3b4d-4e8a-9c21-5d7f0b9e4a13}"));

// The exact header each CSV must carry. load() reads fields by position, so the order here, the
// indexes there and the INSERT list have to change together.
const QStringList kColumns = {QStringLiteral("name"), QStringLiteral("place_type"), QStringLiteral("region_name"),
    QStringLiteral("district_type"), QStringLiteral("district_name"), QStringLiteral("is_city"),
    QStringLiteral("is_region_capital"), QStringLiteral("is_district_center"), QStringLiteral("level")};

// Inserts one CSV file's rows through the caller's connection and throws on the first malformed
// line. The first line that is neither blank nor a # comment must be the header, in each file
// anew.
void load(Connection& c, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error(("cannot read " + path).toStdString());
    int lineNumber = 0;
    bool header = true;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // Counted before blank and comment lines are skipped, so the number in an error matches
        // the line in the file.
        ++lineNumber;
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // A plain split without quoting: a field cannot contain a semicolon, and empty fields are
        // kept, so "a;;b" gives three.
        const QStringList fields = line.split(QLatin1Char(';'));
        if (header) {
            if (fields != kColumns)
                throw std::runtime_error(("unexpected header in " + path).toStdString());
            header = false;
            continue;
        }
        if (fields.size() != kColumns.size())
            throw std::runtime_error(QStringLiteral("%1:%2: expected %3 fields")
                                         .arg(path)
                                         .arg(lineNumber)
                                         .arg(kColumns.size())
                                         .toStdString());
        const QString name = fields[0].trimmed();
        const QString district = fields[4].trimmed();
        const QString region = fields[2].trimmed();
        // A version 5 uuid is a hash of the namespace and this text, so a place keeps its guid
        // from build to build. Rows that agree in name, district and region get the same guid and
        // collide on the primary key, even if their place_type differs.
        const QString guid
            = QUuid::createUuidV5(kPlacesNamespace, name + QLatin1Char('|') + district + QLatin1Char('|') + region)
                  .toString(QUuid::WithoutBraces);
        // toInt() yields 0 for an empty or non-numeric field, so a blank flag is stored as 0.
        c.execute(QStringLiteral("INSERT INTO places (guid, name, name_key, place_type, region_name, district_type, "
                                 "district_name, is_city, is_region_capital, is_district_center, level) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {guid, name, CitiesDatabase::normalize(name), fields[1].trimmed(), region, fields[3].trimmed(), district,
                fields[5].toInt(), fields[6].toInt(), fields[7].toInt(), fields[8].toInt()});
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: tarvik_places_db <output.sqlite> <places.csv>...\n");
        return 2;
    }
    const QString output = args[1];
    const QString temporary = output + QStringLiteral(".building");
    // A leftover from an interrupted run would already hold the places table, and CREATE TABLE
    // would fail on it.
    QFile::remove(temporary);
    try {
        {
            auto connection = Connection::open(temporary);
            // All the CSV files load in one transaction.
            connection->transaction([&](Connection& c) {
                c.exec(QStringLiteral("CREATE TABLE places (guid TEXT PRIMARY KEY, name TEXT, name_key TEXT, "
                                      "place_type TEXT, region_name TEXT, district_type TEXT, district_name TEXT, "
                                      "is_city INTEGER, is_region_capital INTEGER, is_district_center INTEGER, "
                                      "level INTEGER)"));
                for (int i = 2; i < args.size(); ++i)
                    load(c, args[i]);
            });
        }
        // QFile::rename does not overwrite, so the old output has to go first. By now the inner
        // scope has released the connection to the temporary file. A load that throws never gets
        // here and leaves the previous output in place.
        QFile::remove(output);
        if (!QFile::rename(temporary, output))
            throw std::runtime_error("cannot move the places directory into place");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tarvik_places_db: %s\n", e.what());
        QFile::remove(temporary);
        return 1;
    }
    return 0;
}
