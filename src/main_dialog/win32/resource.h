// Resource names and control identifiers shared by the resource scripts, the dialog
// procedures and the tests that drive the dialogs through window messages.
#pragma once

// The main window's controls, numbered in the order TForm1 declares them.
#define IDC_INPUTFOLDEREDIT 101
#define IDC_LABEL1 102
#define IDC_LABEL2 103
#define IDC_OUTPUTFOLDEREDIT 104
#define IDC_SPEEDBUTTON1 105
#define IDC_SPEEDBUTTON2 106
#define IDC_MEMO1 107
#define IDC_BUTTON1 108

// The folder chooser's controls; OK, Cancel and Help are IDOK, IDCANCEL and IDHELP.
#define IDC_NAMECAPTION 201
#define IDC_NAMEBOX 202
#define IDC_DIRCAPTION 203
#define IDC_DIRPATH 204
#define IDC_DIRLIST 205
#define IDC_FILECAPTION 206
#define IDC_FILELIST 207
#define IDC_DRIVECAPTION 208
#define IDC_DRIVELIST 209
