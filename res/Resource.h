#pragma once
// Resource ids: dialogs, controls, commands and strings, as plain ints.

// Shared.
#define IDC_STATIC (-1)
#define IDR_MAINFRAME 128
// The child id of controls created over a placeholder control.
#define IDC_CREATED_OVER 123456

// Dialog templates.
#define IDD_OPEN_PREVIEW 101
#define IDD_PROGRESS 102
#define IDD_MESSAGEBOX 103

// Open-file dialog with preview.
#define IDC_PREVIEW_CHECK 1000
#define IDC_PREVIEW_PICTURE 1001
#define IDC_PREVIEW_RECENT 1049
#define IDC_PREVIEW_SPACER 1119
#define IDC_PREVIEW_UNUSED 1347

// Progress dialog.
#define IDC_PROGRESS_BAR 1003
#define IDC_PROGRESS_PERCENT 1004
#define IDC_PROGRESS_STATUS 1005

// Message box.
#define IDC_MSGBOX_BODY 1116
#define IDC_MSGBOX_HEADING 1117

// Strings.
#define IDS_MSGBOX_OK 9001
#define IDS_MSGBOX_CANCEL 9002
#define IDS_MSGBOX_ABORT 9003
#define IDS_MSGBOX_RETRY 9004
#define IDS_MSGBOX_IGNORE 9005
#define IDS_MSGBOX_YES 9007
#define IDS_MSGBOX_NO 9009
#define IDS_APP_TITLE 57344
