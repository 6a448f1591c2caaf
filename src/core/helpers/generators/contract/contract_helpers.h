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
    // "<contractor>, именуемый в дальнейшем «Подрядчик», и <client>, именуемый в дальнейшем «Заказчик»".
    static QString getPartiesSimpleIntro(const SettingsEntity& settings, const ProjectEntity& project);

    static QString _getContractorLabel(const SettingsEntity& settings);
    static QString _getClientLabel(const ProjectEntity& project);
};
