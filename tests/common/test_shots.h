#pragma once

#include "ui/themes/theme.h"

#include <QApplication>
#include <QDir>
#include <QPalette>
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

} // namespace TestShots

#define TARVIK_SHOTS_OR_SKIP()                                                                                         \
    if (TestShots::folder().isEmpty())                                                                                 \
    GTEST_SKIP() << "TARVIK_SHOT_DIR not set"
