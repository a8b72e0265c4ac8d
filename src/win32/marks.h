// Start-up marks. The benchmark's build of the exe (ZANDREL_MARKS) notes the moment each phase
// of start-up ends and writes the notes to "startup-marks.txt" when it exits; the product
// notes nothing and has no such file.
#pragma once

namespace win32 {

#ifdef ZANDREL_MARKS
inline constexpr bool kMarks = true;
// Notes that a phase ends now, by its name ("windows", "create", "show", "paint").
void mark(const char* phase);
// Writes the notes, one "phase counter" line each, in the order they were taken; and the files
// that the readers opened and the bytes they read, to "reader-counts.txt".
void writeMarks();
#else
inline constexpr bool kMarks = false;
inline void mark(const char*) {}
inline void writeMarks() {}
#endif

}  // namespace win32
