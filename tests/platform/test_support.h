// Shared helpers for the core's tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/core_state.h"
#include "core/drawing/sprites.h"
#include "plimko/platform.h"

namespace plimko::testing {

inline std::string data_path(const std::string& relative) {
  return std::string(PLIMKO_TEST_DATA) + "/" + relative;
}

std::vector<uint8_t> read_file(const std::string& path);

// A process-fresh core (core::reset) with a 320x240 back buffer and all
// three decoders enabled in their usual order.
void fresh_core();

// A process-fresh core and null window layer (its defaults), nothing open.
void fresh_core_and_null_window();

// A width x height surface whose pixels are 1, 2, 3, ... in reading order:
// every pixel tells where it came from.
Surface numbered_picture(int width, int height);

// A surface holding values that a decoder must clear when it refuses a file.
Surface leftover_surface();

// Runs a decoder with stderr captured: bad files must not make it print.
bool decode_quietly(bool (*decoder)(const uint8_t*, size_t, Surface*),
                    const std::vector<uint8_t>& bytes, Surface* out);

// Puts a width x height image with the given 0x00RRGGBB pixels into a slot.
void put_sprite(int slot, int width, int height, const std::vector<uint32_t>& pixels);

}  // namespace plimko::testing
