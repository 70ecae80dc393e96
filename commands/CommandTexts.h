#pragma once

// The scan commands' own texts, letter for letter as the user has always seen them.

namespace orbitest {

// The scan button's caption is its state: idle shows IdleCaption, a running command RunningCaption.
inline constexpr char IdleCaption[] = "Scaning ...";
inline constexpr char RunningCaption[] = "STOP!";

// Written by every command at its end (the directory-structure scan leaves it to its walk).
inline constexpr char DoneActivity[] = "Done.";
// In place of DoneActivity at the end of a command a stop ended early.
inline constexpr char StoppedActivity[] = "Stopped: not every entry checked.";
// What the front ends show from a confirmed stop until the command has returned.
inline constexpr char StoppingActivity[] = "Stopping ...";

inline constexpr char SizeScanActivity[] = "Doing Size scan ...";
inline constexpr char FullScanActivity[] = "Doing FULL scan ...";
inline constexpr char FullCompareActivity[] = "Doing COMPARE FULL scan ...";
inline constexpr char SizeCompareActivity[] = "Doing SIZE COMPARE scan ...";
inline constexpr char LoadingCompareActivity[] = "Loading files for compare ...";
inline constexpr char ComparingActivity[] = "Comparing files ...";

// Separates the scan's failures in failed from the reference entries nothing matched.
inline constexpr char CompareMarker[] = ".-=== No matching directory or files ===-.";

// Counter captions before the first command has ended.
inline constexpr char InitialDirectoryCounter[] = "Directory: 0/0";
inline constexpr char InitialFilesCounter[] = "Files: 0/0";

} // namespace orbitest
