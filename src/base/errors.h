#pragma once
// The system's own text for an error code (implemented in errors_win.cpp).

#include <string>

// FormatMessageW's text for a GetLastError() code without its closing line break; "error N"
// when the system has no text for it.
std::wstring SystemErrorText(unsigned long code);
