/*
 * Shows one selectable format as a card and reports a tap through the `chosen` callback. A tap
 * does not tick the card itself: the owner decides and calls setChecked(). The check mark's own
 * hidden flag is the only record of the state.
 */
#include "ui/widgets/format_card.h"

#include "ui/widgets/click_action.h"
#include "ui/widgets/form_kit.h"
#include "ui/widgets/svg_picture.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

const QString kCheck = QStringLiteral("assets/images/icons/colored/check.svg");

QLabel* picture(QWidget* parent, const QString& asset, int side)
{
    auto* label = new QLabel(parent);
    label->setFixedSize(side, side);
    label->setPixmap(SvgPicture::pixmap(asset, QSize(side, side), parent->devicePixelRatioF()));
    return label;
}

} // namespace

FormatCard::FormatCard(const QString& asset, std::function<void()> chosen, QWidget* parent)
    : QFrame(parent)
    , m_chosen(std::move(chosen))
{
    setCursor(Qt::PointingHandCursor);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* inner = nullptr;
    QFrame* card = FormKit::card(this, &inner);
    outer->addWidget(card);
    auto* row = new QHBoxLayout;
    row->addWidget(picture(card, asset, 40));
    m_title = new QLabel(card);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    row->addWidget(m_title, 1);
    // The mark is not hidden here, so a new card counts as checked until setChecked(false).
    m_check = picture(card, kCheck, 24);
    m_check->setObjectName(QStringLiteral("check"));
    row->addWidget(m_check);
    inner->addLayout(row);
    // The inner card fills the whole frame, so taps land on it and are listened for there.
    onClick(card, [this] { click(); });
}

void FormatCard::setTitle(const QString& title)
{
    m_title->setText(title);
}

void FormatCard::setChecked(bool checked)
{
    m_check->setVisible(checked);
}

bool FormatCard::isChecked() const
{
    // isVisible() would be false for a chosen card whenever its page is not on screen; isHidden()
    // looks at the mark's own flag.
    return !m_check->isHidden();
}

void FormatCard::click()
{
    if (m_chosen)
        m_chosen();
}
