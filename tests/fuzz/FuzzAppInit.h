#pragma once
// The start-up most targets need: the application object, made once before the first input. A target whose
// reader needs nothing else includes this header instead of writing its own LLVMFuzzerInitialize; a target
// is one source file, so the definition below is made once per program.

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzInit();
    return 0;
}
