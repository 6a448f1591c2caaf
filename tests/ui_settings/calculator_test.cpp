/*
 * Feeds key sequences to the calculator engine and compares its display, error state and number
 * texts, then works the panel through the service that shows and hides it. The engine is driven by
 * the text of each key, so a whole calculation is a list of strings. The panel tests cover the
 * link to an input field and the position kept between two openings.
 */
#include "core/helpers/calculator_engine.h"
#include "ui/widgets/calculator_widget.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <limits>

namespace {

// Presses the keys one by one on a new engine and returns its final state, so no case depends on
// an earlier one.
CalculatorEngine run(const QStringList& keys)
{
    CalculatorEngine engine;
    for (const QString& key : keys)
        engine.press(key);
    return engine;
}

} // namespace

TEST(CalculatorEngine, KeySequences)
{
    struct Case {
        QStringList keys;
        const char* display; // empty: the error shows
    };
    const QString max = QString::number(std::numeric_limits<double>::max(), 'g', 17).remove(QLatin1Char('+'));
    // Operators apply from left to right without precedence: 2 + 3 × 4 is (2 + 3) × 4 = 20. A
    // second operator first completes the pending one with the number on display, so 5 + × gives 5
    // + 5 = 10. Zero keeps its sign, as in -3 × 0 = -0. After an error an operator starts from 0,
    // so + 2 = gives 2.
    const Case cases[] = {
        {{"7", "+", "8", "="}, "15"},
        {{"1", "0", "÷", "4", "="}, "2.5"},
        {{"5", "-", "8", "="}, "-3"},
        {{"2", "+", "3", "×", "4", "="}, "20"},
        {{"5", "+", "×"}, "10"},
        {{"0", "0"}, "0"},
        {{"."}, "0."},
        {{"1", ".", "5", "."}, "1.5"},
        {{"4", "="}, "4"},
        {{"0", "-", "0", "×", "1", "-", "0", "="}, "0"},
        {{"5", "-", "8", "=", "×", "0", "="}, "-0"},
        {{"1", "÷", "3", "="}, "0.3333333333333333"},
        {{"1", "0", "0", "0", "0", "0", "0", "×", "1", "0", "0", "0", "0", "0", "0", "×", "1", "0", "0", "0", "0", "0",
             "0", "×", "1", "0", "0", "0", "="},
            "1e+21"},
        {{"1", "÷", "1", "0", "0", "0", "0", "0", "0", "0", "="}, "1e-7"},
        {{"1", "÷", "1", "0", "0", "0", "0", "0", "0", "="}, "0.000001"},
        {{"0", ".", "1", "+", "0", ".", "2", "="}, "0.30000000000000004"},
        {{"8", "÷", "0", "="}, ""},
        {{"8", "÷", "0", "=", "5"}, "5"}, // after the error a digit starts afresh
        {{"8", "÷", "0", "=", "+", "2", "="}, "2"},
        {{"8", "÷", "0", "=", "="}, "0"},
        // 1e308 × 1e308 overflows: no "inf" in the display.
        {QStringList {"1"} + QStringList(308, "0") + QStringList {"×"} + QStringList {"1"} + QStringList(308, "0")
                + QStringList {"="},
            ""},
    };
    for (const Case& c : cases) {
        const CalculatorEngine engine = run(c.keys);
        // Cut to 60 characters because the overflow case has 620 keys.
        const QString label = c.keys.join(QLatin1Char(' ')).left(60);
        if (QByteArray(c.display).isEmpty()) {
            EXPECT_TRUE(engine.isError()) << label.toStdString();
        } else {
            EXPECT_FALSE(engine.isError()) << label.toStdString();
            EXPECT_EQ(engine.display(), QString::fromUtf8(c.display)) << label.toStdString();
        }
    }
}

TEST(CalculatorEngine, DivisionByZeroKeepsTheOperationPending)
{
    const CalculatorEngine engine = run({"8", "÷", "0", "="});
    EXPECT_TRUE(engine.isError());
    // The failed division leaves its first operand and operator readable, although the display is
    // in the error state.
    EXPECT_EQ(engine.firstOperand(), QStringLiteral("8"));
    EXPECT_EQ(engine.pendingOperation(), QStringLiteral("÷"));
}

TEST(CalculatorEngine, NumberTexts)
{
    // The pairs mark where the notation changes: 1e20 is still written in full and 1e21 gets an
    // exponent; 0.000001 is still a decimal and 1e-7 is not. 0.1 + 0.2 shows all 17 significant
    // digits instead of a rounded 0.3.
    const std::pair<double, const char*> cases[] = {{12.0, "12"}, {-0.0, "-0"}, {2.5, "2.5"}, {1e21, "1e+21"},
        {1.5e21, "1.5e+21"}, {1e20, "100000000000000000000"}, {1e-7, "1e-7"}, {1.25e-7, "1.25e-7"},
        {0.000001, "0.000001"}, {-123.456, "-123.456"}, {0.1 + 0.2, "0.30000000000000004"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(CalculatorEngine::formatNumber(value), QString::fromUtf8(text)) << text;
}

TEST(CalculatorPanel, ApplyWritesOnlyABoundFieldAndNeverTheError)
{
    QWidget window;
    window.resize(420, 720);
    auto* field = new QLineEdit(&window);
    window.show();
    CalculatorService service;

    service.showStandaloneCalculator(&window);
    ASSERT_TRUE(service.panel());
    // Without a bound field there is nowhere to write a result, so Apply stays disabled.
    EXPECT_FALSE(service.panel()->applyButton()->isEnabled());
    service.hideCalculator();

    service.showCalculator(&window, field);
    // Asked for again after the second opening instead of being kept from the first.
    CalculatorWidget* panel = service.panel();
    for (const char* key : {"8", "÷", "0", "="})
        panel->press(QString::fromUtf8(key));
    EXPECT_EQ(panel->displayText(), QStringLiteral("Error"));
    EXPECT_FALSE(panel->applyButton()->isEnabled());
    // The digits replace the error with a new number, which makes Apply available again.
    for (const char* key : {"1", "2", ".", "5"})
        panel->press(QString::fromUtf8(key));
    ASSERT_TRUE(panel->applyButton()->isEnabled());
    // Applying both writes the field and closes the calculator.
    QTest::mouseClick(panel->applyButton(), Qt::LeftButton);
    EXPECT_EQ(field->text(), QStringLiteral("12.5"));
    EXPECT_FALSE(service.isOpen());
}

TEST(CalculatorPanel, KeepsTheDraggedPositionForTheRun)
{
    QWidget window;
    window.resize(420, 720);
    window.show();
    CalculatorService service;
    service.showStandaloneCalculator(&window);
    const QPoint start = service.position();
    // Sends the panel's drag signal directly instead of imitating mouse moves. The point is an
    // offset from the current place: 15 to the right and 20 up.
    Q_EMIT service.panel()->dragged(QPoint(15, -20));
    service.hideCalculator();
    service.showStandaloneCalculator(&window);
    // Reopening must use the moved position, not the starting one read before the drag.
    EXPECT_EQ(service.panel()->pos(), start + QPoint(15, -20));
    service.hideCalculator();
}
