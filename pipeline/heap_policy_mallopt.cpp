// The C library's heap kept for the next capture, where it has mallopt's limits (glibc).
#include <malloc.h>

#include <cstddef>
#include <cstdlib>

#include "pipeline/heap_policy.h"

void KeepFreedHeapMemory() {
  // NOTE: by default glibc gives memory back once 128 KiB lie free at the top of its heap and
  // serves blocks from 128 KiB up as fresh mappings, so every capture would fault in the
  // read-back's 8 MB of rows and the engine's working memory anew (a page fault a page; measured
  // in docs/PERFORMANCE.md, "What start-up pays for, and why").
  constexpr int kMappedFrom = 32 * 1024 * 1024;  // glibc's largest allowed value
  constexpr int kKeptFree = 64 * 1024 * 1024;
  mallopt(M_MMAP_THRESHOLD, kMappedFrom);
  mallopt(M_TRIM_THRESHOLD, kKeptFree);
}

void ReserveHeapForCaptures() {
  // NOTE: the heap grew during the first captures while the PNG writer's buffers and the engine's
  // working memory found their places: the first three writes faulted in 210, 256 and 120 pages
  // and took longer than later ones (docs/PERFORMANCE.md, "What start-up pays for, and why"). A
  // block taken, touched and freed here stays with the
  // heap (the trim threshold above) as room for them.
  constexpr std::size_t kRoom = std::size_t{8} * 1024 * 1024;
  constexpr std::size_t kPage = 4096;
  auto* room = static_cast<volatile char*>(std::malloc(kRoom));
  if (room == nullptr) return;
  for (std::size_t offset = 0; offset < kRoom; offset += kPage) room[offset] = 0;
  std::free(const_cast<char*>(room));
}
