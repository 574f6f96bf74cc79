#pragma once

// How the C library's allocator treats large blocks, set once at the start of main().
namespace HeapPolicy {

// Blocks of 128 KiB and more (decoded pictures, their scaled copies, a file's bytes) get pages of
// their own, which go back to the system when they are freed. glibc's default raises that bound
// after each such block is freed, up to 32 MiB, after which the pictures of a resident program
// land in the heap, which seldom shrinks: 11 MB stayed behind after a 1920 × 1080 screenshot was
// opened in the editor.
void returnLargeBlocks();

}
