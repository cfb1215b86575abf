/*
 * Reports each port probe as a JSON line or a console line, and counts the free ports still to
 * come.
 */
#include "probe_progress.h"

#include "output.h"

void ProbeProgress::Trying(int port, int remaining)
{
    if (json_) {
        WriteOut(Record().Number("probing", port).Text("name", PortName(port)).Number("remaining", remaining).Json());
        return;
    }
    console_.Show(L"probing " + PortName(port) + L" (" + std::to_wstring(remaining) + L" more after it)...");
}

int FreePortsAfter(const std::vector<SerialPort> &ports, const SerialPort &port)
{
    // port must be an element of ports itself, not a copy, because the walk starts from its
    // address.
    int free = 0;
    for (const SerialPort *later = &port + 1; later < ports.data() + ports.size(); ++later)
        free += later->state == PortState::Free ? 1 : 0;
    return free;
}
