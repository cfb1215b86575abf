// Resource and control ids shared by the resource script and the dialog code.
#pragma once

#define IDD_CONFIGURATION 101
#define IDC_COMPORT_EDIT 1002
#define IDC_COMPORT_ARROWS 1003
#define IDC_VOLUME_EDIT 1004
#define IDC_VOLUME_ARROWS 1005
