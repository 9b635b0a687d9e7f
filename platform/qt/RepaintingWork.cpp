#include "platform/qt/RepaintingWork.h"

#include <QCoreApplication>
#include <QEventLoop>

void CRepaintingWork::PumpMessages() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }
