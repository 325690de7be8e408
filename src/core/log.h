// The one log-line writer: "[pid] - context - subject" lines appended to "demo.log".
// It does NOT decide what is fatal (callers return failure codes) and writes nothing until
// OpenLog has run, which is why the configuration load at launch reports only once the log is open.
// A line is written once: the same context and subject again are only counted, and the count is
// told once at exit, so a lookup failing every frame cannot flood the log.
#pragma once

#include <string>

// Truncates, once this process holds the file's lock: a second instance in the same folder leaves
// the first's log alone and writes "demo-2.log" (and so on) instead, says so on standard error
// and in that log's first line. When the file cannot be made or written, says so on standard
// error (naming an existing file as an earlier run's) and sends every later line to standard
// error instead.
bool OpenLog(const char* path = "demo.log");
void CloseLog();  // only tools and tests; the demo never closes it
bool LogIsOpen();
const char* LogPath();  // the open log's path, null when lines go to standard error or nowhere
bool LogToStderr();     // OpenLog failed: the lines go to standard error
int LogLinesWritten();  // lines written since the last OpenLog, to the file or standard error
// While muted, lines are neither written nor counted: for a frame nobody sees, whose every line
// the first frame shown writes again.
void MuteLog(bool muted);

// A null subject prints as "(null)", as the line formatter shows a missing string.
// Every line is flushed as it is written: error boxes tell the viewer to read the log while
// the program is still running. A line already written since OpenLog is counted instead.
void LogError(const char* context, const char* subject);
// One line for each line that came more than once, in the order they first came:
// "[pid] - context - subject - failed 30100 times", the count taking in the first. The counts
// start again after it. Written at shutdown, by CloseLog and, for any other way out, at exit.
void LogRepeatSummary();
// How many times the line came since OpenLog (written or counted); 0 when it never did.
long LogTimesSeen(const char* context, const char* subject);
