// Builds the seed database shipped with the program: the current schema, filled
// from the catalogue text in assets/seed/. Run by the build; never at run time.
#include "data/sqlite/connection.h"
#include "data/sqlite/schema.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <cstdio>

// Fills a database under a temporary name and renames it to the output path only after schema,
// catalogue files and version are in, so a failed load never leaves a half-filled output. Exit
// codes: 0 done, 1 failed, 2 bad usage.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // args[0] is the program itself, so 3 means an output and at least one catalogue.
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: tarvik_seed_db <output.db> <catalogue.sql>...\n");
        return 2;
    }
    const QString output = args[1];
    const QString temporary = output + QStringLiteral(".building");
    // A leftover from an interrupted run would otherwise be opened and built upon.
    QFile::remove(temporary);
    try {
        {
            auto connection = Connection::open(temporary);
            connection->transaction([&](Connection& c) {
                Schema::create(c);
                // Files run in command-line order, after the tables exist.
                for (int i = 2; i < args.size(); ++i) {
                    QFile file(args[i]);
                    if (!file.open(QIODevice::ReadOnly))
                        throw std::runtime_error(("cannot read " + args[i]).toStdString());
                    c.exec(QString::fromUtf8(file.readAll()));
                }
                c.setUserVersion(Schema::kVersion);
            });
        }
        // QFile::rename refuses to overwrite an existing file.
        QFile::remove(output);
        if (!QFile::rename(temporary, output))
            throw std::runtime_error("cannot move the seed into place");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tarvik_seed_db: %s\n", e.what());
        QFile::remove(temporary);
        return 1;
    }
    return 0;
}
