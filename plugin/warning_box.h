// The plug-in's message boxes: a warning with the module's name as caption,
// one OK button and no owner, since the plug-in knows no window of its
// caller's. It returns when the user has closed it.
#pragma once

void ShowWarning(const wchar_t *text);
