// The one log-line writer: "[pid] - context - subject" lines appended to "demo.log".
// It does NOT decide what is fatal (callers return failure codes) and writes nothing until
// OpenLog has run, which is why the configuration load at launch logs nothing.
#pragma once

bool OpenLog(const char* path = "demo.log");  // truncates; false when the file cannot be made
void CloseLog();                              // only tools and tests; the demo never closes it
bool LogIsOpen();

// A null subject prints as "(null)", as the line formatter shows a missing string.
// Every line is flushed as it is written: error boxes tell the viewer to read the log while
// the program is still running.
void LogError(const char* context, const char* subject);
