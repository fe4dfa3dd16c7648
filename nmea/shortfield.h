// Reads the short number fields that satellite blocks and lists are made of: empty, or one to
// three plain digits. Their length varies from field to field, so that branches on it are
// mispredicted; here the field is taken as one word and read without one.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// p: the field's first byte, size its length; at least four bytes from p must be readable (the
// tokenizer's slack, CNMEATokenizer::kSlack). True when the field has that form: value is then
// its number, or -1 when it is empty. False for anything else, which the caller reads its own way.
[[gnu::always_inline]] inline bool ReadShortField(const char* p, std::size_t size, int& value)
{
    if constexpr (std::endian::native != std::endian::little) return false;
    std::uint32_t word = 0;
    std::memcpy(&word, p, sizeof word);
    const std::uint32_t d = word - 0x30303030u;
    // A byte outside '0'..'9' sets its high bit in one of the two; borrows and carries only run
    // upward from such a byte, so the digits below it are read right.
    const std::uint32_t bad = (d | (d + 0x76767676u)) & 0x80808080u;
    const auto mask = static_cast<std::uint32_t>((std::uint64_t{1} << (8 * (size & 3))) - 1);
    if (size > 3 || (bad & mask) != 0) return false;
    int number = static_cast<int>(d & 0xFF);
    number = size >= 2 ? number * 10 + static_cast<int>(d >> 8 & 0xFF) : number;
    number = size >= 3 ? number * 10 + static_cast<int>(d >> 16 & 0xFF) : number;
    value = size == 0 ? -1 : number;
    return true;
}
