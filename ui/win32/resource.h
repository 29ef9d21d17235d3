// Resource and control ids of the Win32 window, shared by the form template
// and the code. No control uses IDOK or IDCANCEL: Enter and Escape press
// nothing the window did not choose.
#pragma once

#define IDD_FORM1 100
#define IDI_VARNOLIX 101
#define IDS_TABSHEET2 102

#define IDC_STATUSBAR1 1001
#define IDC_BUTTON1 1002
#define IDC_EDIT_SOFTVER 1003
#define IDC_BUTTON2 1004
#define IDC_PAGECONTROL1 1005
#define IDC_GROUPBOX1 1006
#define IDC_LABEL2 1007
#define IDC_LABEL3 1008
#define IDC_COMBOBOX1 1009
#define IDC_BUTTON3 1010
#define IDC_EDIT1 1011
#define IDC_EDIT2 1012
#define IDC_BUTTON4 1013
#define IDC_GROUPBOX2 1014
#define IDC_MEMO_SHOW 1015
#define IDC_LABEL1 1016
#define IDC_MEMO_DATA 1017

// Hidden labels that name a control for screen readers, each just before
// its control in the window's list.
#define IDC_NAME_COMBOBOX1 1101
#define IDC_NAME_EDIT1 1102
#define IDC_NAME_EDIT2 1103
#define IDC_NAME_MEMO_SHOW 1104
