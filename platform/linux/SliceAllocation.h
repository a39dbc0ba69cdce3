#pragma once
// GLib before 2.76 keeps its slices (messages, variants) in an allocator of its own, which
// keeps for good what a flood of events took; as plain allocations of the C library they can
// be handed back. GLib reads G_SLICE only as it starts, before `main`.

namespace platform::lnx {

// Starts the program again with G_SLICE=always-malloc where this GLib has its own allocator and
// G_SLICE is unset; returns when nothing needs doing, or starting again failed. First thing in
// `main`, with its arguments.
void allocateSlicesWithMalloc(char* argv[]);

}  // namespace platform::lnx
