/*
 * The shared state starts out null and false, being global.
 */
#include "appstate.h"

HWND appWnd;
void* controller;
void* webview;
void* environment;
bool closing;
bool fellBack;

bool appEnding() { return fellBack || closing; }
