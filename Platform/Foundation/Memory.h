#pragma once
// The heap's freed memory given back to the system. The C library keeps what was freed in its arenas (one per
// thread that allocated) for later allocations, in the middle of a heap as well as at its top; after a large
// structure is let go (a project closed or read, a large text replaced) that would stay resident for good.

namespace foundation {

// Returns the free pages of every arena to the system. It takes each arena's lock in turn and walks its free
// chunks: call it after letting go of something large, not in a loop.
void releaseFreedMemory();

}  // namespace foundation
