// The plan preview: its texts in the Russian style and what the card shows and
// allows for works, estimate, failed and busy plans; the microphone's levels and look.
#include "ui/widgets/ai/ai_plan_preview.h"

#include "constants/constants.h"
#include "l10n/app_localizations.h"
#include "ui/widgets/ai/ai_mic_button.h"

#include "interface_language_scope.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// The no-break space, which looks like a plain one in source and would be easy to mistake in an
// expected text.
const QString nb = QString(QChar(0x00A0));

// Lets the tables write a no-break space as an underscore: "1_800,00 ₽" has one between 1 and 800,
// while the space before the sign stays a plain one. Every underscore is turned, so an expected
// text that really contains one cannot go through here.
QString ru(const char* text)
{
    return QString::fromUtf8(text).replace(QLatin1Char('_'), nb);
}

class AiPlanPreviewTest : public ::testing::Test {
protected:
    // The symbol is set outside the preview itself, so each test puts it in place before comparing
    // texts that end in ₽.
    void SetUp() override { setCurrencySymbol(QStringLiteral("₽")); }

    AppLocalizationsRu loc;
    InterfaceLanguageScope language {QStringLiteral("ru")};
};

// Fills the three fields every row here needs and leaves the rest at their defaults; a test then
// adds the quantity, price or changes it is about.
AiPreviewItem item(AiPreviewKind kind, AiPreviewAction action, QString title)
{
    AiPreviewItem row;
    row.kind = kind;
    row.action = action;
    row.title = std::move(title);
    return row;
}

// Only the id differs between calls. It is what setError() uses to tie a failure to its call, so
// ids within one plan should differ.
AiToolCall call(const char* id)
{
    AiToolCall c;
    c.id = QString::fromLatin1(id);
    c.name = QStringLiteral("update_setting_work");
    return c;
}

// Collects the texts of the labels with this object name, in the order Qt finds them, so comparing
// lists checks order and number too. No such label gives an empty list.
QStringList texts(const QWidget& widget, const char* name)
{
    QStringList out;
    for (QLabel* label : widget.findChildren<QLabel*>(QString::fromLatin1(name)))
        out << label->text();
    return out;
}

} // namespace

