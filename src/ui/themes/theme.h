#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

// The named hues of the screens that colour values by meaning (money, statuses):
// one set per theme, lighter in the dark one so that they read on its dark cards.
struct Hues {
    QColor onHue; // text and marks on a filled hue
    QColor indigo;
    QColor blue;
    QColor brown;
    QColor green;
    QColor red;
    QColor orange;
    QColor deepOrange;
    QColor blueGrey;
    QColor teal;
    QColor purple;
    QColor darkGreen;
    QColor darkRed;
};

// One look of the program: the colours every screen takes (never literals) and the
// palette and style sheet made from them.
struct Theme {
    bool dark = false;
    QString fontFamily = QStringLiteral("Roboto");
    Hues hues;

    QColor primary; // accent colour, #FFDB4432 in both themes
    QColor background; // page background
    QColor divider;
    QColor splash; // pressed-state overlay
    QColor card;
    QColor inputFill; // filled input fields
    QColor titleText; // large titles (size 18, bold)
    QColor bodyText;
    QColor secondaryText;
    QColor raisedButton; // raised buttons: white text on this colour
    QColor raisedButtonText;
    QColor outlinedButton; // outlined buttons: text and 1-pixel border
    QColor snackBar; // snack bars: white text on this colour
    QColor snackBarText;
    QColor selectedControl; // check boxes, radio buttons, switches when on (dark theme only)
    // The full-width gradient button, from its top-left to its bottom-right corner.
    QColor gradientStart;
    QColor gradientMiddle;
    QColor gradientEnd;
    QColor selectedEntry; // the current entry of the side menu

    int titleSize = 18;
    int inputLabelSize = 10;

    static Theme makeLight();
    static Theme makeDark();

    QPalette palette() const;
    QString styleSheet() const;
};
