#pragma once

#include "ui/widgets/page.h"

#include <QVariantMap>

class AppBar;
class QLabel;

// Opened by a route whose screen is not part of the program yet: names the screen
// and the route and lists the values the route read for it.
class PlaceholderPage : public Page {
    Q_OBJECT
public:
    PlaceholderPage(
        const QString& screen, const QString& route, const QVariantMap& arguments, QWidget* parent = nullptr);

    QString screenName() const override { return m_screen; }
    QVariantMap arguments() const { return m_arguments; }
    AppBar* appBar() const { return m_appBar; }
    QLabel* messageLabel() const { return m_message; }

    void retranslate() override;

    // How a route value is shown: numbers and texts as they are, none as "none",
    // other values by their type name.
    static QString describeValue(const QVariant& value);

private:
    QString m_screen;
    QString m_route;
    QVariantMap m_arguments;
    AppBar* m_appBar = nullptr;
    QLabel* m_message = nullptr;
    QLabel* m_details = nullptr;
};
