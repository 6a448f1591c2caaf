/*
 * Defines the two looks as plain values and turns either into what Qt takes. makeLight() fills the
 * colours, and makeDark() starts from that result and overrides only what differs. palette() and
 * styleSheet() then read the finished fields, the latter writing its colours through css(). Both
 * results are copies, so a changed field reaches the widgets only when they are built and set
 * again.
 */
#include "ui/themes/theme.h"

#include <QList>
#include <QRgb>

QString Theme::css(const QColor& c)
{
    // Alpha goes out as 0 to 255, not as a fraction: the light theme's divider becomes rgba(0, 0,
    // 0, 115), its accent #db4432.
    return c.alpha() == 255
        ? c.name(QColor::HexRgb)
        : QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// An index outside the table, such as -1 or 8, falls back to the first grey instead of reading
// past the list, so a status unknown here still gets a colour.
QColor Theme::projectStatus(int status) const
{
    // Indexed by status, so the order carries the meaning. The leading FF is the alpha that
    // fromRgba keeps; without it a colour would be fully transparent.
    static const QList<QRgb> colours {
        0xFF808080, 0xFF87CEEB, 0xFF66CDAA, 0xFF32CD32, 0xFFFFEBCD, 0xFFDB4432, 0xFF4169E1, 0xFF808080};
    return QColor::fromRgba(status >= 0 && status < colours.size() ? colours.at(status) : colours.first());
}

Theme Theme::makeLight()
{
    Theme t;
    t.dark = false;
    t.primary = QColor(0xDB, 0x44, 0x32);
    t.background = QColor(0xE5, 0xE5, 0xE5);
    t.divider = QColor(0, 0, 0, 115); // black at 45 %
    t.splash = QColor(0, 0, 0, 0x7F);
    t.card = Qt::white;
    t.inputFill = Qt::white;
    t.titleText = Qt::black;
    t.bodyText = Qt::black;
    t.secondaryText = QColor(0x83, 0x83, 0x87);
    t.raisedButton = QColor(0x39, 0x39, 0x39);
    t.raisedButtonText = Qt::white;
    // A copy of the accent's value, not a link to it: giving primary another colour after this
    // point leaves outlinedButton and snackBar as they were.
    t.outlinedButton = t.primary;
    t.snackBar = t.primary;
    t.snackBarText = Qt::white;
    // An invalid colour is the signal on which styleSheet() leaves check boxes and radio buttons
    // unstyled.
    t.selectedControl = QColor(); // the toolkit's default
    t.gradientStart = QColor(0x30, 0x5F, 0xFC);
    t.gradientMiddle = QColor(0x79, 0x36, 0xE3);
    t.gradientEnd = QColor(0x9B, 0x57, 0xDC);
    t.selectedEntry = QColor(0xEE, 0xEE, 0xEE);
    t.onPrimary = Qt::white;
    t.danger = QColor(0xF4, 0x43, 0x36);
    t.success = QColor(0x38, 0x8E, 0x3C);
    t.warning = QColor(0xF0, 0x89, 0x29);
    t.link = QColor(0x1E, 0x88, 0xE5);
    t.infoBackground = QColor(0xE3, 0xF2, 0xFD);
    t.infoText = QColor(0x0D, 0x47, 0xA1);
    t.infoBorder = t.link;
    t.successBackground = QColor(0xE8, 0xF5, 0xE9);
    t.successText = QColor(0x1B, 0x5E, 0x20);
    t.shadow = Qt::black;
    t.highlightedLine = QColor(0xFF, 0xEB, 0xAE);
    t.highlightedLineText = QColor(0x21, 0x21, 0x21);
    t.groupMark = QColor(0x55, 0xBC, 0x9D);
    t.favourite = QColor(0xFF, 0xC1, 0x07);
    t.open = QColor(0x32, 0xCD, 0x32);
    t.heroStart = QColor(0x2B, 0x2D, 0x42);
    t.heroEnd = QColor(0x8D, 0x2A, 0x22);
    t.onHeroSecondary = QColor(255, 255, 255, 179);
    t.whatsapp = QColor(0x25, 0xD3, 0x66);
    t.telegram = QColor(0x2A, 0xAB, 0xEE);
    t.knowledgeBase = t.gradientStart;
    t.hues.onHue = Qt::white;
    t.hues.indigo = QColor(0x3F, 0x51, 0xB5);
    t.hues.blue = QColor(0x1E, 0x88, 0xE5);
    t.hues.brown = QColor(0x79, 0x55, 0x48);
    t.hues.green = QColor(0x43, 0xA0, 0x47);
    t.hues.red = QColor(0xE5, 0x39, 0x35);
    t.hues.orange = QColor(0xF5, 0x7C, 0x00);
    t.hues.deepOrange = QColor(0xF4, 0x51, 0x1E);
    t.hues.blueGrey = QColor(0x60, 0x7D, 0x8B);
    t.hues.teal = QColor(0x00, 0x89, 0x7B);
    t.hues.purple = QColor(0x8E, 0x24, 0xAA);
    t.hues.darkGreen = QColor(0x2E, 0x7D, 0x32);
    t.hues.darkRed = QColor(0xC6, 0x28, 0x28);
    return t;
}

// Fields not set here, such as the accent, the raised buttons and the snack bar, keep their light
// values, so a change to them in makeLight() reaches this theme too.
Theme Theme::makeDark()
{
    Theme t = makeLight();
    t.dark = true;
    t.background = Qt::black;
    t.divider = QColor(0x83, 0x83, 0x87);
    t.card = QColor(0x1C, 0x1C, 0x1D);
    t.inputFill = QColor(0x1C, 0x1C, 0x1D);
    t.titleText = Qt::white;
    t.bodyText = Qt::white;
    t.selectedControl = t.primary;
    t.selectedEntry = QColor(0x3A, 0x3A, 0x3C);
    // Lighter tones than in makeLight(): darkGreen here is the light theme's green, and darkRed
    // its red.
    t.hues.indigo = QColor(0x9F, 0xA8, 0xDA);
    t.hues.blue = QColor(0x64, 0xB5, 0xF6);
    t.hues.brown = QColor(0xBC, 0xAA, 0xA4);
    t.hues.green = QColor(0x66, 0xBB, 0x6A);
    t.hues.red = QColor(0xEF, 0x53, 0x50);
    t.hues.orange = QColor(0xFF, 0xA7, 0x26);
    t.hues.deepOrange = QColor(0xFF, 0x70, 0x43);
    t.hues.blueGrey = QColor(0x90, 0xA4, 0xAE);
    t.hues.teal = QColor(0x4D, 0xB6, 0xAC);
    t.hues.purple = QColor(0xCE, 0x93, 0xD8);
    t.hues.darkGreen = QColor(0x43, 0xA0, 0x47);
    t.hues.darkRed = QColor(0xE5, 0x39, 0x35);
    return t;
}

QPalette Theme::palette() const
{
    QPalette p;
    p.setColor(QPalette::Window, background);
    p.setColor(QPalette::WindowText, bodyText);
    p.setColor(QPalette::Base, inputFill);
    p.setColor(QPalette::AlternateBase, card);
    p.setColor(QPalette::Text, bodyText);
    p.setColor(QPalette::PlaceholderText, secondaryText);
    p.setColor(QPalette::Button, raisedButton);
    p.setColor(QPalette::ButtonText, raisedButtonText);
    p.setColor(QPalette::Highlight, primary);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, primary);
    p.setColor(QPalette::ToolTipBase, card);
    p.setColor(QPalette::ToolTipText, bodyText);
    p.setColor(QPalette::Mid, divider);
    // The calls above name no group and so set every group; these must come after them, or the
    // disabled texts would get the normal colours back.
    p.setColor(QPalette::Disabled, QPalette::Text, secondaryText);
    p.setColor(QPalette::Disabled, QPalette::WindowText, secondaryText);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, secondaryText);
    return p;
}

