// Memory for the image library's pixel blocks that keeps the large ones for the next capture.
#pragma once

// Routes the image library's pixel allocations through a small cache of large blocks, so that
// each capture reuses the blocks of the one before instead of mapping them anew. Called once,
// before the first image exists.
void UseReusedImageMemory();
