#include "base/z85.h"

#include <array>

namespace casement {

namespace {

constexpr std::string_view kAlphabet = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";

constexpr std::array<int8_t, 256> make_decode_table()
{
    std::array<int8_t, 256> table {};
    for (auto& entry : table)
        entry = -1;
    for (size_t i = 0; i < kAlphabet.size(); ++i)
        table[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
    return table;
}

constexpr auto kDecodeTable = make_decode_table();

} // namespace

ErrorOr<std::string> z85_encode(std::span<uint8_t const> bytes)
{
    if (bytes.size() % 4 != 0)
        return Error::invalid_input("Z85 input length must be a multiple of 4");
    std::string text;
    text.reserve(bytes.size() / 4 * 5);
    for (size_t i = 0; i < bytes.size(); i += 4) {
        uint32_t value = uint32_t(bytes[i]) << 24 | uint32_t(bytes[i + 1]) << 16 | uint32_t(bytes[i + 2]) << 8 | bytes[i + 3];
        char block[5];
        for (int j = 4; j >= 0; --j) {
            block[j] = kAlphabet[value % 85];
            value /= 85;
        }
        text.append(block, 5);
    }
    return text;
}

ErrorOr<std::vector<uint8_t>> z85_decode(std::string_view text)
{
    if (text.size() % 5 != 0)
        return Error::invalid_input("Z85 text length must be a multiple of 5");
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size() / 5 * 4);
    for (size_t i = 0; i < text.size(); i += 5) {
        uint64_t value = 0;
        for (size_t j = 0; j < 5; ++j) {
            int8_t digit = kDecodeTable[static_cast<uint8_t>(text[i + j])];
            if (digit < 0)
                return Error::invalid_input("Z85 text holds a character outside its alphabet");
            value = value * 85 + uint64_t(digit);
        }
        if (value > 0xFFFFFFFFu)
            return Error::invalid_input("Z85 block exceeds 32 bits");
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<uint8_t>(value >> shift));
    }
    return bytes;
}

} // namespace casement
