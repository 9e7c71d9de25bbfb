// The C library's heap kept for the next capture, where it has mallopt's limits (glibc).
#include <malloc.h>

#include "pipeline/image_memory.h"

void KeepFreedHeapMemory() {
  // NOTE: by default glibc gives memory back once 128 KiB lie free at the top of its heap and
  // serves blocks from 128 KiB up as fresh mappings, so every capture would fault in the
  // read-back's 8 MB of rows and the engine's working memory anew (about 10 us a page here).
  constexpr int kMappedFrom = 32 * 1024 * 1024;  // glibc's largest allowed value
  constexpr int kKeptFree = 64 * 1024 * 1024;
  mallopt(M_MMAP_THRESHOLD, kMappedFrom);
  mallopt(M_TRIM_THRESHOLD, kKeptFree);
}
