// The installed app: one window that hosts the service's home page.
#pragma once
#include <windows.h>

extern HWND appWnd;

void runApp();
