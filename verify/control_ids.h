// Control ids of Image_Auditor's main dialog (template 102) and its resources.
#pragma once

namespace auditor {

namespace ids {
// Resources
constexpr int IDD_ABOUTBOX = 100;
constexpr int IDS_ABOUTBOX = 101;
constexpr int IDD_IMGSEAL_DIALOG = 102;
constexpr int IDR_MAINFRAME = 128;
constexpr int IDM_ABOUTBOX = 16;  // system-menu command of the About item

// Edit fields: upper ("ORIGINAL :") and lower ("COMPARE :") of each group
constexpr int KernelUpper = 1000;
constexpr int EbootUpper = 1001;
constexpr int SbootUpper = 1002;
constexpr int UpdaterUpper = 1003;
constexpr int KernelLower = 1004;
constexpr int EbootLower = 1005;
constexpr int SbootLower = 1006;
constexpr int UpdaterLower = 1007;
constexpr int IplUpper = 1015;
constexpr int IplLower = 1016;
constexpr int MergedUpper = 1027;
constexpr int MergedLower = 1028;

// Other controls
constexpr int ShowResult = 1008;    // "Show result" push button
constexpr int UpdaterGroup = 1011;  // FIRMLOADER group box, caption rewritten by each run
constexpr int IplOriginalLabel = 1018;
constexpr int IplCompareLabel = 1019;
constexpr int RadioSeparate = 1020;  // "Check the .out image"
constexpr int RadioMerged = 1021;    // "Check the Merged image"
constexpr int MergedGroup = 1029;
constexpr int MergedOriginalLabel = 1030;
constexpr int MergedCompareLabel = 1031;
}  // namespace ids

}  // namespace auditor
