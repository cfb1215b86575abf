// A file held open by another process without sharing, as an editor, a
// backup or a second host may hold plugins.ini: file_holder.exe, beside the
// test program, opens it and keeps it open for the object's life, so that
// nothing can open it meanwhile, to read it or to write it. A hold that is
// not made (no holder started, none that answered, a file it could not
// open) fails the test, naming the step and the file.
#pragma once

#include <windows.h>

#include <string>

class HeldFile {
public:
    explicit HeldFile(const std::wstring &path);
    ~HeldFile() { Release(); }
    HeldFile(const HeldFile &) = delete;
    HeldFile &operator=(const HeldFile &) = delete;

    // Whether the holder has the file open.
    bool Held() const { return held_; }
    // Lets go of the file and waits (bounded) for the holder to end.
    void Release();

private:
    std::wstring path_;
    HANDLE process_ = nullptr;
    HANDLE input_ = nullptr;  // the holder's standard input, ours to close
    bool held_ = false;
};
