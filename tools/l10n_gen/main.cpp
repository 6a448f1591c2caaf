// l10n_gen: turns the message catalogue data (src/l10n/data/<area>/*.json) and the
// languages file (src/l10n/languages.txt) into the C++ accessor class
// AppLocalizations, its language classes and the table of languages.
//
//   l10n_gen <data folder> <output folder> <languages file> <completeness file>
//
// Writes <output>/app_localizations.h, app_localizations.cpp and one
// app_localizations_<lang>.cpp per language. Refuses (exit code 1, one line per
// problem on stderr) data that breaks the rules of src/l10n/README-format.md, and
// prints how complete each language is.

#include "catalogue.h"

#include <iostream>

int main(int argc, char** argv)
{
    using namespace l10n_gen;
    if (argc != 5) {
        std::cerr << "usage: l10n_gen <data folder> <output folder> <languages file> <completeness file>\n";
        return 2;
    }
    Catalogue catalogue;
    readLanguages(argv[3], catalogue);
    if (problems().empty())
        readCompleteness(argv[4], catalogue);
    if (problems().empty())
        readCatalogue(argv[1], catalogue);
    if (problems().empty())
        checkCatalogue(catalogue);
    if (!problems().empty()) {
        for (const auto& e : problems())
            std::cerr << "l10n_gen: error: " << e << "\n";
        std::cerr << "l10n_gen: " << problems().size() << " problem(s) in the message catalogue data\n";
        return 1;
    }
    writeCatalogue(catalogue, argv[2]);
    reportCompleteness(catalogue, std::cout);
    std::cout << "l10n_gen: " << catalogue.messages.size() << " messages, " << catalogue.languages.size()
              << " languages\n";
    return 0;
}
