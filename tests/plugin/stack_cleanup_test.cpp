// What the 32-bit build's exports leave on the caller's stack: stdcall
// callees remove their own arguments. A cdecl export would leave them, which
// code with frame pointers survives silently; this measures it directly.
#if defined(__i386__)

#include <string>

#include "plugin_test.h"
#include "windows_ui.h"

namespace {

// Pushes the arguments last first, calls, and returns how many bytes of them
// the callee left on the stack; the stack pointer is restored either way.
int BytesLeftByCallee(const void *function, const uint32_t *arguments, int slots)
{
    // Zero when the callee removed exactly what was pushed. A cdecl callee with two slots leaves
    // 8, and one that removes 8 bytes after a single push gives -4, so a wrong argument count
    // shows as well.
    int left;
    // ESI keeps the stack pointer from before the pushes, and callees must preserve it. ECX counts
    // down from slots, and -4(arguments,ecx,4) is arguments[ecx-1], so two slots push
    // arguments[1], then arguments[0]. The slot count is loaded before the first push, while
    // ESP-relative operands still hold. After the call EAX, with the callee's result, is
    // overwritten by ESI minus ESP. ECX and EDX are listed because a callee may change them,
    // "memory" because it may write through the pointers it was given.
    asm volatile("mov %%esp, %%esi\n\t"
                 "mov %[slots], %%ecx\n\t"
                 "1:\n\t"
                 "test %%ecx, %%ecx\n\t"
                 "jz 2f\n\t"
                 "pushl -4(%[arguments],%%ecx,4)\n\t"
                 "dec %%ecx\n\t"
                 "jmp 1b\n\t"
                 "2:\n\t"
                 "call *%[function]\n\t"
                 "mov %%esi, %%eax\n\t"
                 "sub %%esp, %%eax\n\t"
                 "mov %%esi, %%esp\n\t"
                 : "=&a"(left)
                 : [function] "b"(function), [arguments] "D"(arguments), [slots] "m"(slots)
                 : "ecx", "edx", "esi", "memory", "cc");
    return left;
}

class StackCleanup : public PluginTest {};

// The exports share one plug-in, so the order of the table decides the journal checked at the end:
// HWInit must come first and HWDeInit last, and a moved or added row changes the expected list.
TEST_P(StackCleanup, EveryExportRemovesItsOwnArguments)
{
    // The level 7 comes back below as SetParam(2, 7), which SetMute(0) sends.
    folder.WriteSettings("[VelmaroFM]\r\nCOMPort=3\r\nVolume=7\r\n");
    int32_t value = 0;
    wchar_t text[256] = L"";
    GpsTmcRdsTime record{};
    // With zero slots the array is never read; it has one element because C++ has no arrays of
    // length zero.
    const uint32_t none[1] = {0};
    const uint32_t up[2] = {1, 0};
    const uint32_t level[2] = {5, 5};
    const uint32_t kilohertz[1] = {89200};
    const uint32_t step[1] = {1};
    const uint32_t flag[1] = {0};
    // Every argument travels as a 32-bit slot, pointers included, which fits only because this
    // test is built for 32 bits.
    const uint32_t station[2] = {static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&value)),
                                 static_cast<uint32_t>(reinterpret_cast<uintptr_t>(text))};
    const uint32_t buffer[1] = {static_cast<uint32_t>(reinterpret_cast<uintptr_t>(text))};
    const uint32_t clock[1] = {static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&record))};
    // The slots column must match the parameter count of each export, since it decides both how
    // much is pushed and how much the callee should remove.
    const struct {
        const char *name;
        const void *function;
        const uint32_t *arguments;
        int slots;
    } calls[] = {
        {"HWInit", reinterpret_cast<const void *>(plugin->HWInit), none, 0},
        {"GetBass", reinterpret_cast<const void *>(plugin->GetBass), none, 0},
        {"GetModuleComment", reinterpret_cast<const void *>(plugin->GetModuleComment), none, 0},
        {"GetModuleInfo", reinterpret_cast<const void *>(plugin->GetModuleInfo), none, 0},
        {"GetModuleName", reinterpret_cast<const void *>(plugin->GetModuleName), none, 0},
        {"GetSignal", reinterpret_cast<const void *>(plugin->GetSignal), none, 0},
        {"GetTreble", reinterpret_cast<const void *>(plugin->GetTreble), none, 0},
        {"GetVolume", reinterpret_cast<const void *>(plugin->GetVolume), none, 0},
        {"IsStereo", reinterpret_cast<const void *>(plugin->IsStereo), none, 0},
        {"ScanStation", reinterpret_cast<const void *>(plugin->ScanStation), up, 2},
        {"SetBass", reinterpret_cast<const void *>(plugin->SetBass), flag, 1},
        {"SetMute", reinterpret_cast<const void *>(plugin->SetMute), flag, 1},
        {"SetStereo", reinterpret_cast<const void *>(plugin->SetStereo), flag, 1},
        {"SetTreble", reinterpret_cast<const void *>(plugin->SetTreble), flag, 1},
        {"SetVolume", reinterpret_cast<const void *>(plugin->SetVolume), level, 2},
        {"TuneFreq", reinterpret_cast<const void *>(plugin->TuneFreq), kilohertz, 1},
        {"TuneFreqMuted", reinterpret_cast<const void *>(plugin->TuneFreqMuted), kilohertz, 1},
        {"VolumeUpDown", reinterpret_cast<const void *>(plugin->VolumeUpDown), step, 1},
        {"GetRdsStation", reinterpret_cast<const void *>(plugin->GetRdsStation), station, 2},
        {"GetRdsText", reinterpret_cast<const void *>(plugin->GetRdsText), buffer, 1},
        {"GetRdsTime", reinterpret_cast<const void *>(plugin->GetRdsTime), clock, 1},
        {"HWDeInit", reinterpret_cast<const void *>(plugin->HWDeInit), none, 0},
    };
    for (const auto &call : calls) {
        // Stops the test before a missing export is called through a null pointer.
        ASSERT_NE(nullptr, call.function) << call.name;
        EXPECT_EQ(0, BytesLeftByCallee(call.function, call.arguments, call.slots))
            << call.name << " left its arguments on the stack: not stdcall";
    }
    // And the arguments arrived where they belong.
    std::vector<std::string> received;
    // These four calls take pointers, and their addresses differ from run to run, so only the
    // function name is compared for them.
    for (const RecordedCall &call : recording_receiver::Calls())
        received.push_back(call.function == "GetTunerFrequency" || call.function == "GetRdsStation" ||
                                   call.function == "GetRadiotext" || call.function == "GetRdsTime"
                               ? call.function
                               : call.Text());
    // Exports that reach the receiver with nothing, such as the bass and treble ones, have no
    // entry. ScanStation(1, 0) gives command 32 and the frequency read, both tune calls turn 89200
    // into 892, and VolumeUpDown(1) steps the 5 from SetVolume to 6. HWDeInit sends level 0 before
    // it closes.
    EXPECT_EQ(received,
              (std::vector<std::string>{"InitV4(0, 3, 38400, 7936)", "GetRdsHealth()", "ControlTuner(32, 0)",
                                        "GetTunerFrequency", "SetParam(2, 7)", "SetParam(2, 5)", "ControlTuner(1, 892)",
                                        "ControlTuner(1, 892)", "SetParam(2, 6)", "GetRdsStation", "GetRadiotext",
                                        "GetRdsTime", "SetParam(2, 0)", "Uninit()"}));
}

PLUGIN_TEST_SUITE(StackCleanup);

}  // namespace

#endif
