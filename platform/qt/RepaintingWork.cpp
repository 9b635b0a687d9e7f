/*
 * Hands the progress host's message pumping to CLongWork's pump.
 */
#include "platform/qt/RepaintingWork.h"

void CRepaintingWork::PumpMessages() { CLongWork::PumpMessages(); }
