// A minimal PNG writer for the pictures the build draws outside the game
// (the desktop icon): 8-bit RGBA, each row filtered as suits it and the whole
// compressed by the game's own deflate, so it needs no library.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The bytes of a PNG file of width x height pixels; rgba holds four bytes a
// pixel, row after row from the top.
std::vector<uint8_t> EncodePng(int width, int height, const std::vector<uint8_t>& rgba);

// Writes the PNG to path (through a temporary beside it). On failure returns
// false and sets *why.
bool WritePng(const char* path, int width, int height, const std::vector<uint8_t>& rgba, std::string* why);
