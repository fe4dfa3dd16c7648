/*
 * Looks up a command's route by id and asks its callbacks afresh on each call, so no enabled or
 * checked state is stored here.
 */
#include "shell/commandrouter.h"

#include <QAction>

#include "shell/commandbar.h"

bool CCommandRouter::Execute(int id) const
{
    auto it = m_routes.constFind(id);
    if (it == m_routes.constEnd() || !it->run || !IsEnabled(id)) return false;
    it->run();
    return true;
}

bool CCommandRouter::IsEnabled(int id) const
{
    auto it = m_routes.constFind(id);
    if (it == m_routes.constEnd()) return false;
    return !it->enabled || it->enabled();
}

bool CCommandRouter::IsChecked(int id) const
{
    auto it = m_routes.constFind(id);
    return it != m_routes.constEnd() && it->checked && it->checked();
}

void CCommandRouter::Update(CCommandBar& bar) const
{
    for (int id : bar.CommandIds()) {
        QAction* action = bar.Action(id);
        action->setEnabled(IsEnabled(id));
        // setChecked() does not emit triggered(), the signal the bar forwards, so refreshing a
        // mark runs no command.
        if (action->isCheckable()) action->setChecked(IsChecked(id));
    }
}
