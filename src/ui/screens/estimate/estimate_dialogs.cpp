// The estimate screen's modifiers form and send options.
#include "ui/screens/estimate/estimate_parts.h"
#include "ui/screens/estimate/project_estimate_screen.h"

#include "bloc/estimate/estimate_bloc.h"
#include "bloc/estimate/estimate_document_lists.h"
#include "bloc/project/project_bloc.h"
#include "constants/constants.h"
#include "constants/constants_localized.h"
#include "core/helpers/unit_abbreviation.h"
#include "core/services/analytics_service.h"
#include "core/services/project_totals.h"
#include "ground/rounding.h"
#include "injection/app_container.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/router/navigator.h"
#include "ui/router/router.h"
#include "ui/screens/estimate/estimate_pick_page.h"
#include "ui/screens/estimate/estimate_send.h"
#include "ui/screens/estimate/percent_form.h"
#include "ui/screens/estimate/work_dialog.h"
#include "ui/themes/theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/form_kit.h"
#include "ui/widgets/loader_widget.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/my_float_button.h"
#include "ui/widgets/svg_picture.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using namespace EstimateParts;

// Typing updates the screen's four text members at once, while the project's own numbers change
// only when the apply callback runs.
void ProjectEstimateScreen::percentForm()
{
    Navigator* nav = navigator();
    if (!nav)
        return;
    auto* form = new PercentForm(m_isExec);
    form->setTexts(m_percentText, m_percentExecText, m_percentMaterialText, m_boostText);
    // The form is the sender, so this lambda cannot run after the form is gone, and the screen as
    // context ends the connection if the screen goes first.
    connect(form, &PercentForm::textsEdited, this, [this, form] {
        m_percentText = form->percentText();
        m_percentExecText = form->percentExecText();
        m_percentMaterialText = form->percentMaterialText();
        m_boostText = form->boostText();
    });
    form->setApply([this, form]() -> bool {
        // With no project there is nothing to write, so this returns true without showing an
        // error.
        if (!m_project)
            return true;
        int values[4] = {0, 0, 0, 0};
        const QString texts[4] = {m_percentText, m_percentExecText, m_percentMaterialText, m_boostText};
        try {
            // The leading zero turns an empty field into "0" instead of an empty string that would
            // have to be parsed; "15" becomes "015", which is the same decimal number.
            for (int i = 0; i < 4; ++i)
                values[i] = NumberHelper::stringToInt(QStringLiteral("0") + texts[i]);
        } catch (const NumberFormatError&) {
            form->showError(l10n()->calc_error());
            return false;
        }
        // The numbers reach the project only after all four texts have parsed, so a bad third
        // field leaves the first two values unchanged in the project too.
        m_project->percent = values[0];
        m_project->percentExec = values[1];
        m_project->percentMaterial = values[2];
        m_project->boostCoefficient = values[3];
        if (m_bloc)
            m_bloc->add(EstimateProjectSave {*m_project});
        // Redraws from the changed project straight away, without waiting for the save to be
        // answered.
        render();
        return true;
    });
    m_form = form;
    nav->push(form);
}

// Both options may be absent and are handed on as they are. The grouping is read once, when the
// page is made.
void ProjectEstimateScreen::openSend(const std::optional<QString>& format, std::optional<bool> withMaterials)
{
    Navigator* nav = navigator();
    if (!nav || !m_project)
        return;
    nav->push(nav->makePage<EstimateSend>(m_project, m_isExec, byStage(), format, withMaterials));
}
