#pragma once

class QWidget;

// While one lives, the first page made without a parent is made inside the given
// widget, the navigator that is about to show it (a page that page makes for itself
// is not).
//
// The application's style sheet styles every widget again when it changes parent: a
// page built on its own and then moved onto the navigator's stack was styled twice,
// which made opening a screen take about twice as long as building it. The navigator
// holds one of these while a route makes its page.
class PageNursery {
public:
    explicit PageNursery(QWidget* home);
    ~PageNursery();
    PageNursery(const PageNursery&) = delete;
    PageNursery& operator=(const PageNursery&) = delete;

    // Where a page made now without a parent goes, or null outside a nursery or once
    // a page took it.
    static QWidget* takeHome();

private:
    QWidget* m_previous;
};
