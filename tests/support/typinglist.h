#pragma once

#include "foundation/typelist/typelist.h"
#include "platform/db/table.h"

namespace lx::test {

// Empties the pupil's typing list through an open cursor on it.
inline void clearTypingList(lx::db::TTable &list, int pupil)
{
    list.SetIndexFieldNames(TypeList::IndexFields);
    list.SetRange({pupil}, {pupil});
    while (!list.IsEmpty()) {
        list.First();
        list.Delete();
    }
}

} // namespace lx::test
