/*
 * Three widgets for choosing a city and a specialisation: a type-ahead field, a title list with a
 * free-text field, and a line about the store whose prices apply. The first two hold the current
 * choice and report it through a std::function given to them; none of the three saves anything or
 * looks up a store itself. The city field offers suggestions only after setSearch(), and it and
 * the specialisation block get their texts from retranslate(). The store line is handed ready
 * sentences with each call instead.
 */
#include "ui/screens/account/city_widgets.h"

#include "constants/specializations.h"
#include "domain/internet_storage/city_search_repository.h"
#include "l10n/app_localizations.h"
#include "ui/themes/theme.h"
#include "ui/widgets/loader_widget.h"
#include "ui/widgets/page.h"
#include "ui/widgets/type_ahead_field.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

CityTypeAhead::CityTypeAhead(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    QPointer<CityTypeAhead> self(this);
    m_field = new TypeAheadField(
        [self](QString text) -> QCoro::Task<QList<TypeAheadField::Suggestion>> {
            QList<TypeAheadField::Suggestion> rows;
            // Without a repository, or with a text of spaces only, the list stays empty and no
            // search is sent.
            if (!self || !self->m_search || text.trimmed().isEmpty())
                co_return rows;
            // The local copy keeps the repository alive during the await, even if setSearch()
            // replaces m_search meanwhile.
            std::shared_ptr<CitySearchRepository> search = self->m_search;
            std::vector<CityEntity> found = co_await search->citySearch(text);
            if (!self)
                co_return rows;
            for (const CityEntity& city : found) {
                // A row carries only the guid, so the whole city is kept here for the chosen
                // handler. Entries stay after later searches, and a guid found again overwrites
                // its older entry.
                self->m_suggested.insert(city.guid, city);
                // A city that is its own region (Moscow) would read as two equal rows.
                const bool regionSaysMore
                    = !city.region.isEmpty() && city.region.compare(city.name, Qt::CaseInsensitive) != 0;
                // The comparison ignores case: "Moscow" in region "MOSCOW" gives one line, while a
                // different region goes on a second line.
                const QString label = regionSaysMore ? city.name + QLatin1Char('\n') + city.region : city.name;
                rows.append({label, city.guid});
            }
            co_return rows;
        },
        this);
    layout->addWidget(m_field);
    m_error = new QLabel(this);
    m_error->setStyleSheet(QStringLiteral("color: %1;").arg(currentTheme(this).danger.name()));
    layout->addWidget(m_error);
    connect(m_field, &TypeAheadField::textEdited, this, &CityTypeAhead::showError);
    connect(m_field, &TypeAheadField::chosen, this, [this](const QString&, const QVariant& value) {
        // The value is the guid put into the row above; a guid that was not suggested is ignored.
        auto it = m_suggested.constFind(value.toString());
        if (it != m_suggested.constEnd() && m_onChosen)
            m_onChosen(*it);
    });
    // The keyboard's done key ends the edit.
    connect(m_field->field(), &QLineEdit::returnPressed, m_field->field(), [this] { m_field->field()->clearFocus(); });
    showError();
}

void CityTypeAhead::setSearch(std::shared_ptr<CitySearchRepository> search)
{
    m_search = std::move(search);
}

void CityTypeAhead::setOnChosen(std::function<void(const CityEntity&)> onChosen)
{
    m_onChosen = std::move(onChosen);
}

void CityTypeAhead::retranslate(const AppLocalizations& l)
{
    m_field->setLabel(l.city_field());
    m_field->setNotFoundText(l.not_found());
    m_field->setErrorText(l.places_search_failed());
    // Kept in a member because showError() needs it again at each edit.
    m_errorText = l.city_select();
    showError();
}

void CityTypeAhead::setCityName(const QString& name)
{
    m_field->setText(name);
    // Called directly, so the message is right whether or not setText() emits textEdited.
    showError();
}

QString CityTypeAhead::text() const
{
    return m_field->text();
}

void CityTypeAhead::setBusy(bool busy)
{
    m_field->field()->setReadOnly(busy);
}

void CityTypeAhead::showError()
{
    // The text is not trimmed, so a single space already counts as filled and hides the message.
    const bool empty = m_field->text().isEmpty();
    m_error->setText(empty ? m_errorText : QString());
    m_error->setVisible(empty);
}

