#pragma once

#include <QString>

#include <optional>

struct SettingsEntity;
class ProjectEntity;

// How documents name the two parties of the work: signature names, whether a party
// is a limited company, and the sentence that introduces both parties.
class ContractHelpers {
public:
    // "Surname N. P." from "Surname Name Patronymic"; an empty name gives a blank line.
    static QString shortenName(const QString& name);
    // The name marks a limited company ("ооо" or "общество", any letter case).
    static bool isOOO(const std::optional<QString>& name);
    // The client is a legal entity: the project has a client INN.
    static bool isClientLegalEntity(const ProjectEntity& project);
    // A party's name as a document prints it: the name, or a blank line for
    // handwriting when it is absent or only blanks.
    static QString partyName(const std::optional<QString>& name);
    // The company details name no contractor: the documents would print a blank in
    // its place.
    static bool contractorMissing(const SettingsEntity& settings);
    // "<contractor>, именуемый в дальнейшем «Подрядчик», и <client>, именуемый в дальнейшем «Заказчик»".
    // The contract's date as the header prints it: the stored date without blanks
    // around it when it is neither empty nor "0", else the project's creation date
    // (today when it has none) as dd.MM.yyyy.
    static QString getContractDateString(const ProjectEntity& project);
    static QString getPartiesSimpleIntro(const SettingsEntity& settings, const ProjectEntity& project);

    static QString _getContractorLabel(const SettingsEntity& settings);
    static QString _getClientLabel(const ProjectEntity& project);
};
