// Debian's Emscripten 3.1.6 comes with the libc++ of LLVM 14, which has no
// std::make_unique_for_overwrite yet (C++20); the PNG encoder uses it for
// rows it writes whole. Included before the encoder's sources, for the
// WebAssembly build only, and only while the library lacks it.
#pragma once

#include <memory>
#include <type_traits>

#if !defined(__cpp_lib_smart_ptr_for_overwrite)
namespace std {

template <typename T>
    requires is_unbounded_array_v<T>
unique_ptr<T> make_unique_for_overwrite(size_t size)
{
    return unique_ptr<T>(new remove_extent_t<T>[size]);
}

}  // namespace std
#endif
