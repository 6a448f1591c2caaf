/*
 * Runs a drag over two lists: steps reorder the working copy, and the end looks the key up in the
 * order last given. With A, B, C, A passing B and then C reports (0, 2).
 */
#include "ui/widgets/reorder_bookkeeping.h"

void ReorderBookkeeping::reset(QList<Key> children)
{
    m_children = std::move(children);
    m_working = m_children;
    m_lastNewIndex.reset();
}

void ReorderBookkeeping::move(Key dragged, Key target)
{
    const qsizetype from = m_working.indexOf(dragged);
    const qsizetype to = m_working.indexOf(target);
    if (from < 0 || to < 0 || from == to)
        return;
    m_working.move(from, to);
    m_lastNewIndex = int(to);
}

std::optional<std::pair<int, int>> ReorderBookkeeping::end(Key dragged)
{
    const std::optional<int> last = m_lastNewIndex;
    m_lastNewIndex.reset();
    const qsizetype old = m_children.indexOf(dragged);
    if (!last || old < 0)
        return std::nullopt;
    return std::make_pair(int(old), *last);
}
