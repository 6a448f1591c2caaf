/*
 * Gives the act screens a common status badge and status dialog, and turns a bloc state into the
 * outcome that an export page waits for. A status is a position in one translated list of names,
 * which the badge and the dialog share. The dialog itself knows no bloc: it hands the chosen
 * position to a callback, and openFor supplies the callback that sends the update event.
 */
#include "ui/screens/reports/report_parts.h"

#include "bloc/report/report_bloc.h"
#include "constants/constants.h"
#include "l10n/app_localizations.h"
#include "ui/themes/theme.h"
#include "ui/widgets/click_action.h"
#include "ui/widgets/form_kit.h"
#include "ui/widgets/page.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The six status names, in status order.
QStringList statusNames(const AppLocalizations& texts)
{
    // The names sit in one string, so a translation must keep their order and number: "A|B|C"
    // gives A for status 0 and C for status 2.
    return texts.act_status_names().split(QLatin1Char('|'));
}

// A filled circle of the status colour.
class StatusDot : public QWidget {
public:
    StatusDot(const QColor& colour, QWidget* parent)
        : QWidget(parent)
        , m_colour(colour)
    {
        // Equal sides make the ellipse drawn in rect() a circle.
        setFixedSize(20, 20);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Without this the painter's pen would add an outline around the dot.
        p.setPen(Qt::NoPen);
        p.setBrush(m_colour);
        p.drawEllipse(rect());
    }

private:
    QColor m_colour;
};

} // namespace

namespace ReportParts {

QString statusName(qint64 status, const AppLocalizations& texts)
{
    const QStringList names = statusNames(texts);
    // With six names, 5 gives the last one, while 6 and -1 fall back to the first. split() returns
    // at least one element here, so first() has something to return.
    return status >= 0 && status < names.size() ? names.at(static_cast<int>(status)) : names.first();
}

QLabel* statusBadge(QWidget* parent, qint64 status, int pixelSize)
{
    QLabel* badge = FormKit::textLabel(parent, pixelSize, true);
    badge->setWordWrap(false);
    badge->setObjectName(QStringLiteral("statusBadge"));
    badge->setText(statusName(status, *currentAppLocalizations(parent)));
    const QColor colour = getReportStatusColor(static_cast<int>(status));
    // The status colours are fixed, the same in both themes.
    badge->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 6px; padding: 3px 8px; }")
                             .arg(currentTheme(parent).onPrimary.name(), colour.name()));
    // Maximum keeps a layout from stretching the coloured background wider than the text needs.
    badge->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return badge;
}

bool discounted(const std::optional<ProjectEntity>& project, bool isExec)
{
    // A missing percent counts as 0. A client act with percent 10 gives true; percent 0, a project
    // not yet loaded or an executor act gives false.
    return !isExec && project && project->percent.value_or(0) > 0;
}

DocumentExportOutcome exportOutcome(const ReportState& state, const QString& format)
{
    using Kind = DocumentExportOutcome::Kind;
    // Results count just for the format asked about: with "pdf" wanted, a sent state of type
    // "excel" falls through to the empty outcome at the end. A general error carries no format, so
    // it is reported whichever format is asked for.
    if (const auto* sent = std::get_if<ReportSentState>(&state)) {
        if (sent->type == format)
            return {Kind::Saved, sent->file};
    } else if (const auto* failed = std::get_if<ReportExportFailedState>(&state)) {
        if (failed->type == format)
            return failed->cancelled ? DocumentExportOutcome {Kind::Cancelled, {}}
                                     : DocumentExportOutcome {Kind::Failed, failed->message};
    } else if (const auto* error = std::get_if<ReportErrorState>(&state)) {
        return {Kind::Error, error->message};
    }
    return {};
}

} // namespace ReportParts

ReportStatusDialog::ReportStatusDialog(qint64 current, std::function<void(int)> chosen, QWidget* parent)
    : QDialog(parent)
    , m_chosen(std::move(chosen))
{
    setObjectName(QStringLiteral("reportStatusDialog"));
    const auto texts = currentAppLocalizations(parent);
    setWindowTitle(texts->act_status_choose());
    const Theme theme = currentTheme(parent ? parent : this);
    auto* column = new QVBoxLayout(this);
    QLabel* title = FormKit::textLabel(this, 18, true);
    title->setText(texts->act_status_choose());
    column->addWidget(title);
    const QStringList names = statusNames(*texts);
    for (int status = 0; status < names.size(); ++status) {
        auto* line = new QFrame(this);
        line->setObjectName(QStringLiteral("status%1").arg(status));
        line->setCursor(Qt::PointingHandCursor);
        // The selector names this one frame because QLabel is itself a QFrame, and a bare QFrame
        // rule would also paint the name label. HexArgb keeps the colour's alpha. A current status
        // outside the list highlights no line.
        if (status == current)
            line->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: 6px; }")
                                    .arg(line->objectName(), theme.selectedEntry.name(QColor::HexArgb)));
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(8, 8, 8, 8);
        row->addWidget(new StatusDot(getReportStatusColor(status), line));
        QLabel* name = FormKit::textLabel(line, 15);
        name->setText(names.at(status));
        row->addWidget(name, 1);
        onClick(line, [this, status] { choose(status); });
        column->addWidget(line);
        // Lines are appended in status order, which line(status) relies on.
        m_lines << line;
    }
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* cancel = buttons->addButton(texts->cancel(), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancel"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
}

void ReportStatusDialog::openFor(QWidget* parent, std::shared_ptr<ReportBloc> bloc, const ReportEntity& act)
{
    const qint64 id = act.id.value_or(0);
    // The callback holds its own shared pointer, so the bloc outlives the open dialog. open()
    // returns at once, which is why the dialog lives on the heap and deletes itself on closing.
    auto* dialog = new ReportStatusDialog(
        act.status,
        [bloc, id](int status) {
            bloc->add(ReportUpdateStatusEvent {id, status});
        },
        parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void ReportStatusDialog::choose(int status)
{
    // The callback is copied first because accept() closes a dialog that openFor marks for
    // deletion; from there on the code touches locals alone.
    std::function<void(int)> chosen = m_chosen;
    accept();
    if (chosen)
        chosen(status);
}
