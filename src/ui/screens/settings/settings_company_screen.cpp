/*
 * Edits the company record: a round logo and two cards of text fields addressed by index. The
 * first show finds the documents folder and the image picker and starts load(), which fills the
 * fields; the logo is tracked as a file name in m_logoName and drawn by showLogo(). Picking or
 * removing a logo changes that name and nothing in the record until save() collects everything,
 * starts saveCompanyThenSync() and leaves the page. m_changes compares the form with its last
 * filled state, so that leaving can offer to save.
 */
#include "ui/screens/settings/settings_company_screen.h"

#include "core/services/company_logo.h"
#include "core/services/image_picker.h"
#include "core/services/sync_engine.h"
#include "domain/repositories/main_data_provider.h"
#include "ground/dev_log.h"
#include "ground/photo_file.h"
#include "injection/app_container.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/router/navigator.h"
#include "ui/screens/settings/company_save.h"
#include "ui/themes/theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/form_kit.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/my_float_button.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/svg_picture.h"

#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kSettingsCompanyScreenTag = QStringLiteral("SettingsCompanyScreen");
constexpr int kLogoRadius = 60;

// The round logo: the stored picture, or a drawn placeholder.
class LogoPicture : public QWidget {
public:
    explicit LogoPicture(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(2 * kLogoRadius, 2 * kLogoRadius);
        setCursor(Qt::PointingHandCursor);
    }
    void setPicture(const QPixmap& picture)
    {
        m_picture = picture;
        update();
    }
    bool hasPicture() const { return !m_picture.isNull(); }
    std::function<void()> onTap;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath circle;
        circle.addEllipse(QRectF(rect()));
        p.setClipPath(circle);
        const Theme theme = currentTheme(this);
        if (m_picture.isNull()) {
            p.fillRect(rect(), theme.inputFill);
            // An inset of 30 on each side leaves a 60 by 60 icon in the 120 by 120 widget.
            SvgPicture::paint(
                p, QStringLiteral("assets/images/icons/grey/profile.svg"), QRectF(rect()).adjusted(30, 30, -30, -30));
            return;
        }
        // Expanding fills the circle and lets the longer side overflow evenly: a 400 by 200
        // picture becomes 240 by 120 and is drawn at x = (120 - 240) / 2 = -60.
        const QPixmap scaled = m_picture.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        p.drawPixmap((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && onTap)
            onTap();
    }

private:
    QPixmap m_picture;
};

} // namespace

SettingsCompanyScreen::SettingsCompanyScreen(std::shared_ptr<ImagePicker> picker, QString folder, QWidget* parent)
    : Page(parent)
    , m_picker(std::move(picker))
    , m_dir(std::move(folder))
    , m_bar(new AppBar(this))
    , m_save(new MyFloatButton)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    const ScrollColumn scroll = makeScrollColumn(this, QMargins(12, 16, 12, 0), 8);
    QWidget* content = scroll.content;
    auto* list = scroll.column;

    auto* logo = new LogoPicture(content);
    logo->onTap = [this] { onLogoSelect(); };
    m_logo = logo;
    // A child of the logo, so it moves with it and takes its own clicks instead of passing them to
    // onTap.
    m_removeLogo = new QToolButton(logo);
    m_removeLogo->setObjectName(QStringLiteral("removeLogo"));
    m_removeLogo->setText(QStringLiteral("✕"));
    m_removeLogo->setFixedSize(28, 28);
    // 90 plus the 28 of the button ends at 118, 2 short of the logo's edge.
    m_removeLogo->move(2 * kLogoRadius - 30, 2 * kLogoRadius - 30);
    const Theme theme = currentTheme(this);
    m_removeLogo->setStyleSheet(QStringLiteral(
        "QToolButton { background: %1; color: %2; border-radius: 14px; border: none; font-weight: bold; }")
                                    .arg(theme.onPrimary.name(), theme.danger.name()));
    connect(m_removeLogo, &QToolButton::clicked, this, [this] { removeLogo(); });
    list->addWidget(logo, 0, Qt::AlignHCenter);

    QVBoxLayout* first = nullptr;
    list->addWidget(FormKit::card(content, &first));
    m_socialHeading = FormKit::heading(content);
    list->addWidget(m_socialHeading);
    QVBoxLayout* second = nullptr;
    list->addWidget(FormKit::card(content, &second));
    list->addSpacing(70); // the floating button never covers the last field
    list->addStretch();
    layout->addWidget(scroll.area);

    QList<QWidget*> chain;
    for (int i = 0; i < kFieldCount; ++i) {
        // Indexes 0 to 7 go to the first card, from the name to the about text, and those from 8
        // on to the second, under the social heading.
        QVBoxLayout* target = i < 8 ? first : second;
        if (i == kAboutField) {
            m_labels[i] = new QLabel(content);
            m_labels[i]->setProperty("textRole", QStringLiteral("secondary"));
            auto* about = new QPlainTextEdit(content);
            about->setMinimumHeight(90);
            // Tab moves on to the next field rather than typing a tab, as in the single-line
            // fields.
            about->setTabChangesFocus(true);
            target->addWidget(m_labels[i]);
            target->addWidget(about);
            m_fields[i] = about;
        } else {
            m_fields[i] = FormKit::field(content, target, &m_labels[i]);
        }
        chain << m_fields[i];
    }
    // The cast holds for each index but kAboutField, which alone is built as a QPlainTextEdit.
    auto* years = static_cast<QLineEdit*>(m_fields[kYearsField]);
    FormKit::wholeNumbers(years, 3);
    // Typing replaces a kept value; setText does not emit textEdited, so load() can blank the
    // field without losing it.
    connect(years, &QLineEdit::textEdited, this, [this] { m_keptYears.reset(); });
    FormKit::chainFocus(chain);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setAction([this] { save(); });
    setFloatingButton(m_save);
    showLogo();
    // The logo name is not the text of a widget, so it is watched through the callback.
    m_changes.watch(QList<QWidget*>(m_fields.begin(), m_fields.end()), [this] { return QStringList {m_logoName}; });
    // The empty form counts as unchanged until load() marks the filled one.
    m_changes.markFilled();
    askToSaveOnLeave(&m_changes, [this] { save(); });
}