SpecializationBlock::SpecializationBlock(QWidget* parent)
    : QWidget(parent)
    , m_title(new QLabel(this))
    , m_list(new QComboBox(this))
    , m_other(new QLineEdit(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    QFont bold = m_title->font();
    bold.setPixelSize(16);
    bold.setBold(true);
    m_title->setFont(bold);
    layout->addWidget(m_title);
    layout->addWidget(m_list);
    layout->addWidget(m_other);
    m_other->hide();
    // activated comes only from the user's own choice, so setCurrentIndex() in load() and
    // retranslate() does not run choose().
    connect(m_list, qOverload<int>(&QComboBox::activated), this, &SpecializationBlock::choose);
    connect(m_other, &QLineEdit::editingFinished, this, [this] {
        if (m_onChanged)
            m_onChanged();
    });
}

void SpecializationBlock::retranslate(const AppLocalizations& l)
{
    m_title->setText(l.choose_specialization());
    m_other->setPlaceholderText(l.specify_specialization());
    // The position is carried over, not the text, since the titles change with the language; this
    // relies on them keeping their order. Before the first fill it is -1, and restoring that
    // undoes the selection of the first row which QComboBox makes when filled.
    const int index = m_list->currentIndex();
    m_list->clear();
    m_list->addItems(Specializations::getSpecializations(l));
    m_list->setCurrentIndex(index);
}

void SpecializationBlock::load(const std::optional<QString>& stored, const AppLocalizations& l)
{
    const QStringList titles = Specializations::getSpecializations(l);
    int index = 0;
    if (stored && !stored->isEmpty()) {
        index = titles.indexOf(*stored);
        // A text that is no title belongs to the last row: with 18 titles the index becomes 17 and
        // the text goes into the free field. With nothing stored the index stays 0.
        if (index < 0) {
            index = titles.size() - 1;
            m_other->setText(*stored);
        }
    }
    m_list->setCurrentIndex(index);
    // value() yields an empty string for an index outside the list, which the block's own value()
    // treats as nothing selected.
    m_selected = titles.value(index);
    m_isOther = index == titles.size() - 1;
    m_other->setVisible(m_isOther);
}

std::optional<QString> SpecializationBlock::value() const
{
    const QString value = m_isOther ? m_other->text() : m_selected;
    if (m_selected.isEmpty() || value.isEmpty())
        return std::nullopt;
    return value;
}

void SpecializationBlock::setOnChanged(std::function<void()> onChanged)
{
    m_onChanged = std::move(onChanged);
}

void SpecializationBlock::choose(int index)
{
    m_selected = m_list->itemText(index);
    // The last row is the one with free text: row 17 of 18. Choosing it only reveals the field,
    // and m_onChanged waits for editingFinished, because there may be no text yet.
    m_isOther = index == m_list->count() - 1;
    m_other->setVisible(m_isOther);
    if (!m_isOther && m_onChanged)
        m_onChanged();
}

CityStoreLine::CityStoreLine(QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto* spinner = new CircularProgress(16, 2.0, this);
    spinner->setColour(currentTheme(this).primary);
    m_spinner = spinner;
    row->addWidget(spinner);
    m_text = new QLabel(this);
    m_text->setWordWrap(true);
    row->addWidget(m_text, 1);
    hide();
}

void CityStoreLine::setColour(const QColor& colour)
{
    m_text->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
}

void CityStoreLine::showLoading(const QString& loadingText)
{
    m_spinner->show();
    setColour(currentTheme(this).secondaryText);
    m_text->setText(loadingText);
    show();
}

void CityStoreLine::showNoStore(const QString& why)
{
    m_spinner->hide();
    setColour(currentTheme(this).warning);
    m_text->setText(QStringLiteral("⚠ ") + why);
    show();
}

void CityStoreLine::showStore(
    const std::optional<BaseStoreResultEntity>& store, const QString& prices, const QString& outsideZoneNote)
{
    m_spinner->hide();
    if (!store) {
        // The old sentence is cleared as well as hidden, so label() does not keep the previous
        // store's text.
        m_text->clear();
        hide();
        return;
    }
    const Theme theme = currentTheme(this);
    if (store->inDeliveryZone) {
        setColour(theme.successText);
        m_text->setText(QStringLiteral("\n") + prices);
    } else {
        setColour(theme.warning);
        // With note "A" and prices "B" the label reads "⚠ A", then "B" on the next line; without a
        // note it reads "⚠ B".
        const QString note = outsideZoneNote.isEmpty() ? QString() : outsideZoneNote + QLatin1Char('\n');
        m_text->setText(QStringLiteral("⚠ ") + note + prices);
    }
    show();
}
