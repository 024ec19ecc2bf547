// Raw DEFLATE streams (RFC 1951, without a zlib or gzip wrapper): a small
// compressor that always gives the same stream for the same bytes, so that
// every program of the game makes the same level link, and a decompressor
// that checks every stream it is given, which may come from anywhere.
#pragma once

#include <cstddef>
#include <string>

// The bytes as one final block of fixed Huffman codes: LZ77 over a 32 KiB
// window, the longest match found along a bounded hash chain.
std::string RawDeflate(const std::string& bytes);

// Decompresses a stream of any of the three block types into *bytes.
// Returns "" when it did, or what is wrong with the stream ("it is cut
// short", "it holds an invalid code", "it would give more than N bytes"...);
// *bytes is then empty. Never gives more than maxBytes bytes.
std::string RawInflate(const std::string& stream, size_t maxBytes, std::string* bytes);
