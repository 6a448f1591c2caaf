/*
 * Checks that capitalize raises the first letter and lowers the rest, so "пОТОЛОК" gives
 * "Потолок".
 */
#include "ground/string_extension.h"

#include <gtest/gtest.h>

TEST(Capitalize, Cases)
{
    // A Deseret letter takes two QChars, so the change of case must work on whole code points.
    const std::pair<QString, QString> cases[] = {
        {QString(), QString()}, {QStringLiteral("a"), QStringLiteral("A")},
        {QStringLiteral("пОТОЛОК"), QStringLiteral("Потолок")},
        {QStringLiteral("сто двадцать ТРИ"), QStringLiteral("Сто двадцать три")},
        {QStringLiteral("1abc"), QStringLiteral("1abc")}, {QStringLiteral("Ж"), QStringLiteral("Ж")},
        {QString::fromUtf8("\U00010428\U00010400"), QString::fromUtf8("\U00010400\U00010428")}, // Deseret letters
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(capitalize(input), expected) << input.toStdString();
}