QString SettingsCompanyScreen::fieldText(int index) const
{
    if (auto* edit = qobject_cast<QLineEdit*>(m_fields[index]))
        return edit->text();
    return static_cast<QPlainTextEdit*>(m_fields[index])->toPlainText();
}

void SettingsCompanyScreen::setFieldText(int index, const QString& text)
{
    if (auto* edit = qobject_cast<QLineEdit*>(m_fields[index]))
        edit->setText(text);
    else
        static_cast<QPlainTextEdit*>(m_fields[index])->setPlainText(text);
}

void SettingsCompanyScreen::retranslate()
{
    const auto l = l10n();
    m_bar->setTitle(l->company_about());
    m_socialHeading->setText(l->social_links());
    // This order is the field order: load() and the numbers in save() follow it, so a field added
    // or moved has to change in all three.
    const QString labels[kFieldCount]
        = {l->company_name(), l->address(), l->company_age(), l->company_form(), l->email(), l->phone(),
            l->company_responsible_person(), l->company_about(), l->vk(), l->instagram(), l->watsapp(), l->telegram()};
    for (int i = 0; i < kFieldCount; ++i)
        m_labels[i]->setText(labels[i]);
    // A sample full name in the language in use.
    static_cast<QLineEdit*>(m_fields[6])
        ->setPlaceholderText(l->localeName() == QLatin1String("ru") ? QStringLiteral("Иванов Иван Иванович")
                                                                    : QStringLiteral("John Smith"));
    m_save->setText(l->save());
}

void SettingsCompanyScreen::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    // One fill per page: a second load() would overwrite text typed since.
    if (m_started)
        return;
    m_started = true;
    // A folder or picker given to the constructor is kept; the defaults are looked up only where
    // none was given.
    if (m_dir.isEmpty()) {
        // The logo lives with the other pictures, in the program's own folder.
        try {
            m_dir = PhotoFile::documentsFolder();
        } catch (const std::exception& e) {
            devLog(kSettingsCompanyScreenTag, QString::fromUtf8(e.what()));
        }
    }
    if (AppScope* scope = AppScope::of(this)) {
        if (!m_picker) {
            try {
                m_picker = scope->container().get<ImagePicker>();
            } catch (const std::exception& e) {
                devLog(kSettingsCompanyScreenTag, QStringLiteral("no image picker: ") + QString::fromUtf8(e.what()));
            }
        }
        // load() uses the scope without a null check, so it is called only once one was found.
        load();
    }
}

