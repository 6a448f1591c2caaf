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
    QColor onPrimary; // text and marks on the accent colour
    QColor danger; // errors: error lines, error snack bars, counts that ask for attention
    QColor success; // success snack bars
    QColor warning; // a caution in running text
    QColor link; // links in running text
    QColor infoBackground; // a note box that informs
    QColor infoText;
    QColor infoBorder;
    QColor successBackground; // a note box that confirms
    QColor successText;
    QColor shadow; // drop shadows, each at its own strength
    QColor highlightedLine; // a selected line of a list, the same light colour in both themes
    QColor highlightedLineText;
    QColor groupMark; // the label of a group of works
    QColor favourite; // the star of a favoured entry
    QColor open; // a document that is still open
    QColor heroStart; // the picture-less header card of the about page, top-left to bottom-right
    QColor heroEnd;
    QColor onHeroSecondary; // secondary text on that header
    QColor whatsapp; // the messengers' own colours on their buttons
    QColor telegram;
    QColor knowledgeBase;
    // A project's status colour (0 new … 7), the same in both themes.
    QColor projectStatus(int status) const;

    int titleSize = 18;
    int inputLabelSize = 10;

    // A colour as a style sheet takes it: "#rrggbb", or "rgba(r, g, b, a)" when it is
    // not opaque.
    static QString css(const QColor& colour);

    static Theme makeLight();
    static Theme makeDark();

    QPalette palette() const;
    QString styleSheet() const;
};
