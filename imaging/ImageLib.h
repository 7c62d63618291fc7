// The image library: every header of it at once.
#pragma once

#include "imaging/CBmpMgr.h"
#include "imaging/IMGSTRUCT.h"
#include "imaging/ImgConvert.h"
#include "imaging/ImgEdit.h"
#include "imaging/ImgError.h"
#include "imaging/ImgFile.h"
#include "imaging/ImgRotate.h"
#include "imaging/SETOFIMGSTRUCT.h"
#include "imaging/TIFFHANDLE.h"
