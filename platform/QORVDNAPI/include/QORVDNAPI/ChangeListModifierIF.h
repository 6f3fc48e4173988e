#pragma once

namespace qor
{

// A host object stored with new undo entries. The change list only carries the pointer; it never
// calls or deletes it (its owner, the interpreter, does).
class ChangeListModifierIF
{
public:
    virtual ~ChangeListModifierIF() = default;
};

} // namespace qor
