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
#define IDD_QUICK_STEPS 130
#define IDD_FILE_SETTINGS 131
#define IDD_HELP_PANE 132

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

// Quick Steps pane.
#define IDC_QS_STEP1 1035
#define IDC_QS_CREATE_HDR 1020
#define IDC_QS_STEP2 1034
#define IDC_QS_TONEMAP_HDR 1016
#define IDC_QS_OPEN_HDR 1115

// File Properties pane.
#define IDC_FS_PREVIEW_CAPTION 1036
#define IDC_FS_SLICE_PREVIEW 1011
#define IDC_FS_SLICE 1052
#define IDC_FS_TONE_CAPTION 1037
#define IDC_FS_TONE_PREVIEW 1012
#define IDC_FS_EXPOSURE_EDIT 1009
#define IDC_FS_EXPOSURE 1051
#define IDC_FS_GAMMA_EDIT 1010
#define IDC_FS_GAMMA 1002
#define IDC_FS_CURVE 1053
#define IDC_FS_INFO_CAPTION 1035
#define IDC_FS_INFO 1001

// Quick Help pane: the help view over the whole pane.
#define IDC_HELP_VIEW 102

// Strings.
#define IDS_MSGBOX_OK 9001
#define IDS_MSGBOX_CANCEL 9002
#define IDS_MSGBOX_ABORT 9003
#define IDS_MSGBOX_RETRY 9004
#define IDS_MSGBOX_IGNORE 9005
#define IDS_MSGBOX_YES 9007
#define IDS_MSGBOX_NO 9009
#define IDS_APP_TITLE 57344

// Main window: menu 128, toolbars 128 ("Standard") and 141 ("Image"), docking panes.
#define IDR_IMAGE_TOOLBAR 141
#define IDD_ABOUTBOX 100
#define IDP_QUICK_STEPS 4000
#define IDP_FILE_SETTINGS 4001
#define IDP_QUICK_HELP 4002

// Commands.
#define ID_FILE_NEW 57600
#define ID_FILE_OPEN 57601
#define ID_FILE_SAVE 57603
#define ID_FILE_SAVE_AS 57604
#define ID_FILE_MRU_FILE1 57616
#define ID_EDIT_COPY 57634
#define ID_EDIT_PASTE 57637
#define ID_APP_ABOUT 57664
#define ID_APP_EXIT 57665
#define ID_VIEW_TOOLBAR 59392
#define ID_VIEW_STATUS_BAR 59393
#define ID_SHOW_QUICK_STEPS 32771
#define ID_SHOW_QUICK_HELP 32773
#define ID_SHOW_FILE_SETTINGS 32774
#define ID_RELOAD_FILE 32784
#define ID_CREATE_NEW_HDRI 32798
#define ID_TONEMAP_HDR 32800
#define ID_RESIZE_HDR 32805
#define ID_RESET_LAYOUT 32806
#define ID_TUTORIAL 32807
#define ID_CHECK_NEW_VERSION 32808
#define ID_SHARPEN_HDR 32810
#define ID_VIEW_BATCH 32816
#define ID_CUSTOMIZE 35001
