/*
 * Stacks the sign, title and text between two equal stretches, so the group stays in the middle of
 * whatever height it gets. The title and text labels start empty, and the caller fills them
 * through their accessors. Colours and sizes are read from the theme once, at construction.
 */
#include "ui/widgets/problem_view.h"

#include "ui/themes/theme.h"
#include "ui/widgets/page.h"

#include <QLabel>
#include <QVBoxLayout>

ProblemView::ProblemView(QWidget* parent)
    : QWidget(parent)
{
    const Theme theme = currentTheme(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addStretch();
    auto* icon = new QLabel(QStringLiteral("⚠"), this);
    QFont iconFont = icon->font();
    iconFont.setPixelSize(48);
    icon->setFont(iconFont);
    icon->setFixedHeight(56);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("color: %1;").arg(theme.primary.name(QColor::HexArgb)));
    layout->addWidget(icon);
    m_title = new QLabel(this);
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(theme.titleSize);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_title->setWordWrap(true);
    m_title->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_title);
    m_text = new QLabel(this);
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_text);
    // Nested layout that keeps added widgets directly under the text and above the closing
    // stretch, in the order they are added.
    m_column = new QVBoxLayout;
    m_column->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_column);
    layout->addStretch();
}

void ProblemView::addWidget(QWidget* widget, Qt::Alignment alignment)
{
    m_column->addWidget(widget, 0, alignment);
}
