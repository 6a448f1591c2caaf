/*
 * Builds the tax controls and carries a TaxChoice between them and the preferences. build() must
 * run first, since the other methods of TaxOptions use the pointers it sets. A stored choice is
 * read with lastEstimateTaxChoice() and shown with fill(), which also brings the rows' visibility
 * in line.
 */
#include "ui/widgets/tax_options.h"

#include "core/helpers/number_helper.h"
#include "domain/repositories/preference_storage/preference_storage.h"
#include "l10n/app_localizations.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

// Both out pointers must be valid. The label and box belong to `parent`, but the returned layout
// has no owner until the caller adds it to another.
QHBoxLayout* switchRow(QWidget* parent, QLabel** label, QCheckBox** box, const QString& name)
{
    auto* row = new QHBoxLayout;
    *label = new QLabel(parent);
    (*label)->setWordWrap(true);
    *box = new QCheckBox(parent);
    (*box)->setObjectName(name);
    row->addWidget(*label, 1);
    row->addWidget(*box);
    return row;
}

// The labels stay empty until retranslate(). No signal is connected here, so a toggled switch
// shows or hides the rows only once update() is called.
void TaxOptions::build(QWidget* card, QVBoxLayout* params)
{
    params->addLayout(switchRow(card, &includeTaxLabel, &includeTax, QStringLiteral("includeTax")));
    // One container holds the percent and the second switch, so a single setVisible() hides both
    // and leaves their values alone.
    rows = new QWidget(card);
    auto* taxColumn = new QVBoxLayout(rows);
    taxColumn->setContentsMargins(0, 0, 0, 0);
    auto* taxRow = new QHBoxLayout;
    taxLabel = new QLabel(rows);
    tax = new QLineEdit(rows);
    tax->setObjectName(QStringLiteral("taxPercent"));
    tax->setFixedWidth(120);
    tax->setAlignment(Qt::AlignRight);
    tax->setPlaceholderText(QStringLiteral("0"));
    // This guides on-screen keyboards; it does not restrict the text the field can hold.
    tax->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    tax->setText(QStringLiteral("0"));
    taxRow->addWidget(taxLabel, 1);
    taxRow->addWidget(tax);
    taxColumn->addLayout(taxRow);
    taxColumn->addLayout(switchRow(rows, &taxIncludedLabel, &taxIncluded, QStringLiteral("taxIncluded")));
    params->addWidget(rows);
}

void TaxOptions::retranslate(const AppLocalizations& texts) const
{
    includeTaxLabel->setText(texts.tax_consider());
    taxLabel->setText(texts.tax_percent());
    taxIncludedLabel->setText(texts.tax_included_in_price());
}

void TaxOptions::update() const
{
    rows->setVisible(includeTax->isChecked());
}

void TaxOptions::fill(const TaxChoice& choice) const
{
    includeTax->setChecked(choice.includeTax);
    tax->setText(taxPercentText(choice.taxPercent));
    taxIncluded->setChecked(choice.taxIncludedInPrice);
    update();
}

TaxChoice lastEstimateTaxChoice(const PreferenceStorage& storage)
{
    // Each value falls back by itself, so a stored percent is kept even when no switch was stored.
    TaxChoice choice;
    choice.includeTax = storage.value(PreferenceKeys::lastIncludeTax).value_or(false);
    choice.taxPercent = storage.value(PreferenceKeys::lastTaxPercent).value_or(0.0);
    choice.taxIncludedInPrice = storage.value(PreferenceKeys::lastTaxIncludedInPrice).value_or(false);
    return choice;
}

void rememberEstimateTaxChoice(PreferenceStorage& storage, const TaxChoice& choice)
{
    // Not awaited: the stores write in place before their tasks suspend.
    storage.set(PreferenceKeys::lastIncludeTax, choice.includeTax);
    storage.set(PreferenceKeys::lastTaxPercent, choice.taxPercent);
    storage.set(PreferenceKeys::lastTaxIncludedInPrice, choice.taxIncludedInPrice);
}

// Zero skips the helper and gives the same "0" that build() puts in the field.
QString taxPercentText(double percent)
{
    return percent == 0.0 ? QStringLiteral("0") : NumberHelper::amountFieldText(percent);
}
