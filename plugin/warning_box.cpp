/*
 * Wraps MessageBoxW so that warnings share one caption and icon.
 */
#include "warning_box.h"

#include <windows.h>

namespace {
const wchar_t WarningCaption[] = L"Velmaro FM";
}

void ShowWarning(const wchar_t *text) { MessageBoxW(nullptr, text, WarningCaption, MB_OK | MB_ICONWARNING); }
