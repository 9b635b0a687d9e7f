#pragma once
// The program's icon (resource 128): a sunset over hills in a rounded frame, the picture of
// data/halvora-hdr.svg drawn with QPainter, so it needs no image plug-in.

#include <QIcon>

class QPixmap;

QPixmap ProgramIconPixmap(int size);
QIcon ProgramIcon();
