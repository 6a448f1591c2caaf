/*
 * Builds a small form of digit-only fields whose set depends on whose estimate is edited, and
 * hands the texts back as typed. The owner calls setTexts to fill it, reads the four text getters
 * and decides in its callback whether apply may close the page. A field that is not shown stays a
 * null pointer, and the methods rely on that to tell the two variants apart.
 */
#include "ui/screens/estimate/percent_form.h"

#include "l10n/app_localizations.h"
#include "ui/router/navigator.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/form_kit.h"
#include "ui/widgets/my_float_button.h"
#include "ui/widgets/snack_bar.h"

#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

PercentForm::PercentForm(bool isExec, QWidget* parent)
    : Page(parent)
    , m_isExec(isExec)
    , m_bar(new AppBar(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_bar);
    m_bar->titleLabel()->setAlignment(Qt::AlignCenter);
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(10, 10, 10, 10);
    QVBoxLayout* inner = nullptr;
    QFrame* card = FormKit::card(body, &inner);
    if (m_isExec) {
        m_percentExec = addField(card, inner, &m_percentExecLabel);
    } else {
        m_percent = addField(card, inner, &m_percentLabel);
        m_percentMaterial = addField(card, inner, &m_percentMaterialLabel);
        m_boost = addField(card, inner, &m_boostLabel);
    }
    // The focus chain follows fields(), so it holds only the fields that were created.
    QList<QWidget*> chain;
    for (QLineEdit* field : fields())
        chain << field;
    FormKit::chainFocus(chain);
    column->addWidget(card);
    column->addStretch();
    layout->addWidget(body, 1);
    m_apply = new MyFloatButton(QString(), [this] { apply(); });
    m_apply->setObjectName(QStringLiteral("apply"));
    setFloatingButton(m_apply);
}

QLineEdit* PercentForm::addField(QWidget* card, QVBoxLayout* layout, QLabel** label)
{
    QLineEdit* field = FormKit::field(card, layout, label);
    // Digits only, no upper bound.
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), field));
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    FormKit::selectAllOnFocus(field);
    // textEdited fires for the user's typing but not for setText, so filling the form through
    // setTexts does not emit textsEdited.
    connect(field, &QLineEdit::textEdited, this, &PercentForm::textsEdited);
    return field;
}

// Labels exist only for the fields of the current variant, hence the null checks.
void PercentForm::retranslate()
{
    const auto loc = l10n();
    m_bar->setTitle(loc->discount_size());
    if (m_percentLabel)
        m_percentLabel->setText(loc->discount_work());
    if (m_percentExecLabel)
        m_percentExecLabel->setText(loc->discount_work());
    if (m_percentMaterialLabel)
        m_percentMaterialLabel->setText(loc->discount_material());
    if (m_boostLabel)
        m_boostLabel->setText(loc->boost_coefficient());
    m_apply->setText(loc->button_apply());
}

void PercentForm::setTexts(
    const QString& percent, const QString& percentExec, const QString& percentMaterial, const QString& boost)
{
    if (m_percent)
        m_percent->setText(percent);
    if (m_percentExec)
        m_percentExec->setText(percentExec);
    if (m_percentMaterial)
        m_percentMaterial->setText(percentMaterial);
    if (m_boost)
        m_boost->setText(boost);
    // The executor's form edits one value; the other three pass through unchanged.
    m_hidden[0] = percent;
    // All four values are stored, even those with a field, so a getter without a field can return
    // what was passed in. With isExec set and a client discount of 10, percentText still gives 10.
    m_hidden[1] = percentExec;
    m_hidden[2] = percentMaterial;
    m_hidden[3] = boost;
}

// This getter and the three after it prefer the live field and fall back to the stored text, so
// the caller can read all four without knowing the variant.
QString PercentForm::percentText() const
{
    return m_percent ? m_percent->text() : m_hidden[0];
}
QString PercentForm::percentExecText() const
{
    return m_percentExec ? m_percentExec->text() : m_hidden[1];
}
QString PercentForm::percentMaterialText() const
{
    return m_percentMaterial ? m_percentMaterial->text() : m_hidden[2];
}
QString PercentForm::boostText() const
{
    return m_boost ? m_boost->text() : m_hidden[3];
}

// The pointers are filtered for null, which gives three fields for the client and one for the
// executor.
QList<QLineEdit*> PercentForm::fields() const
{
    QList<QLineEdit*> shown;
    for (QLineEdit* field : {m_percent, m_percentMaterial, m_boost, m_percentExec})
        if (field)
            shown << field;
    return shown;
}

// With no callback set, confirming simply closes the form; a callback that returns false keeps it
// open.
void PercentForm::apply()
{
    if (m_onApply && !m_onApply())
        return;
    // The callback may have changed the page stack, so the form is popped only while it is on top;
    // otherwise another page would be removed.
    if (Navigator* nav = navigator(); nav && nav->currentPage() == this)
        nav->pop();
}

void PercentForm::showError(const QString& text)
{
    SnackBar::show(this, text);
}
