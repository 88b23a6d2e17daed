// The log an unattended install or removal writes where --log asks: UTF-8, made anew,
// one line per step with its time, so that an administrator can read what happened.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

// Opens the log at path (empty: no log). A log that cannot be made (its folder missing,
// say) fails nothing: the lines go nowhere.
void openSetupLog(const std::string& path);
// One line of these parts, with the local time before it; written through at once, so
// that what a crash cut short is there up to its last step.
void setupLog(std::initializer_list<std::string_view> parts);
// "error N: the system's text for it", for a failure's line.
std::string errorText(uint32_t error);