// Rules with an attribute, such as textRole or card, match a dynamic property of the widget and
// outweigh the plain type rule whatever their order. A property changed after the widget was
// polished needs a new polish to show.
QString Theme::styleSheet() const
{
    QString s;
    s += QStringLiteral("QWidget { font-family: \"%1\"; }\n").arg(fontFamily);
    // The child selectors reach a scroll area's viewport and the content widget inside it, which
    // are separate widgets from the area itself.
    s += QStringLiteral(
        "QMainWindow, QStackedWidget, QScrollArea, QScrollArea > QWidget > QWidget { background: %1; color: %2; }\n")
             .arg(css(background), css(bodyText));
    s += QStringLiteral("QLabel { color: %1; }\n").arg(css(bodyText));
    s += QStringLiteral("QLabel[textRole=\"title\"] { color: %1; font-size: %2px; font-weight: bold; }\n")
             .arg(css(titleText))
             .arg(titleSize);
    s += QStringLiteral("QLabel[textRole=\"secondary\"] { color: %1; }\n").arg(css(secondaryText));
    s += QStringLiteral("QLabel[textRole=\"inputLabel\"] { color: %1; font-size: %2px; }\n")
             .arg(css(secondaryText))
             .arg(inputLabelSize + 2);
    s += QStringLiteral("QFrame[card=\"true\"] { background: %1; border-radius: 4px; }\n").arg(css(card));
    // Minimum and maximum together pin the line to one pixel; the background, not a border, draws
    // it.
    s += QStringLiteral("QFrame[divider=\"true\"] { background: %1; max-height: 1px; min-height: 1px; }\n")
             .arg(css(divider));
    s += QStringLiteral(
        "QLineEdit, QTextEdit, QPlainTextEdit, QSpinBox, QDoubleSpinBox, QComboBox { background: %1; color: %2; "
        "border: none; border-bottom: 1px solid %3; padding: 6px; }\n")
             .arg(css(inputFill), css(bodyText), css(divider));
    s += QStringLiteral("QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus { border-bottom: 2px solid %1; }\n")
             .arg(css(primary));
    s += QStringLiteral(
        "QPushButton { background: %1; color: %2; border: none; border-radius: 4px; padding: 8px 16px; }\n")
             .arg(css(raisedButton), css(raisedButtonText));
    // darker(130) divides the brightness by 1.3: #393939, with 57 per channel, drops to about 44.
    s += QStringLiteral("QPushButton:pressed { background: %1; }\n").arg(css(raisedButton.darker(130)));
    // lighter(180) multiplies it by 1.8, so 57 rises to about 103.
    s += QStringLiteral("QPushButton:disabled { background: %1; color: %2; }\n")
             .arg(css(raisedButton.lighter(180)), css(secondaryText));
    s += QStringLiteral(
        "QPushButton[buttonStyle=\"outlined\"] { background: transparent; color: %1; border: 1px solid %1; }\n")
             .arg(css(outlinedButton));
    s += QStringLiteral("QPushButton[buttonStyle=\"text\"] { background: transparent; color: %1; border: none; }\n")
             .arg(css(primary));
    s += QStringLiteral(
        "QLabel[snackBar=\"true\"], QFrame[snackBar=\"true\"] { background: %1; color: %2; padding: 10px; }\n")
             .arg(css(snackBar), css(snackBarText));
    // An invalid colour would come out of css() as black, hence the test. The indicator measures
    // 14 px plus a 2 px border on each side, 18 in all, which is why a radius of 9 makes the radio
    // button a full circle.
    if (selectedControl.isValid()) {
        // Both states drawn here: styling only the checked one left the unchecked
        // radio faint in the dark theme and drew the checked radio as a square.
        s += QStringLiteral("QCheckBox::indicator, QRadioButton::indicator { width: 14px; height: 14px; "
                            "border: 2px solid %1; background: transparent; }\n"
                            "QCheckBox::indicator { border-radius: 2px; }\n"
                            "QRadioButton::indicator { border-radius: 9px; }\n"
                            "QCheckBox::indicator:checked:enabled { background: %2; border-color: %2; }\n"
                            "QRadioButton::indicator:checked:enabled { border-color: %2; background: "
                            "qradialgradient(cx:0.5, cy:0.5, radius:0.5, fx:0.5, fy:0.5, stop:0 %2, stop:0.55 %2, "
                            "stop:0.6 transparent); }\n")
                 .arg(css(secondaryText), css(selectedControl));
    }
    return s;
}
