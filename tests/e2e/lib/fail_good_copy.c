/* Preloaded into the game by an end-to-end script: every rename onto a file
   whose name ends in ".good" fails with EIO, as on a disk going bad. Other
   renames go through. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <string.h>

static int EndsInGood(const char* path) {
  const size_t n = strlen(path);
  return n >= 5 && strcmp(path + n - 5, ".good") == 0;
}

int rename(const char* from, const char* to) {
  static int (*real)(const char*, const char*);
  if (EndsInGood(to)) {
    errno = EIO;
    return -1;
  }
  if (!real) real = (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "rename");
  return real(from, to);
}
