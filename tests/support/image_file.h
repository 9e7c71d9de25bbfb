// Image files the program writes ("out.png", "cropped.bmp"), read back with Leptonica.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

// Width and height of the image file at `path`; nullopt when it is missing or not an image.
std::optional<std::pair<int, int>> ImageFileSize(const std::filesystem::path& path);

// The pixels of the image file at `path` as 0xRRGGBB, top-down, and its width; empty and 0 when
// it is missing or not an image.
std::pair<std::vector<uint32_t>, int> ImageFilePixels(const std::filesystem::path& path);
