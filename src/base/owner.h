#pragma once
// The one owner of a system handle or object, so each is freed in exactly one place. `Traits`
// names the value (`Value`), when it holds something to free (`Valid`) and how to free it
// (`Free`); handles_win.h and gdi_win.h give the owners of kernel handles, search handles, GDI
// objects and theme handles their traits.

#include <cstddef>
#include <utility>

template <typename Traits>
class Owner {
public:
    using Value = typename Traits::Value;

    Owner() = default;
    explicit Owner(Value value) : value_(value) {}
    ~Owner() { Reset(); }
    Owner(const Owner&) = delete;
    Owner& operator=(const Owner&) = delete;
    Owner(Owner&& other) noexcept : value_(other.Release()) {}
    Owner& operator=(Owner&& other) noexcept {
        if (this != &other)
            Reset(other.Release());
        return *this;
    }

    Value Get() const { return value_; }
    bool Valid() const { return Traits::Valid(value_); }
    explicit operator bool() const { return Valid(); }
    // `owner == nullptr`: nothing to free.
    friend bool operator==(const Owner& owner, std::nullptr_t) { return !owner.Valid(); }
    Value Release() { return std::exchange(value_, Value{}); }
    // Frees what is held and takes `value` (nothing by default).
    void Reset(Value value = Value{}) {
        if (Valid() && value_ != value)
            Traits::Free(value_);
        value_ = value;
    }

private:
    Value value_{};
};
