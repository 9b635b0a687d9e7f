/*
 * Constructs the About box, handing CSkinDialog the IDD_ABOUTBOX resource id.
 */
#include "app/AboutDlg.h"

#include "res/Resource.h"

CAboutDlg::CAboutDlg(QWidget* parent) : CSkinDialog(IDD_ABOUTBOX, parent) {}
