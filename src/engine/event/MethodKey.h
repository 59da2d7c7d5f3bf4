#pragma once
#include <array>
#include <cstring>
#include <type_traits>

namespace engine {

// Identity of a member operation, so that a subscription or a delayed call can be found
// again by (owner, operation). Member function pointers cannot be ordered or hashed, but
// their bytes can be compared.
struct MethodKey {
    std::array<unsigned char, 16> bytes{};
    unsigned char size = 0;

    template <class M>
    static MethodKey Of(M method) {
        static_assert(std::is_member_function_pointer_v<M>);
        static_assert(sizeof(M) <= 16, "member function pointer larger than expected");
        MethodKey k;
        std::memcpy(k.bytes.data(), &method, sizeof(M));
        k.size = sizeof(M);
        return k;
    }
    bool operator==(const MethodKey&) const = default;
};

}  // namespace engine
