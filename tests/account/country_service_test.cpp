/*
 * Checks how CountryService derives the user's country from a locale reader passed in as a
 * function, which lets a test count the reads, change the answer or throw. The outcome of the
 * first read is kept, and LogLines captures what is logged about it.
 */
#include "await_task.h"
#include "core/services/country_service.h"

#include <QLoggingCategory>

#include <gtest/gtest.h>

#include <stdexcept>

using TestAwait::await;

namespace {

// The developer log's lines while it lives.
class LogLines {
public:
    // Qt takes a plain function pointer, so the lambda captures nothing and finds the list through
    // the static s_lines. For that reason one LogLines may live at a time.
    LogLines()
    {
        s_lines = &m_lines;
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& line) {
            if (s_lines)
                s_lines->append(line);
        });
        // Debug lines of this category are switched on here, so the tests do not depend on its
        // default.
        QLoggingCategory::setFilterRules(QStringLiteral("tarvik.debug=true"));
    }
    ~LogLines()
    {
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules(QString());
        s_lines = nullptr;
    }
    const QStringList& lines() const { return m_lines; }

private:
    static inline QStringList* s_lines = nullptr;
    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
};

} // namespace

TEST(CountryService, CountryOfTheLocaleNameUpperCased)
{
    struct Case {
        const char* locale;
        const char* country;
    };
    for (const Case& c : {Case {"ru_RU", "RU"}, Case {"ru_ru", "RU"}, Case {"en", "US"}, Case {"ru-RU", "US"},
             Case {"sr_Latn_RS", "RS"}, Case {"sr_latn_rs", "RS"}, Case {"", "US"}}) {
        // Each row needs its own service, as a shared one would keep the first row's code.
        CountryService service([&] { return QString::fromLatin1(c.locale); });
        EXPECT_EQ(await(service.getUserCountry()), QString::fromLatin1(c.country)) << c.locale;
        EXPECT_EQ(await(service.isUserInRussia()), QLatin1String(c.country) == QLatin1String("RU")) << c.locale;
    }
}

TEST(CountryService, ReadsTheLocaleOnceAndKeepsTheCode)
{
    int reads = 0;
    QString locale = QStringLiteral("ru_RU");
    CountryService service([&] {
        ++reads;
        return locale;
    });
    // The capture starts after the service is built, so the expected line must come from the
    // requests below.
    LogLines log;
    EXPECT_EQ(await(service.getUserCountry()), QStringLiteral("RU"));
    locale = QStringLiteral("en_US"); // the system setting changes: the service keeps its code
    EXPECT_EQ(await(service.getUserCountry()), QStringLiteral("RU"));
    EXPECT_TRUE(await(service.isUserInRussia()));
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(log.lines(), QStringList {QStringLiteral("[CountryService] locale: ru_RU")});
}

TEST(CountryService, AnUnreadableLocaleCountsAsUsOnce)
{
    int reads = 0;
    CountryService service([&]() -> QString {
        ++reads;
        throw std::runtime_error("no locale service");
    });
    LogLines log;
    EXPECT_EQ(await(service.getUserCountry()), QStringLiteral("US"));
    EXPECT_FALSE(await(service.isUserInRussia()));
    // The fallback is kept like a real code: two questions, one read and one log line.
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(log.lines(), QStringList {QStringLiteral("[CountryService] locale_get_error: no locale service")});
}
