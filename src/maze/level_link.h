// A level shared by link: the level file's exact bytes, compressed with raw
// DEFLATE and written in base64url without padding (RFC 4648 section 5),
// after "#level=" at the end of the game's or the level editor's address.
// The level tool makes links (`quorvel-level share`), the browser pages read
// them.
#pragma once

#include <cstddef>
#include <string>

// The most of a level file the level tool reads and a link carries. The game
// reads the header and at most 2047 body characters; the rest is room for a
// file's odd spacing and for what the tool says about cells past the read
// length.
constexpr size_t MAX_LEVEL_FILE_BYTES = 65536;

// The most of a link's text after "#level=" that is looked at: more than a
// file of MAX_LEVEL_FILE_BYTES can need, even stored uncompressed.
constexpr size_t MAX_LEVEL_LINK_CHARACTERS = 131072;

constexpr const char* LEVEL_LINK_MARK = "#level=";

// "#level=" and the file's bytes as the link carries them; bytes must be at
// most MAX_LEVEL_FILE_BYTES long. The same bytes always give the same link.
std::string LevelLink(const std::string& bytes);

// The level file's bytes from a link: a whole address or only its part from
// the '#' on. Returns "" when it gave them, or why not in words that follow
// "this link ..." ("holds no level", "is damaged: it is cut short"...).
std::string ReadLevelLink(const std::string& link, std::string* bytes);