// Money keeps two decimals, while a quantity drops the zeros it does not need: 1980.5 becomes 1
// 980,50 as money and 1 980,5 as a quantity. Further digits are rounded away in both, so
// 1234567.891 ends in ,89.
TEST_F(AiPlanPreviewTest, NumbersAreWrittenInTheRussianStyle)
{
    const struct {
        double value;
        const char* money;
        const char* quantity;
    } cases[] = {
        {1800, "1_800,00 ₽", "1_800"},
        {1980.5, "1_980,50 ₽", "1_980,5"},
        {48.6, "48,60 ₽", "48,6"},
        {1234567.891, "1_234_567,89 ₽", "1_234_567,89"},
        {0, "0,00 ₽", "0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AiPreviewTexts::money(c.value), ru(c.money)) << c.value;
        EXPECT_EQ(AiPreviewTexts::quantity(c.value), ru(c.quantity)) << c.value;
    }
}

// Beside the plain fields, the table holds values that cannot be translated. A price that is no
// number is shown as it came, type 7 reads like type 0, and the unknown field colour keeps its own
// name and raw values. Sizes also stay as sent, so 3.5 keeps its point where a price would get a
// comma.
TEST_F(AiPlanPreviewTest, ChangeLinesNameTheFieldAndShowValuesAsWords)
{
    const struct {
        const char* field;
        // Without an earlier value the line has no arrow, just the new value: "900,00 ₽" and not
        // "→ 900,00 ₽".
        std::optional<QString> before;
        const char* after;
        const char* line;
    } cases[] = {
        {"price", QStringLiteral("1800"), "1980.5", "Цена: 1_800,00 ₽ → 1_980,50 ₽"},
        {"price_exec", std::nullopt, "900", "Цена исполнителя: 900,00 ₽"},
        {"price", std::nullopt, "дорого", "Цена: дорого"},
        {"type", QStringLiteral("0"), "1", "Тип: Монтаж → Демонтаж"},
        {"type", std::nullopt, "7", "Тип: Монтаж"},
        {"sill", QStringLiteral("0"), "1", "Подоконник: Нет → Да"},
        {"title", QStringLiteral("Старое"), "Новое", "Название: Старое → Новое"},
        {"length", std::nullopt, "3.5", "Длина: 3.5"},
        {"height", std::nullopt, "2.7", "Высота: 2.7"},
        {"width", std::nullopt, "1.2", "Ширина: 1.2"},
        {"depth", std::nullopt, "0.2", "Глубина откоса: 0.2"},
        {"count", QStringLiteral("1"), "2", "Количество: 1 → 2"},
        {"measurement", std::nullopt, "м²", "Ед. изм.: м²"},
        {"applicability", std::nullopt, "Стены", "Применимость: Стены"},
        {"colour", QStringLiteral("red"), "blue", "colour: red → blue"},
    };
    for (const auto& c : cases) {
        // Field names are plain ASCII, but the new value may be Cyrillic and has to be read as
        // UTF-8.
        const AiPreviewChange change {QString::fromLatin1(c.field), c.before, QString::fromUtf8(c.after)};
        EXPECT_EQ(AiPreviewTexts::changeLine(loc, change), ru(c.line)) << c.field;
    }
}

TEST_F(AiPlanPreviewTest, RowsShowTheirDetailLinesAndBadges)
{
    // With a quantity and a price the line carries its own sum: 48.6 × 300 = 14 580. The subtitle
    // comes before it as a line of its own.
    AiPreviewItem work = item(AiPreviewKind::work, AiPreviewAction::create, QStringLiteral("Покраска стен"));
    work.quantity = 48.6;
    work.unit = QStringLiteral("м²");
    work.price = 300;
    work.subtitle = QStringLiteral("Кухня");
    // The same work stripped of price, unit and subtitle leaves the quantity alone, followed by
    // the space that would have parted it from the unit; the expected text "48,6 " includes that
    // space.
    AiPreviewItem workNoPrice = work;
    workNoPrice.price.reset();
    workNoPrice.unit.reset();
    workNoPrice.subtitle.reset();
    AiPreviewItem catalogue = item(AiPreviewKind::settingWork, AiPreviewAction::create, QStringLiteral("Плитка"));
    catalogue.price = 1800;
    catalogue.unit = QStringLiteral("м²");
    catalogue.quantity = 3; // no quantity line for a catalogue work
    AiPreviewItem changed = item(AiPreviewKind::settingWork, AiPreviewAction::update, QStringLiteral("Шпаклёвка"));
    changed.price = 500; // an update shows only its changes
    // The price of 500 above must not bring a line of its own, so the change from 500 to 550 is
    // the only line expected.
    changed.changes = {{QStringLiteral("price"), QStringLiteral("500"), QStringLiteral("550")}};
    const AiPreviewItem context = item(AiPreviewKind::room, AiPreviewAction::context, QStringLiteral("Кухня"));
    const AiPreviewItem removed = item(AiPreviewKind::hole, AiPreviewAction::delete_, QStringLiteral("Окно"));
    const AiPreviewItem send = item(AiPreviewKind::send, AiPreviewAction::send, QStringLiteral("PDF"));
    const AiPreviewItem error = item(AiPreviewKind::error, AiPreviewAction::error, QStringLiteral("нет комнаты"));

    const struct {
        // A reference, so the rows have to be named objects that outlive the table, as those above
        // do. The same holds for plan in the next test's table.
        const AiPreviewItem& row;
        QStringList lines;
        const char* badge;
    } cases[] = {
        {work, {QStringLiteral("Кухня"), ru("48,6 м² × 300,00 ₽ = 14_580,00 ₽")}, "Новое"},
        {workNoPrice, {ru("48,6 ")}, "Новое"},
        {catalogue, {ru("1_800,00 ₽ / м²")}, "Новое"},
        {changed, {ru("Цена: 500,00 ₽ → 550,00 ₽")}, "Изменение"},
        {context, {}, ""},
        {removed, {}, "Удаление"},
        {send, {}, "Отправить заказчику"},
        {error, {}, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AiPreviewTexts::detailLines(loc, c.row), c.lines) << c.row.title.toStdString();
        EXPECT_EQ(AiPreviewTexts::badgeText(loc, c.row.action), QString::fromUtf8(c.badge))
            << c.row.title.toStdString();
    }
}

// Four cases over three plans: the busy one reuses the estimate, so any difference between those
// two comes from the busy flag alone.
TEST_F(AiPlanPreviewTest, TheCardShowsRowsErrorsTotalAndButtonsAsThePlanAllows)
{
    AiPreviewItem work = item(AiPreviewKind::work, AiPreviewAction::create, QStringLiteral("Покраска"));
    work.quantity = 10;
    work.price = 300;
    const AiPreviewItem context = item(AiPreviewKind::room, AiPreviewAction::context, QStringLiteral("Кухня"));
    AiPreviewItem price = item(AiPreviewKind::settingWork, AiPreviewAction::update, QStringLiteral("Плитка"));
    price.changes = {{QStringLiteral("price"), QStringLiteral("1800"), QStringLiteral("1980")}};
    const AiPreviewItem failed = item(AiPreviewKind::error, AiPreviewAction::error, QStringLiteral("work 5 not found"));

    // One call of two fails, so the plan can still be confirmed. The total counts the work, 10 ×
    // 300 = 3 000; neither the room given as context nor the failed row adds to it.
    AiActionPlan estimate;
    estimate.calls = {call("a"), call("b")};
    estimate.items = {context, work, failed};
    estimate.setError(QStringLiteral("b"), QStringLiteral("work 5 not found"));

    // A price change in the catalogue is not an estimate, so this card has a row and both buttons
    // but an empty total.
    AiActionPlan works;
    works.calls = {call("a")};
    works.items = {price};

    // The only call has failed and nothing is left to apply: confirming is barred, while rejecting
    // must still work.
    AiActionPlan allFailed;
    allFailed.calls = {call("a")};
    allFailed.items = {failed};
    allFailed.setError(QStringLiteral("a"), QStringLiteral("work 5 not found"));

    const struct {
        const char* name;
        const AiActionPlan& plan;
        // While busy the card keeps its rows, errors and total, but neither button may be used.
        bool busy;
        QStringList titles;
        QStringList errors;
        const char* total;
        bool rejectEnabled;
        bool confirmEnabled;
    } cases[] = {
        {"estimate", estimate, false, {QStringLiteral("Кухня"), QStringLiteral("Покраска")},
            {QStringLiteral("• work 5 not found")}, "Итого: 3_000,00 ₽", true, true},
        {"works", works, false, {QStringLiteral("Плитка")}, {}, "", true, true},
        {"all failed", allFailed, false, {}, {QStringLiteral("• work 5 not found")}, "", true, false},
        {"busy", estimate, true, {QStringLiteral("Кухня"), QStringLiteral("Покраска")},
            {QStringLiteral("• work 5 not found")}, "Итого: 3_000,00 ₽", false, false},
    };
    for (const auto& c : cases) {
        int confirmed = 0;
        int rejected = 0;
        AiPlanPreview preview(
            c.plan, c.busy, [&] { ++confirmed; }, [&] { ++rejected; });
        // Failed rows are missing from the titles; their text appears among the errors with a
        // bullet before it.
        EXPECT_EQ(texts(preview, "aiPreviewRowTitle"), c.titles) << c.name;
        EXPECT_EQ(texts(preview, "aiPreviewError"), c.errors) << c.name;
        // The block around the errors is present once when there are some and absent otherwise, so
        // no empty frame is left on the card.
        EXPECT_EQ(texts(preview, "aiPreviewErrors").size(), c.errors.isEmpty() ? 0 : 1) << c.name;
        EXPECT_EQ(preview.totalText(), ru(c.total)) << c.name;
        EXPECT_EQ(preview.rejectButton()->text(), QStringLiteral("Отмена")) << c.name;
        EXPECT_EQ(preview.confirmButton()->text(), QStringLiteral("Применить")) << c.name;
        EXPECT_EQ(preview.rejectButton()->isEnabled(), c.rejectEnabled) << c.name;
        EXPECT_EQ(preview.confirmButton()->isEnabled(), c.confirmEnabled) << c.name;
        // click() does nothing on a disabled button, so the counters show both that an enabled
        // button reaches its own callback and that a disabled one reaches none. Both are pressed
        // in every case, which would also reveal swapped callbacks.
        preview.rejectButton()->click();
        preview.confirmButton()->click();
        EXPECT_EQ(rejected, c.rejectEnabled ? 1 : 0) << c.name;
        EXPECT_EQ(confirmed, c.confirmEnabled ? 1 : 0) << c.name;
    }
}

TEST_F(AiPlanPreviewTest, ContextRowsAreRegularWithoutBadgeAndDeletedRowsAreStruckThrough)
{
    AiActionPlan plan;
    plan.calls = {call("a")};
    plan.items = {item(AiPreviewKind::project, AiPreviewAction::context, QStringLiteral("Иванов")),
        item(AiPreviewKind::work, AiPreviewAction::delete_, QStringLiteral("Грунтовка"))};
    // Both callbacks are empty, which is enough here because neither button is pressed.
    AiPlanPreview preview(plan, false, {}, {});
    const QList<QLabel*> titles = preview.findChildren<QLabel*>(QStringLiteral("aiPreviewRowTitle"));
    // Fatal on purpose: the lines below index into the list and would read past its end if a title
    // were missing.
    ASSERT_EQ(titles.size(), 2);
    EXPECT_EQ(titles[0]->font().weight(), QFont::Normal);
    EXPECT_FALSE(titles[0]->font().strikeOut());
    EXPECT_EQ(titles[1]->font().weight(), QFont::DemiBold);
    EXPECT_TRUE(titles[1]->font().strikeOut());
    // A list of exactly one badge, which proves both that the deleted row has its own and that the
    // context row has none.
    EXPECT_EQ(texts(preview, "aiPreviewBadge"), QStringList {QStringLiteral("Удаление")});
}

// Both functions are called on the class itself, so no button, window or fixture is needed.
TEST(AiMicButtonLookTest, LevelsAndTheGlowFollowTheSoundAndThePulse)
{
    const struct {
        double reported;
        double shown;
    } levels[] = {{-5, 0}, {-2, 0}, {1, 0.25}, {4, 0.5}, {10, 1}, {30, 1}};
    // The same scale the button shows while held, (reported + 2) / 12 between 0 and 1; a reading
    // of 30 is held at 1.
    for (const auto& c : levels)
        EXPECT_DOUBLE_EQ(AiMicButton::shownLevel(c.reported), c.shown) << c.reported;

    // At rest, a full pulse lifts the glow from 0.25 to 0.45 and the scale from 1 to 1.04, with
    // blur and spread unchanged. While listening, with the pulse kept at 0.3, a level going from 0
    // to 1 takes the glow from 0.55 to 1 and the scale from 1.12 to 1.24.
    const struct {
        bool listening;
        double pulse;
        double level;
        AiMicButton::Look look;
    } looks[] = {
        {false, 0, 0, {0.25, 14, 1, 1}},
        {false, 1, 0.7, {0.45, 14, 1, 1.04}},
        {true, 0.3, 0, {0.55, 24, 4, 1.12}},
        {true, 0.3, 1, {1.0, 24, 4, 1.24}},
    };
    for (const auto& c : looks) {
        const AiMicButton::Look look = AiMicButton::lookAt(c.listening, c.pulse, c.level);
        // The values come from floating-point sums, so they are compared with the small rounding
        // tolerance of EXPECT_DOUBLE_EQ instead of bit for bit.
        EXPECT_DOUBLE_EQ(look.glowOpacity, c.look.glowOpacity);
        EXPECT_DOUBLE_EQ(look.blur, c.look.blur);
        EXPECT_DOUBLE_EQ(look.spread, c.look.spread);
        EXPECT_DOUBLE_EQ(look.scale, c.look.scale);
    }
}
