// dlopen and dlsym for the desktop layer on Windows (posix.cpp): a library
// by its Linux name is the DLL of the same library shipped beside the game.
#pragma once

#define RTLD_LAZY 1
#define RTLD_NOW 2
#define RTLD_LOCAL 0
#define RTLD_NOLOAD 4

void* dlopen(const char* name, int flags);
void* dlsym(void* library, const char* name);
int dlclose(void* library);
