#include "AheadWork.h"

namespace zalt::ahead {

namespace {
thread_local bool t_active = false;
thread_local bool t_givenUp = false;
} // namespace

bool active()
{
    return t_active;
}

void giveUp()
{
    if (t_active)
        t_givenUp = true;
}

bool givenUp()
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

} // namespace zalt::ahead
