#pragma once

#include <QString>

class AppLocalizations;
class PreferenceStorage;
class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class QWidget;

// The tax a document is asked for: whether it is shown, its percent, and whether the
// prices already hold it. A viewer keeps it from its route and copies it into its
// family's send request.
struct TaxChoice {
    bool includeTax = false;
    double taxPercent = 0.0;
    bool taxIncludedInPrice = false;

    template <typename Request>
    void fillInto(Request& request) const
    {
        request.includeTax = includeTax;
        request.taxPercent = taxPercent;
        request.taxIncludedInPrice = taxIncludedInPrice;
    }
};

// The tax every send screen (estimate, act, rework) starts from: the choice the
// estimate was last sent with; before any, no tax at 0 %.
TaxChoice lastEstimateTaxChoice(const PreferenceStorage& storage);
// Keeps `choice` as the estimate's last (stored in the background).
void rememberEstimateTaxChoice(PreferenceStorage& storage, const TaxChoice& choice);
// The percent as its entry field shows it ("20", "7,5").
QString taxPercentText(double percent);

// A row of a send screen's parameters: a wrapped label and a switch (named `name`)
// at its end.
QHBoxLayout* switchRow(QWidget* parent, QLabel** label, QCheckBox** box, const QString& name);

// The tax on a send screen's parameters card (the estimate's and the act's): the
// switch "includeTax", and while it is on the percent ("taxPercent", right-aligned,
// "0" at first) and the switch "taxIncluded". Hidden rows keep their values.
struct TaxOptions {
    QLabel* includeTaxLabel = nullptr;
    QCheckBox* includeTax = nullptr;
    QWidget* rows = nullptr;
    QLabel* taxLabel = nullptr;
    QLineEdit* tax = nullptr;
    QLabel* taxIncludedLabel = nullptr;
    QCheckBox* taxIncluded = nullptr;

    // Adds the switch and the rows to `params`, the layout of `card`.
    void build(QWidget* card, QVBoxLayout* params);
    void retranslate(const AppLocalizations& texts) const;
    // Shows the rows while the switch is on.
    void update() const;
    // Sets the switches and the percent to `choice`.
    void fill(const TaxChoice& choice) const;
};
