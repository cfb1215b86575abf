/*
 * Reports what the threads of another process are doing, as one text. ThreadsOf first lists the
 * loaded modules with their executable ranges and exports, then reads each thread's CPU time
 * before and after a shared pause, and suspends the threads one at a time to copy registers and
 * stack. CodeName turns the copied addresses into names from that module list, which is taken once
 * and stays unchanged for the whole report.
 */
#include "thread_snapshot.h"

#include <tlhelp32.h>

#include <cstdio>
#include <map>
#include <vector>

namespace {

// A loaded module of the process, with what its headers say of its code.
struct Module {
    ULONG_PTR base = 0;
    DWORD size = 0;
    std::string name;
    std::vector<std::pair<DWORD, DWORD>> code;  // executable sections: first RVA, size
    std::map<DWORD, std::string> exports;       // by RVA
};

std::string Narrow(const wchar_t *text)
{
    std::string narrow;
    for (; *text != L'\0'; ++text)
        narrow += *text < 0x80 ? static_cast<char>(*text) : '?';
    return narrow;
}

template <typename T>
bool Read(HANDLE process, ULONG_PTR address, T &value)
{
    SIZE_T read = 0;
    return ReadProcessMemory(process, reinterpret_cast<const void *>(address), &value, sizeof value, &read) &&
           read == sizeof value;
}

std::string ReadName(HANDLE process, ULONG_PTR address)
{
    char name[128] = "";
    SIZE_T read = 0;
    ReadProcessMemory(process, reinterpret_cast<const void *>(address), name, sizeof name - 1, &read);
    // At most 127 of the 128 bytes are read, so there is always room for the terminator; a longer
    // name is cut there.
    name[read < sizeof name ? read : sizeof name - 1] = '\0';
    return name;
}

// The module's executable sections and exports, read from its headers in the process.
void ReadHeaders(HANDLE process, Module &module)
{
    IMAGE_DOS_HEADER dos{};
    IMAGE_NT_HEADERS nt{};
    if (!Read(process, module.base, dos) || dos.e_magic != IMAGE_DOS_SIGNATURE ||
        !Read(process, module.base + dos.e_lfanew, nt) || nt.Signature != IMAGE_NT_SIGNATURE)
        return;
    // The section table follows the optional header, whose length varies and so comes from the
    // file header, not from sizeof.
    const ULONG_PTR sections =
        module.base + dos.e_lfanew + offsetof(IMAGE_NT_HEADERS, OptionalHeader) + nt.FileHeader.SizeOfOptionalHeader;
    for (WORD i = 0; i < nt.FileHeader.NumberOfSections; ++i) {
        IMAGE_SECTION_HEADER section{};
        if (Read(process, sections + i * sizeof section, section) && (section.Characteristics & IMAGE_SCN_MEM_EXECUTE))
            module.code.emplace_back(section.VirtualAddress, section.Misc.VirtualSize);
    }
    // A module without exports returns below with its code ranges already stored, so its addresses
    // still get the module's name.
    const IMAGE_DATA_DIRECTORY &directory = nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    IMAGE_EXPORT_DIRECTORY exports{};
    if (directory.VirtualAddress == 0 || !Read(process, module.base + directory.VirtualAddress, exports))
        return;
    std::vector<DWORD> functions(exports.NumberOfFunctions), names(exports.NumberOfNames);
    std::vector<WORD> ordinals(exports.NumberOfNames);
    SIZE_T read = 0;
    auto readArray = [&](DWORD rva, void *into, size_t bytes) {
        return bytes == 0 ||
               (ReadProcessMemory(process, reinterpret_cast<const void *>(module.base + rva), into, bytes, &read) &&
                read == bytes);
    };
    if (!readArray(exports.AddressOfFunctions, functions.data(), functions.size() * sizeof(DWORD)) ||
        !readArray(exports.AddressOfNames, names.data(), names.size() * sizeof(DWORD)) ||
        !readArray(exports.AddressOfNameOrdinals, ordinals.data(), ordinals.size() * sizeof(WORD)))
        return;
    // names and ordinals run in parallel: with ordinals[5] == 2, the sixth name belongs to the RVA
    // in functions[2]. Where two names share an RVA the later one stays, and exports without a
    // name are left out.
    for (size_t i = 0; i < names.size(); ++i)
        if (ordinals[i] < functions.size())
            module.exports[functions[ordinals[i]]] = ReadName(process, module.base + names[i]);
}

std::vector<Module> ModulesOf(HANDLE process, DWORD processId)
{
    std::vector<Module> modules;
    // On failure the list is empty, and every address in the report is then unnamed.
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, processId);
    if (snapshot == INVALID_HANDLE_VALUE)
        return modules;
    MODULEENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Module32FirstW(snapshot, &entry); more; more = Module32NextW(snapshot, &entry)) {
        Module module;
        module.base = reinterpret_cast<ULONG_PTR>(entry.modBaseAddr);
        module.size = entry.modBaseSize;
        module.name = Narrow(entry.szModule);
        ReadHeaders(process, module);
        modules.push_back(module);
    }
    CloseHandle(snapshot);
    return modules;
}

