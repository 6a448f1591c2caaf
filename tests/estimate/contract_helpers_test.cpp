// How documents name the parties of the work.

#include "core/helpers/generators/contract/contract_helpers.h"
#include "domain/entities/project_entity.h"
#include "domain/entities/settings_entity.h"

#include <gtest/gtest.h>

namespace {

// The 29-underscore gap expected wherever a party's name or its director's is absent; shortenName
// has its own, shorter gap of 21.
const QString kBlank29 = QString(29, QLatin1Char('_'));

TEST(ContractHelpers, ShortenName)
{
    // The first word stays whole, the next two become initials and a fourth is dropped; surplus
    // blanks vanish. Only the empty string yields the underscores: a name of blanks alone yields
    // an empty text.
    const std::vector<std::pair<QString, QString>> cases = {
        {"", QString(21, QLatin1Char('_'))},
        {"   ", ""},
        {"Иванов", "Иванов"},
        {"  Иванов   Пётр  ", "Иванов П."},
        {"Иванов Пётр Сергеевич", "Иванов П. С."},
        {"Иванов Пётр Сергеевич Младший", "Иванов П. С."},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(ContractHelpers::shortenName(name), expected) << name.toStdString();
}

TEST(ContractHelpers, IsOOO)
{
    EXPECT_FALSE(ContractHelpers::isOOO(std::nullopt));
    EXPECT_FALSE(ContractHelpers::isOOO(QString()));
    EXPECT_TRUE(ContractHelpers::isOOO(QStringLiteral("ООО «Ромашка»")));
    // The odd capitals pin that the full legal form is matched whatever its case.
    EXPECT_TRUE(ContractHelpers::isOOO(QStringLiteral("ОбщесТВО с ограниченной ответственностью")));
    EXPECT_FALSE(ContractHelpers::isOOO(QStringLiteral("ИП Петров")));
}

TEST(ContractHelpers, PartiesIntro)
{
    // No responsiblePerson is set, so the contractor's director comes out as the gap, while the
    // client's is named. Both titles read as companies, the client's through the word "Общество",
    // hence "в лице директора" for each.
    SettingsEntity settings;
    settings.title = QStringLiteral("ООО Ремонт");
    ProjectEntity project;
    project.clientName = QStringLiteral("Общество Заказчик");
    project.clientResponsiblePerson = QStringLiteral("Петров П. П.");
    EXPECT_EQ(ContractHelpers::getPartiesSimpleIntro(settings, project),
        QStringLiteral("ООО Ремонт, в лице директора ") + kBlank29
            + QStringLiteral(", именуемый в дальнейшем «Подрядчик», и Общество Заказчик, в лице директора "
                             "Петров П. П., именуемый в дальнейшем «Заказчик»"));

    // A plain name is the label alone; an absent or empty one is a blank, so that the
    // act's parties line never opens with a comma.
    project.clientName = QStringLiteral("Сидоров Иван");
    EXPECT_EQ(ContractHelpers::_getClientLabel(project), QStringLiteral("Сидоров Иван"));
    project.clientName.reset();
    EXPECT_EQ(ContractHelpers::_getClientLabel(project), kBlank29);
    // Here the optional title holds an empty string; the reset further down covers the title with
    // no value at all.
    settings.title = QString();
    EXPECT_EQ(ContractHelpers::_getContractorLabel(settings), kBlank29);
    EXPECT_TRUE(ContractHelpers::contractorMissing(settings));
    // Blanks alone count as missing too, so partyName must not print them as they are.
    settings.title = QStringLiteral("  ");
    EXPECT_TRUE(ContractHelpers::contractorMissing(settings));
    EXPECT_EQ(ContractHelpers::partyName(settings.title), kBlank29);
    settings.title = QStringLiteral("ИП Петров");
    EXPECT_FALSE(ContractHelpers::contractorMissing(settings));
    // A responsible person does not stand in for the absent title: the label is still the gap.
    settings.title.reset();
    settings.responsiblePerson = QStringLiteral("Иванов И. И.");
    EXPECT_EQ(ContractHelpers::_getContractorLabel(settings), kBlank29);
}

} // namespace
