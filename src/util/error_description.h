#ifndef RUKO_UTIL_ERROR_DESCRIPTION_H
#define RUKO_UTIL_ERROR_DESCRIPTION_H

// The texts behind ruko::describeError and ruko::robotEventName (declared in the public logging header).
#include "ruko_sdk/logging.h"

#endif
