/*
 * Holds each thread's state for calculating ahead: whether it is inside a Scope, whether its line
 * under way gave up, and the Keeps it uses. All of it is thread_local, so no thread sees
 * another's.
 */
#include "AheadWork.h"

namespace zalt::ahead {

namespace {
thread_local bool t_active = false;
thread_local bool t_givenUp = false;
thread_local Keeps *t_keeps = nullptr;
} // namespace

bool active()
{
    return t_active;
}

void giveUp()
{
    // Outside a Scope, giveUp() does nothing.
    if (t_active)
        t_givenUp = true;
}

bool givenUp()
{
    return t_givenUp;
}

const bool &givenUpFlag()
{
    return t_givenUp;
}

Scope::Scope()
{
    t_active = true;
    t_givenUp = false;
}

Scope::~Scope()
{
    t_active = false;
    t_givenUp = false;
}

void Scope::startLine()
{
    t_givenUp = false;
}

Keeps *keeps()
{
    return t_keeps;
}

// The previous keeps are saved and restored by the destructor, so scopes can nest.
KeepsScope::KeepsScope(Keeps &keeps) : m_previous(t_keeps)
{
    t_keeps = &keeps;
}

KeepsScope::~KeepsScope()
{
    t_keeps = m_previous;
}

} // namespace zalt::ahead
