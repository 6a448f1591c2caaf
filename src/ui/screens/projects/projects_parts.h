/*
 * Gives the files of the projects screen their shared labels, theme-coloured icons, status and
 * date texts, and a way to empty a layout. An icon request goes through lineIcon(), which looks in
 * a cache kept for the whole run and calls drawLineIcon() only on a miss. The text helpers return
 * an empty string when there is nothing to show. Everything is defined inline, so several source
 * files can include the header and still share one flag and one icon cache.
 */
#pragma once

// Small pieces the files of projects_parts share.
#include "bloc/project/project_bloc.h"
#include "bloc/projects/projects_bloc.h"
#include "constants/constants.h"
#include "constants/constants_localized.h"
#include "core/services/analytics_service.h"
#include "core/services/sync_engine.h"
#include "core/services/user_session.h"
#include "domain/repositories/preference_storage/preference_storage.h"
#include "ground/ai_log.h"
#include "ground/dev_log.h"
#include "ground/photo_file.h"
#include "injection/app_container.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/router/navigator.h"
#include "ui/router/router.h"
#include "ui/themes/theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/drawer_widget.h"
#include "ui/widgets/form_kit.h"
#include "ui/widgets/loader_widget.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/my_float_button.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/svg_picture.h"
#include "ui/widgets/tour_overlay.h"
#include <QAction>
#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace ProjectsParts {

// One flag for the whole process, not one per including file. It lives in memory only, so it is
// false again at the next start.
inline bool g_startedThisRun = false;
inline const QString kProjectsTag = QStringLiteral("ProjectsScreen");
inline const QString kProjectPicture = QStringLiteral("assets/images/icons/grey/project.svg");
constexpr int kPhotoSide = 80;

inline QLabel* makeLabel(QWidget* parent, int pixelSize, bool bold = false, bool secondary = false)
{
    return FormKit::textLabel(parent, pixelSize, bold, secondary);
}

// Declared ahead because lineIcon() calls it before its definition.
QIcon drawLineIcon(const QString& kind, const QColor& colour);

// Simple line icons drawn in the given colour, so that they follow the theme; each
// kind and colour is drawn once.
inline QIcon lineIcon(const QString& kind, const QColor& colour)
{
    static QHash<QPair<QString, QString>, QIcon> drawn;
    // The key includes the alpha channel, so #ff000000 and #80000000 get separate icons. Entries
    // are not removed, so the cache grows by one for each new pair of kind and colour.
    const QPair<QString, QString> key(kind, colour.name(QColor::HexArgb));
    auto found = drawn.constFind(key);
    if (found == drawn.cend())
        found = drawn.insert(key, drawLineIcon(kind, colour));
    return *found;
}

// Draws on a 48 by 48 canvas; shown at 24 by 24, as in the sync sheet, the 4-wide pen comes out
// about 2 wide. A kind that matches no branch gives a fully transparent icon, not an error, so a
// new kind needs its own branch here.
inline QIcon drawLineIcon(const QString& kind, const QColor& colour)
{
    QPixmap pixmap(48, 48);
    // A new pixmap has undefined content, so it has to be cleared before drawing.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (kind == QLatin1String("filter")) {
        p.drawLine(8, 12, 40, 12);
        p.drawLine(14, 24, 34, 24);
        p.drawLine(20, 36, 28, 36);
    } else if (kind == QLatin1String("more")) {
        // The brush fills the dots, and the pen adds 2 around the radius of 2.5, making each dot
        // about 9 across.
        p.setBrush(colour);
        for (int y : {10, 24, 38})
            p.drawEllipse(QPointF(24, y), 2.5, 2.5);
    } else if (kind == QLatin1String("search")) {
        p.drawEllipse(QPointF(20, 20), 11, 11);
        p.drawLine(28, 28, 40, 40);
    } else if (kind == QLatin1String("clear")) {
        p.drawEllipse(QPointF(24, 24), 17, 17);
        p.drawLine(17, 17, 31, 31);
        p.drawLine(31, 17, 17, 31);
    } else if (kind == QLatin1String("sync")) {
        // drawArc() counts in sixteenths of a degree, counter-clockwise from three o'clock. The
        // arcs cover 30 to 180 and 210 to 360 degrees, leaving two 30-degree gaps. The first arc
        // starts near (36, 17), where the first short line ends; the second starts near (12, 31),
        // by the other line.
        p.drawArc(QRectF(10, 10, 28, 28), 30 * 16, 150 * 16);
        p.drawArc(QRectF(10, 10, 28, 28), 210 * 16, 150 * 16);
        p.drawLine(36, 10, 36, 18);
        p.drawLine(12, 30, 12, 38);
    } else if (kind == QLatin1String("edit")) {
        p.drawLine(12, 36, 34, 14);
        p.drawLine(10, 38, 16, 38);
    } else if (kind == QLatin1String("copy")) {
        p.drawRoundedRect(QRectF(16, 16, 22, 24), 3, 3);
        p.drawPolyline(QPolygonF({QPointF(10, 30), QPointF(10, 8), QPointF(30, 8)}));
    } else if (kind == QLatin1String("delete")) {
        p.drawLine(10, 12, 38, 12);
        p.drawRect(QRectF(14, 14, 20, 26));
        p.drawLine(20, 8, 28, 8);
    } else if (kind == QLatin1String("chevron")) {
        p.drawPolyline(QPolygonF({QPointF(18, 12), QPointF(30, 24), QPointF(18, 36)}));
    } else if (kind == QLatin1String("sparkle")) {
        p.setBrush(colour);
        p.drawPolygon(QPolygonF({QPointF(20, 6), QPointF(25, 19), QPointF(38, 24), QPointF(25, 29), QPointF(20, 42),
            QPointF(15, 29), QPointF(2, 24), QPointF(15, 19)}));
        p.drawEllipse(QPointF(38, 10), 3, 3);
    }
    return QIcon(pixmap);
}

// The search reports "search: " and the text; the status filter its title.
inline QString statusTitle(const AppLocalizations& loc, int position)
{
    const QStringList titles = getProjectSearchStatusList(loc);
    // A position outside the list, such as -1 or the list's own size, gives an empty title instead
    // of an out-of-range access.
    return position >= 0 && position < titles.size() ? titles.at(position) : QString();
}

inline QString dateText(const ProjectEntity& project)
{
    // A project without a creation date gives an empty text; 5 March 2024 gives "05.03.2024".
    if (!project.dateCreate)
        return {};
    return project.dateCreate->toQDateTime().toString(QStringLiteral("dd.MM.yyyy"));
}

// Drops the widgets of a layout (and its nested layouts).
inline void clearLayout(QLayout* layout)
{
    // Taking index 0 moves the remaining items up, so the loop ends when takeAt() returns null.
    // The outer layout itself stays and can be filled again.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Later: a card may be the sender of the signal that led here.
            w->hide();
            // Detaches the widget at once, so its old parent no longer counts it as a child while
            // it waits for deletion.
            w->setParent(nullptr);
            w->deleteLater();
        } else if (QLayout* inner = item->layout())
            clearLayout(inner);
        // takeAt() passes ownership of the item to the caller. Deleting a widget's item leaves the
        // widget alone; for a nested layout the item is that layout, emptied just above.
        delete item;
    }
}

} // namespace ProjectsParts
