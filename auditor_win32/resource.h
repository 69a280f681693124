// Resource and control ids of Image_Auditor's resource script, for the
// resource compiler only. The C++ code uses the same numbers from
// verify/control_ids.h; the UI tests check the built templates.
#pragma once

#define IDC_STATIC (-1)

#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDD_IMGSEAL_DIALOG 102
#define IDR_MAINFRAME 128

#define IDC_KERNEL_UPPER 1000
#define IDC_EBOOT_UPPER 1001
#define IDC_SBOOT_UPPER 1002
#define IDC_UPDATER_UPPER 1003
#define IDC_KERNEL_LOWER 1004
#define IDC_EBOOT_LOWER 1005
#define IDC_SBOOT_LOWER 1006
#define IDC_UPDATER_LOWER 1007
#define IDC_SHOW_RESULT 1008
#define IDC_UPDATER_GROUP 1011
#define IDC_IPL_UPPER 1015
#define IDC_IPL_LOWER 1016
#define IDC_IPL_ORIGINAL_LABEL 1018
#define IDC_IPL_COMPARE_LABEL 1019
#define IDC_RADIO_SEPARATE 1020
#define IDC_RADIO_MERGED 1021
#define IDC_MERGED_UPPER 1027
#define IDC_MERGED_LOWER 1028
#define IDC_MERGED_GROUP 1029
#define IDC_MERGED_ORIGINAL_LABEL 1030
#define IDC_MERGED_COMPARE_LABEL 1031
