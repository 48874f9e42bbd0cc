/*
 * Keeps the set in force in a function-local static, made at first use, which scopes swap and
 * restore.
 */
#include "core/system/Seams.h"

#include <utility>

namespace sys {

static Seams& current()
{
    static Seams s;
    return s;
}

const Seams& seams()
{
    return current();
}

ScopedSeams::ScopedSeams(Seams installed) : previous_(std::exchange(current(), std::move(installed)))
{
}

ScopedSeams::~ScopedSeams()
{
    current() = std::move(previous_);
}

}  // namespace sys
