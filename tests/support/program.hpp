// The program's own source, compiled into a test. Its main is renamed so that
// GoogleTest's main runs instead; everything else is reached under its name.
#pragma once

#define main decide_main
int main();
#include "main.cpp" // NOLINT(bugprone-suspicious-include)
#undef main
