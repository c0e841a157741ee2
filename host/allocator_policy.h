#pragma once

// How much freed memory the C allocator may keep. Players, decoders and the Qt pool start and end
// threads all day long: left to its defaults, glibc gives threads arenas of their own (up to
// eight per core) and, once a large block such as a decoded frame is freed, raises the size below
// which blocks come from those arenas, where freed frames then stay. Call first thing in main,
// before any thread starts.
void boundAllocatorRetention();
