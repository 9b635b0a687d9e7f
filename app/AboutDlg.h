#pragma once
// The About box: the program's icon, name and version, and the maker's notice.

#include "ui/SkinDialog.h"

class CAboutDlg : public CSkinDialog {
    Q_OBJECT

public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};
