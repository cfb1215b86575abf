// The plug-in suite: the real VelmaroFM.dll over the recording receiver.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>

#include <gtest/gtest.h>

#include "recording_receiver_client.h"

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    // The host registers the up-down class before the dialog runs; so do we.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_UPDOWN_CLASS};
    if (!InitCommonControlsEx(&controls)) {
        std::fprintf(stderr, "the up-down control class could not be registered\n");
        return 2;
    }
    if (!recording_receiver::Load()) {
        std::fprintf(stderr,
                     "recording_receiver\\gpstmc.dll (the recording receiver) is missing beside the test program\n");
        return 2;
    }
    return RUN_ALL_TESTS();
}
