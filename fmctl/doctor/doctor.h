// fmctl doctor: the installation checked file by file, one line per check,
// with what to do for each warning and fault. RunDoctor calls the checks in
// order; each writes its lines to the report and leaves in the findings what
// later checks use. A new check is a function declared here and a call in
// RunDoctor.
#pragma once

#include <cstdint>
#include <string>

#include "file_version.h"
#include "installation.h"

enum class Status { Ok, Warning, Fault };

class Report {
public:
    explicit Report(bool json) : json_(json) {}

    // check: the JSON id ("plugin"); label: the plain line's ("plug-in");
    // remedy: what to do, for a warning or fault.
    void Line(Status status, const char *check, const wchar_t *label, const std::wstring &finding,
              const std::wstring &remedy = std::wstring());
    // The closing line with the counts; returns the exit status.
    int Finish() const;
    bool Faulty() const { return faults_ != 0; }

private:
    bool json_;
    int faults_ = 0, warnings_ = 0;
};

// What the checks found that later checks need.
struct Findings {
    uint16_t hostMachine = 0;    // Zelvane.exe's, 0 when it could not be read
    uint16_t pluginMachine = 0;  // the plug-in's, 0 unless it reads as the plug-in
    FileVersion pluginVersion;
    PluginSettings settings;  // plugins.ini below the host, as HWInit reads it
    int port = -1;            // set when the settings let HWInit open the receiver
};

// A file another program holds open without sharing it, by the error its
// opening gave.
bool HeldByAnotherProgram(unsigned long error);

// The installation's files (doctor_files.cpp). CheckHost returns false when
// there is no host folder, so nothing else can be checked.
bool CheckHost(Report &report, const Installation &installation, Findings &findings);
void CheckPlugin(Report &report, const Installation &installation, Findings &findings);
void CheckReceiverLibrary(Report &report, const Installation &installation, const Findings &findings);
void CheckConsolePlugin(Report &report, const Installation &installation, const Findings &findings);

// The plug-in's settings (doctor_settings.cpp): what they say, whether this
// account could save them now, and a VirtualStore copy beside them.
void CheckSettings(Report &report, const Installation &installation, Findings &findings);
void CheckSaving(Report &report, const Installation &installation);
void CheckVirtualStore(Report &report, const Installation &installation, const Findings &findings);

// What the command line asks of the doctor: its own, so that the doctor
// needs nothing of the commands.
struct DoctorOptions {
    bool json = false;  // --json
    bool open = false;  // --open: open the receiver too
};

// The whole doctor; returns the exit status.
int RunDoctor(const DoctorOptions &options, const Installation &installation);
