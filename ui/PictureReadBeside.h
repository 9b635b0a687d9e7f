#pragma once
// Loads a picture the user named (CBitmapImage::Load, type detected) beside the window, which
// paints meanwhile, behind a progress window whose Cancel ends the read at once (its reader
// process is killed). For pictures a dialog needs before it can go on.

#include "image/BitmapImage.h"

#include <QString>

#include <string>

class QWidget;

// KIT_OK with the picture in `into`; else the kit's error (KIT_ERR_CANCELLED after Cancel) and
// `into` as it was. The progress window belongs to owner's window (a modal dialog's own must,
// or the dialog would hold back clicks on its Cancel).
int LoadPictureBeside(const QString& title, const std::string& path, CBitmapImage& into, QWidget* owner);
