// Resource ids and version numbers of FirmLoader.exe, shared by the resource
// script and the Win32 front end (which checks them against the core's constants).
#pragma once

#define IDD_FIRMLOADER 101     // the confirmation dialog
#define IDI_FIRMLOADER 102     // the icon group of the dialog and the program
#define IDC_NEW_INFO 1000      // "New image information" edit box
#define IDC_CURRENT_INFO 1001  // "Current image information" edit box
#define IDC_STATUS 1002        // the status line

// File version: the numbers of the title text FirmLoader(v.1.8.0).
#define FIRMLOADER_VERSION_MAJOR 1
#define FIRMLOADER_VERSION_MINOR 8
#define FIRMLOADER_VERSION_BUILD 0
