#pragma once
// The text that shows what Play would run: changed environment, command line, log redirection.

#include <string>

#include "launch/compose.h"

// Lines joined by CR LF: the environment changes against `base` (only when there are any),
// the command line, then "stderr > " and "stdout > " lines for the logs the plan has.
std::wstring LaunchPreviewText(const LaunchPlan& plan, const EnvironmentMap& base);

// The preview for the current values: ComposeLaunch against CurrentEnvironment. The window's
// preview box and `corvane.exe --print-launch` both show this.
std::wstring LaunchPreviewText(const Manifest& manifest, const std::wstring& passthrough);
