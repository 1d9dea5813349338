// What the thumbnail handler reads of the stream Explorer hands it.
#pragma once

#include <objidl.h>

#include <cstddef>
#include <string>
#include <vector>

namespace shellthumb {

// The ending of the stream's name (screen::EndingOf), or empty when the
// stream tells no name.
std::string EndingOfStream(IStream& stream);

// The stream's first bytes, at most `limit` (screen::ReadSize): read from
// where it stands, once, until it ends or the limit is reached. Fewer than
// `limit` bytes is the whole file. Returns the stream's failure, if any;
// throws std::bad_alloc.
HRESULT ReadHead(IStream& stream, std::size_t limit, std::vector<std::byte>& head);

}  // namespace shellthumb
