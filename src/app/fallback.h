// Opening the home page outside the app: Chrome or Edge in app mode, else the default
// browser. Used when no web view can be shown.
#pragma once
#include <string>
#include <vector>


// The six candidate paths in the order they are tried; a candidate whose folder
// variable is empty or relative is left out rather than tried from the current folder.
std::vector<std::string> browserCandidates(const std::string& programFiles,
                                           const std::string& programFilesX86,
                                           const std::string& localAppData);
void launchApp();
// Once per process: launchApp, then close the app window (or end the loop if none).
void fallBack();
