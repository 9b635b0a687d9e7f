#pragma once
// Header calls for BMP, PCX, TGA and WBMP files, read from the first bytes without decoding.

#include "platform/kit/codecs/KitImageInfo.h"
#include "platform/kit/io/KitSource.h"

// Size and bits per pixel (an indexed TGA gives 8); BMP also gives its resolution per metre (unit 1).
int KitGetBmpInfo(KitSource& source, KitImageInfo& info);
int KitGetPcxInfo(KitSource& source, KitImageInfo& info);
int KitGetTgaInfo(KitSource& source, KitImageInfo& info);
