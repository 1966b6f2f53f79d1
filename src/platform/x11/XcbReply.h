#pragma once

#include <cstdlib>
#include <memory>

namespace qv::x11 {

// An xcb reply, freed with free() as xcb allocates it.
template <typename T>
struct XcbFree {
    void operator()(T* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, XcbFree<T>>;

} // namespace qv::x11
