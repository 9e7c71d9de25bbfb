// A cache of large pixel blocks behind the image library's allocator.
#include "pipeline/image_memory.h"

#include <allheaders.h>

#include <array>
#include <cstddef>
#include <cstdlib>
#include <mutex>

namespace {

// Each block starts with its size; the header keeps the pixels 16-byte aligned.
constexpr std::size_t kHeader = 16;
// Only blocks this large are kept: a capture's read-back image, cut-out and the engine's copies.
constexpr std::size_t kSmallestKept = std::size_t{256} * 1024;
constexpr std::size_t kBlocksKept = 8;

struct ImageMemory {
  // NOTE: the engine may run parts of its work on OpenMP threads; the cache is shared.
  std::mutex lock;
  std::array<void*, kBlocksKept> blocks{};
  std::array<std::size_t, kBlocksKept> sizes{};
};

// The one cache of the process.
ImageMemory& Memory() {
  static ImageMemory memory;
  return memory;
}

// The size stored in a block's header.
std::size_t& SizeOf(void* raw) { return *static_cast<std::size_t*>(raw); }

// Hands out a kept block that fits `size` without wasting more than a quarter, or a new one.
void* Allocate(std::size_t size) {
  if (size >= kSmallestKept) {
    ImageMemory& memory = Memory();
    const std::lock_guard<std::mutex> guard(memory.lock);
    std::size_t best = kBlocksKept;
    for (std::size_t i = 0; i < kBlocksKept; ++i) {
      if (memory.blocks[i] == nullptr || memory.sizes[i] < size ||
          memory.sizes[i] > size + size / 4) {
        continue;
      }
      if (best == kBlocksKept || memory.sizes[i] < memory.sizes[best]) best = i;
    }
    if (best != kBlocksKept) {
      void* raw = memory.blocks[best];
      memory.blocks[best] = nullptr;
      return static_cast<char*>(raw) + kHeader;
    }
  }
  void* raw = std::malloc(size + kHeader);
  if (raw == nullptr) return nullptr;
  SizeOf(raw) = size;
  return static_cast<char*>(raw) + kHeader;
}

// Keeps a large block in place of the smallest kept one (or an empty place); frees the rest.
void Release(void* data) {
  if (data == nullptr) return;
  void* raw = static_cast<char*>(data) - kHeader;
  const std::size_t size = SizeOf(raw);
  if (size >= kSmallestKept) {
    ImageMemory& memory = Memory();
    const std::lock_guard<std::mutex> guard(memory.lock);
    std::size_t smallest = 0;
    for (std::size_t i = 0; i < kBlocksKept; ++i) {
      if (memory.blocks[i] == nullptr) {
        smallest = i;
        break;
      }
      if (memory.sizes[i] < memory.sizes[smallest]) smallest = i;
    }
    if (memory.blocks[smallest] == nullptr || memory.sizes[smallest] < size) {
      std::free(memory.blocks[smallest]);
      memory.blocks[smallest] = raw;
      memory.sizes[smallest] = size;
      return;
    }
  }
  std::free(raw);
}

}  // namespace

void UseReusedImageMemory() { setPixMemoryManager(Allocate, Release); }
