#ifndef RUKO_SDK_VERSION_H
#define RUKO_SDK_VERSION_H

/**
 * @file
 * The library's version at run time.
 */

#include "ruko_sdk/ruko_sdk_export.h"

/**
 * The library's version, "major.minor.patch" (the soname carries the major number).
 *
 * @return A static string; never null. Any thread may call it, at any time.
 */
RUKO_SDK_API const char* ruko_sdk_version();

#endif
