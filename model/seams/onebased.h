#pragma once
// Fixed arrays indexed from 1, as every collection of the configuration is. An index outside
// 1..N is a run-time error (subscript out of range), never undefined behaviour.

#include "model/seams/errors.h"

#include <QStringLiteral>
#include <array>
#include <cstddef>

namespace kvx {

template <typename T, int N> class OneBased {
    static_assert(N > 0);

public:
    static constexpr int size() { return N; }

    T& operator[](int i) { return data_[checked(i)]; }
    const T& operator[](int i) const { return data_[checked(i)]; }

    void fill(const T& v) { data_.fill(v); }
    auto begin() { return data_.begin(); }
    auto end() { return data_.end(); }
    auto begin() const { return data_.begin(); }
    auto end() const { return data_.end(); }
    bool operator==(const OneBased&) const = default;

private:
    static std::size_t checked(int i) {
        if (i < 1 || i > N)
            throw KvxError(err::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
        return static_cast<std::size_t>(i - 1);
    }
    std::array<T, N> data_{};
};

} // namespace kvx
