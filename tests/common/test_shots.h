#pragma once

#include "ui/themes/theme.h"

#include <QApplication>
#include <QDir>
#include <QList>
#include <QPalette>
#include <QSize>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

// Screens rendered to PNG files for a look by eye, in the light and the dark theme
// and in Russian and English. Shots are taken only when TARVIK_SHOT_DIR names a
// folder; a shot test skips itself otherwise (TARVIK_SHOTS_OR_SKIP()).
namespace TestShots {

// The folder named by TARVIK_SHOT_DIR (read once, made when missing); empty: no shots.
inline const QString& folder()
{
    static const QString dir = [] {
        const QString named = qEnvironmentVariable("TARVIK_SHOT_DIR");
        if (!named.isEmpty())
            QDir().mkpath(named);
        return named;
    }();
    return dir;
}

struct Look {
    bool dark = false;
    const char* language = "ru";
    QString languageCode() const { return QString::fromLatin1(language); }
    Theme theme() const { return dark ? Theme::makeDark() : Theme::makeLight(); }
    // "_dark_ru.png": what a shot's name ends with.
    QString suffix() const { return QStringLiteral("_%1_%2.png").arg(dark ? "dark" : "light", language); }
};

// Runs `body` once per look (light and dark, each in Russian and English) with the
// look's palette and style sheet applied to the application; the application's own
// are back afterwards.
inline void forEachLook(const std::function<void(const Look&)>& body)
{
    const QPalette originalPalette = QApplication::palette();
    const QString originalSheet = qApp->styleSheet();
    for (bool dark : {false, true}) {
        for (const char* language : {"ru", "en"}) {
            const Look look {dark, language};
            const Theme theme = look.theme();
            QApplication::setPalette(theme.palette());
            qApp->setStyleSheet(theme.styleSheet());
            body(look);
        }
    }
    QApplication::setPalette(originalPalette);
    qApp->setStyleSheet(originalSheet);
}

// Saves what `widget` shows as `name` in the shot folder.
inline bool save(QWidget* widget, const QString& name)
{
    return widget->grab().save(folder() + QLatin1Char('/') + name);
}

// The desktop window sizes the screens are looked at in besides their own.
inline const QList<QSize>& desktopSizes()
{
    static const QList<QSize> sizes {QSize(1280, 800), QSize(1100, 760)};
    return sizes;
}

// Saves what `window` shows at each desktop size as "<name>_<width>x<height><suffix>"
// (the layouts settled first); the window has its own size back afterwards.
// `resized`, when given, runs after each change of size (a view fitted anew).
inline void saveAtDesktopSizes(
    QWidget* window, const QString& name, const QString& suffix, const std::function<void()>& resized = {})
{
    const auto settle = [] {
        // Layout requests travel up one level per pass.
        for (int pass = 0; pass < 4; ++pass) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
        }
    };
    const QSize own = window->size();
    for (const QSize& size : desktopSizes()) {
        window->resize(size);
        settle();
        if (resized) {
            resized();
            settle();
        }
        const QString sized = QStringLiteral("_%1x%2").arg(size.width()).arg(size.height());
        EXPECT_TRUE(save(window, name + sized + suffix)) << name.toStdString();
    }
    window->resize(own);
    settle();
    if (resized)
        resized();
}

} // namespace TestShots

#define TARVIK_SHOTS_OR_SKIP()                                                                                         \
    if (TestShots::folder().isEmpty())                                                                                 \
    GTEST_SKIP() << "TARVIK_SHOT_DIR not set"
