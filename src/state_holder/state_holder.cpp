/*
 * Deletion needs both a dispose request and a handler count of zero, so whichever of dispose() and
 * handlerFinished() completes the pair schedules it through deleteLater().
 */
#include "state_holder/state_holder.h"

StateHolder::StateHolder(QObject* parent)
    : QObject(parent)
{
}

StateHolder::~StateHolder() = default;

void StateHolder::close()
{
    if (m_closed)
        return;
    // Set first, so a close() re-entered from onClose() or closed() returns at once.
    m_closed = true;
    onClose();
    Q_EMIT closed();
}

void StateHolder::dispose()
{
    close();
    setParent(nullptr);
    m_disposeRequested = true;
    if (m_running == 0)
        deleteLater();
}

void StateHolder::handlerFinished()
{
    if (m_running > 0)
        --m_running;
    if (m_running == 0 && m_disposeRequested)
        deleteLater();
}
