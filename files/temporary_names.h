// The names of WriteWhole's hidden temporary files, shared by every
// system's file layer: ".orvane-<process id>-<counter>.tmp".
#pragma once

#include "files.h"

#include <cstdint>
#include <optional>

namespace files {

// A new temporary name for the process `processId`, different on each call.
NativeString TemporaryName(std::uint64_t processId);

// The process that named the temporary file `name`; nothing when `name` is
// not such a name.
std::optional<std::uint64_t> TemporaryOwner(NativeView name);

}  // namespace files
