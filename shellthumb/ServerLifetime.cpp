#include "ServerLifetime.h"

#include <atomic>

namespace shellthumb {

namespace {

std::atomic<long> objects{0};
std::atomic<long> locks{0};

}  // namespace

void ObjectMade() noexcept { ++objects; }

void ObjectGone() noexcept { --objects; }

void Lock(bool lock) noexcept { lock ? ++locks : --locks; }

bool InUse() noexcept { return objects > 0 || locks > 0; }

}  // namespace shellthumb