// "module.Export+0x12" for an address in a module's code, empty for any other.
std::string CodeName(const std::vector<Module> &modules, ULONG_PTR address)
{
    for (const Module &module : modules) {
        if (address < module.base || address >= module.base + module.size)
            continue;
        const DWORD rva = static_cast<DWORD>(address - module.base);
        bool code = false;
        for (const auto &section : module.code)
            code = code || (rva >= section.first && rva < section.first + section.second);
        // Inside a module but outside its code, such as a pointer to its data: no name, so the
        // stack scan passes over it.
        if (!code)
            return "";
        char text[256];
        // upper_bound finds the first export past rva, so the one before it is the nearest at or
        // below. With exports at 0x1000 and 0x1200, rva 0x1234 gives the second and +0x34.
        auto below = module.exports.upper_bound(rva);
        if (below != module.exports.begin()) {
            --below;
            snprintf(text, sizeof text, "%s.%s+0x%lx", module.name.c_str(), below->second.c_str(),
                     static_cast<unsigned long>(rva - below->first));
        } else {
            snprintf(text, sizeof text, "%s+0x%lx", module.name.c_str(), static_cast<unsigned long>(rva));
        }
        return text;
    }
    return "";
}

ULONGLONG CpuTime(HANDLE thread)
{
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!GetThreadTimes(thread, &created, &exited, &kernel, &user))
        return 0;
    // Kernel plus user time, in units of 100 ns; 10000 of them make 1 ms, so a sum of 156250 gives
    // 15.
    return (ULARGE_INTEGER{{kernel.dwLowDateTime, kernel.dwHighDateTime}}.QuadPart +
            ULARGE_INTEGER{{user.dwLowDateTime, user.dwHighDateTime}}.QuadPart) /
           10000;
}

}  // namespace

std::string ThreadsOf(DWORD processId)
{
    HANDLE process = OpenProcess(PROCESS_VM_READ | PROCESS_QUERY_INFORMATION, FALSE, processId);
    if (process == nullptr)
        return "cannot open process " + std::to_string(processId) + ": error " + std::to_string(GetLastError());
    const std::vector<Module> modules = ModulesOf(process, processId);

    std::vector<std::pair<DWORD, HANDLE>> threads;
    // A thread snapshot covers the whole system whatever id is passed, hence the owner test below.
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        if (entry.th32OwnerProcessID == processId) {
            HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT | THREAD_QUERY_INFORMATION, FALSE,
                                       entry.th32ThreadID);
            if (thread != nullptr)
                threads.emplace_back(entry.th32ThreadID, thread);
        }
    CloseHandle(snapshot);

    const DWORD lookMs = 1000;
    // before[i] belongs to threads[i]. All first readings come ahead of a single Sleep, so the
    // pause is one second however many threads there are.
    std::vector<ULONGLONG> before;
    for (const auto &thread : threads)
        before.push_back(CpuTime(thread.second));
    Sleep(lookMs);

    std::string seen = std::to_string(modules.size()) + " modules, " + std::to_string(threads.size()) + " threads";
    for (size_t i = 0; i < threads.size(); ++i) {
        HANDLE thread = threads[i].second;
        char heading[128];
        snprintf(heading, sizeof heading, "\n  thread %04lx: %llu ms of CPU in %lu ms (%llu ms in all); ",
                 static_cast<unsigned long>(threads[i].first), CpuTime(thread) - before[i],
                 static_cast<unsigned long>(lookMs), CpuTime(thread));
        seen += heading;
        CONTEXT context{};
        context.ContextFlags = CONTEXT_CONTROL;
        std::vector<ULONG_PTR> stack(2048);
        SIZE_T read = 0;
        bool got = false;
        // The thread stays suspended while its registers and stack are read, so that both show the
        // same moment; naming comes after ResumeThread, so the stop covers only the reads.
        if (SuspendThread(thread) != static_cast<DWORD>(-1)) {
            got = GetThreadContext(thread, &context) != FALSE;
#ifdef _WIN64
            const ULONG_PTR pc = context.Rip, sp = context.Rsp;
#else
            const ULONG_PTR pc = context.Eip, sp = context.Esp;
#endif
            // Page by page up to the stack's top, which the read may not pass.
            for (size_t at = 0; got && at < stack.size() * sizeof(ULONG_PTR); at += 4096 - (sp + at) % 4096) {
                // Bytes left in the current page. With a 64-bit sp ending in 0xF80 the first chunk
                // is 128 bytes and later ones 4096; after 12416 bytes the next would pass the
                // 16384-byte buffer, so the loop ends. What was copied before an unreadable page
                // is kept.
                const size_t chunk = 4096 - (sp + at) % 4096;
                SIZE_T part = 0;
                if (at + chunk > stack.size() * sizeof(ULONG_PTR) ||
                    !ReadProcessMemory(process, reinterpret_cast<const void *>(sp + at),
                                       reinterpret_cast<char *>(stack.data()) + at, chunk, &part))
                    break;
                read += part;
            }
            // Runs whether or not the context was read, since each successful suspension needs one
            // resume.
            ResumeThread(thread);
            if (got) {
                const std::string at = CodeName(modules, pc);
                seen += "at " + (at.empty() ? "?" : at) + "; called from:";
                int named = 0;
                // The stack is scanned, not unwound: a word that falls in executable code is
                // listed, so a leftover return address or a stored function pointer can appear
                // among the callers. The scan ends at the 16th name or at the last word read.
                for (size_t word = 0; word < read / sizeof(ULONG_PTR) && named < 16; ++word) {
                    const std::string caller = CodeName(modules, stack[word]);
                    if (!caller.empty()) {
                        seen += " " + caller;
                        ++named;
                    }
                }
            }
        }
        if (!got)
            seen += "no context: error " + std::to_string(GetLastError());
        CloseHandle(thread);
    }
    CloseHandle(process);
    return seen;
}
