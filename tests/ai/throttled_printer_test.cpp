#include "ground/ai_log.h"
#include "ground/throttled_printer.h"
#include "loop_check.h"

#include <QElapsedTimer>
#include <QLoggingCategory>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using TestAwait::until;

TEST(ThrottledPrinterTest, ABurstBeyondTheCapacityWaitsForThePauseInOrder)
{
    QStringList printed;
    ThrottledPrinter printer([&](const QString& line) { printed << line; }, 10, 60ms);
    printer.add(QStringLiteral("aaaaaa"));
    printer.add(QStringLiteral("bbbbbb")); // the capacity is spent with this line
    QElapsedTimer sinceSpent;
    sinceSpent.start();
    printer.add(QStringLiteral("cc"));
    printer.add(QStringLiteral("dddddddddddd"));
    printer.add(QStringLiteral("e"));
    EXPECT_EQ(printed, (QStringList {QStringLiteral("aaaaaa"), QStringLiteral("bbbbbb")}));
    EXPECT_EQ(printer.waiting(), 3);

    // After one pause: the next capacity's worth ("cc" and the long line), in order.
    ASSERT_TRUE(until([&] { return printed.size() > 2; }, 5000));
    EXPECT_GE(sinceSpent.elapsed(), 60);
    EXPECT_EQ(printed.mid(2), (QStringList {QStringLiteral("cc"), QStringLiteral("dddddddddddd")}));
    ASSERT_TRUE(until([&] { return printer.waiting() == 0; }, 5000));
    EXPECT_GE(sinceSpent.elapsed(), 120);
    EXPECT_EQ(printed.last(), QStringLiteral("e"));
}

TEST(ThrottledPrinterTest, AQuietSpellFreesTheCapacity)
{
    QStringList printed;
    ThrottledPrinter printer([&](const QString& line) { printed << line; }, 10, 30ms);
    printer.add(QStringLiteral("aaaaaaaaaa")); // the whole capacity
    QElapsedTimer quiet;
    quiet.start();
    ASSERT_TRUE(until([&] { return quiet.elapsed() > 40; }, 5000));
    // Without the quiet spell these lines would wait for a pause.
    printer.add(QStringLiteral("bbbbbbbb"));
    printer.add(QStringLiteral("cc"));
    EXPECT_EQ(printed, (QStringList {QStringLiteral("aaaaaaaaaa"), QStringLiteral("bbbbbbbb"), QStringLiteral("cc")}));
    EXPECT_EQ(printer.waiting(), 0);
}

// The assistant's log reaches the console through the throttle: a burst of long
// lines is not printed at once, and every line is printed in the end, in order.
TEST(ThrottledPrinterTest, TheAssistantLogIsThrottled)
{
    static QStringList console;
    console.clear();
    const QtMessageHandler previous
        = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& line) {
              if (line.startsWith(QStringLiteral("[AI] ")) && line.mid(18).startsWith(QStringLiteral("burst ")))
                  console << line;
          });
    QLoggingCategory::setFilterRules(QStringLiteral("AI.debug=true"));
    constexpr int kLines = 20; // each about 930 characters: about 18,600 in all
    for (int i = 0; i < kLines; ++i)
        aiLog(QStringLiteral("burst %1").arg(i, 2, 10, QLatin1Char('0')), QString(900, QLatin1Char('x')));
    const qsizetype atOnce = console.size();
    const bool allPrinted = until([] { return console.size() == kLines; }, 10000);
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    EXPECT_LT(atOnce, kLines);
    ASSERT_TRUE(allPrinted);
    for (int i = 0; i < kLines; ++i)
        EXPECT_TRUE(console[i].mid(18).startsWith(QStringLiteral("burst %1 | xxx").arg(i, 2, 10, QLatin1Char('0'))))
            << console[i].left(40).toStdString();
}
