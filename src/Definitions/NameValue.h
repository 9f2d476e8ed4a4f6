#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// One row of a shared name table: the text a script, the configuration or a
// menu writes, and the number the code works with. Tables are constant
// arrays, so every walk is bounded by the table's own row count.
template <typename T>
struct NameValueEntry {
    const char* name;
    T value;
};

// The value of the first row whose name equals the given name exactly (same
// length, same bytes, letter case included), or 0 when no row does. Tables
// whose row 0 holds 0 thus answer an unknown name with row 0's value; each
// reader decides whether that is an error.
template <typename T, std::size_t N>
constexpr T LookupNameValue(std::string_view name, const std::array<NameValueEntry<T>, N>& table) {
    for (const NameValueEntry<T>& row : table) {
        if (name == row.name) {
            return row.value;
        }
    }
    return T{0};
}

// The name of the first row holding the value, or nullptr when none does:
// how a stored number is shown or written back under its name.
template <typename T, std::size_t N>
constexpr const char* LookupNameByValue(T value, const std::array<NameValueEntry<T>, N>& table) {
    for (const NameValueEntry<T>& row : table) {
        if (row.value == value) {
            return row.name;
        }
    }
    return nullptr;
}

// The index of the first entry of a plain name list equal to the name
// exactly, or -1 when none is: how a name selects a slot.
template <std::size_t N>
constexpr int FindNameIndex(std::string_view name, const std::array<const char*, N>& list) {
    for (std::size_t i = 0; i < N; ++i) {
        if (name == list[i]) {
            return static_cast<int>(i);
        }
    }
    return -1;
}
