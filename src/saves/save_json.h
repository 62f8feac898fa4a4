// The text form of the save files: JSON without any whitespace, members in
// the order they were added, and every number with a fraction treated as a
// single-precision float, written in the shortest form that reads back
// exactly and always with a decimal point (3 is written 3.0).
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/json/json.h"

namespace SaveJson {

// Shortest text that reads back as exactly `value`, with a decimal point:
// plain notation from 1e-7 up to 1e21, exponent notation outside. Not-a-number
// and the infinities have no JSON form and are written as null.
std::string FormatFloat(float value);

// The compact text of `value`; floats as by FormatFloat.
std::string Dump(const engine::Json& value);

// Limits of what Parse builds: a save of ours is a few levels deep and small.
inline constexpr std::size_t kMaxDepth = 32;
inline constexpr std::size_t kMaxTextBytes = 1 << 20;

// Parses text; nullopt when it is not one valid JSON value, nests deeper than
// kMaxDepth or is longer than kMaxTextBytes (checked before any tree is built). Numbers with a
// fraction or exponent are read as the nearest single-precision float (held
// exactly in the tree), so a written float reads back bit for bit.
std::optional<engine::Json> Parse(const std::string& text);

}  // namespace SaveJson
