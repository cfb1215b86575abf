// The configuration dialog's reading of its number fields.
#pragma once

#include <stdint.h>

// Optional leading white space, an optional sign, then decimal digits up to
// the first other character; no digits give 0. Taken modulo 2^32, so every
// input has a defined result.
int32_t ParseDialogNumber(const wchar_t *text);
