// Who the plug-in is, as the host shows it. All static, valid while loaded.
// The notice line agrees with LICENSE (MIT); the version resource's
// LegalCopyright in VelmaroFM.rc carries the same words.
#include "velmaro_fm.h"

namespace {
const char ModuleName[] = "Velmaro FM";
const char ModuleComment[] = "Velmaro FM Radio plugin for Zelvane.\r\n"
                             "Copyright (c) 2026 Velmaro FM. MIT License.\r\n"
                             "https://velmaro-fm.example/";
const uint32_t ModuleInfoWord = 0x0001180F;
}

const char *VELMARO_API GetModuleName(void) { return ModuleName; }
const char *VELMARO_API GetModuleComment(void) { return ModuleComment; }
uint32_t VELMARO_API GetModuleInfo(void) { return ModuleInfoWord; }