QCoro::Task<> SettingsCompanyScreen::load()
{
    QPointer<SettingsCompanyScreen> self(this);
    MainDataProvider* provider = AppScope::of(this)->mainDataProvider();
    try {
        const SettingsEntity record = co_await provider->getSettings();
        // The page may have been closed during the read; nothing of it may be touched then.
        if (!self)
            co_return;
        m_logoName = record.getLogoShortName();
        const std::optional<QString> values[kFieldCount] = {record.title, record.address, record.years, record.format,
            record.email, record.phone, record.responsiblePerson, record.about, record.vkontakte, record.instagram,
            record.whatsapp, record.telegram};
        for (int i = 0; i < kFieldCount; ++i)
            setFieldText(i, values[i].value_or(QString()));
        const QString years = values[kYearsField].value_or(QString());
        m_keptYears.reset();
        // A stored value the number field does not take is kept aside and the field left blank. If
        // "about ten" is refused, saving without touching the field writes "about ten" again;
        // typing 12 clears it and writes "12".
        if (!FormKit::takes(static_cast<QLineEdit*>(m_fields[kYearsField]), years)) {
            m_keptYears = years;
            setFieldText(kYearsField, QString());
        }
        showLogo();
        // The loaded values become the baseline, so filling the form does not count as a change.
        m_changes.markFilled();
    } catch (const std::exception& e) {
        // Touches no member, since the page may be gone when the read fails.
        devLog(kSettingsCompanyScreenTag, QStringLiteral("company not read: ") + QString::fromUtf8(e.what()));
    }
}

void SettingsCompanyScreen::showLogo()
{
    auto* logo = static_cast<LogoPicture*>(m_logo);
    // Only a plain file name inside the documents folder is shown.
    SettingsEntity record;
    record.logo = m_logoName;
    const QString path = m_dir.isEmpty() ? QString() : record.getLogoPath(m_dir);
    logo->setPicture(path.isEmpty() ? QPixmap() : QPixmap(path));
    // Follows the name, not the picture: a logo whose file cannot be loaded shows the placeholder
    // and can still be removed.
    m_removeLogo->setVisible(!m_logoName.isEmpty());
}

// Returns true only when a new logo was stored and shown; a cancelled pick ends quietly, while an
// unreadable or unusable file is logged and told to the user.
QCoro::Task<bool> SettingsCompanyScreen::onLogoSelect()
{
    // A tap while a pick is open, or with no picker found, is ignored.
    if (m_picking || !m_picker)
        co_return false;
    m_picking = true;
    QPointer<SettingsCompanyScreen> self(this);
    // The local copy keeps the picker alive through the wait if the page and its own reference go.
    std::shared_ptr<ImagePicker> picker = m_picker;
    const std::optional<QString> chosen = co_await picker->pickImage();
    if (!self)
        co_return false;
    m_picking = false;
    if (!chosen)
        co_return false;
    QFile file(*chosen);
    const auto loc = l10n();
    if (!file.open(QIODevice::ReadOnly)) {
        devLog(kSettingsCompanyScreenTag, QStringLiteral("Ошибка при обработке изображения: ") + file.errorString());
        MessageBox::information(this, loc->warning(), loc->project_photo_not_stored(), loc->ok());
        co_return false;
    }
    const CompanyLogo::Result result = CompanyLogo::store(file.readAll(), m_dir, QDateTime::currentMSecsSinceEpoch());
    if (!result.ok()) {
        devLog(kSettingsCompanyScreenTag,
            result.undecodable ? QStringLiteral("Ошибка: не удалось декодировать изображение")
                               : QStringLiteral("Ошибка при обработке изображения: ") + result.error);
        MessageBox::information(this, loc->warning(),
            result.undecodable ? loc->project_photo_not_image() : loc->project_photo_not_stored(), loc->ok());
        co_return false;
    }
    m_logoName = result.fileName;
    showLogo();
    devLog(kSettingsCompanyScreenTag, QStringLiteral("Logo selected and resized: ") + m_logoName);
    co_return true;
}

void SettingsCompanyScreen::removeLogo()
{
    // The file stays: an earlier saved record or document may still name it.
    m_logoName.clear();
    devLog(kSettingsCompanyScreenTag, QStringLiteral("Logo set to empty"));
    showLogo();
}

void SettingsCompanyScreen::save()
{
    if (m_saved)
        return;
    AppScope* scope = AppScope::of(this);
    if (!scope)
        return;
    // Set only once a scope is found, so a call without one can be repeated; after that a second
    // save, for instance by a double tap, does nothing.
    m_saved = true;
    CompanyValues values;
    values.logo = m_logoName;
    values.title = fieldText(0);
    values.address = fieldText(1);
    values.years = m_keptYears.value_or(fieldText(kYearsField));
    values.format = fieldText(3);
    values.email = fieldText(4);
    values.phone = fieldText(5);
    values.responsiblePerson = fieldText(6);
    values.about = fieldText(7);
    values.vkontakte = fieldText(8);
    values.instagram = fieldText(9);
    values.whatsapp = fieldText(10);
    values.telegram = fieldText(11);
    // Gets the top-level window and not this page, which the pop below takes away while the store
    // may still be running.
    saveCompanyThenSync(scope->mainDataProvider(), scope->holder<SyncEngine>(), std::move(values), window());
    if (Navigator* navigator = this->navigator())
        navigator->pop();
}
