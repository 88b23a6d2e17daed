// The installer's first window: which of the three languages to use.
#pragma once
#include <windows.h>

// True when a language was confirmed; curLang then holds it.
bool chooseLanguage();
LRESULT CALLBACK langProc(HWND w, UINT msg, WPARAM wp, LPARAM lp);
