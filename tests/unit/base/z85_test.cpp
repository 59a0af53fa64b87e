#include "base/z85.h"
#include "support/test_data.h"

#include <gtest/gtest.h>

namespace {

std::vector<uint8_t> from_hex(std::string const& hex)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

} // namespace

TEST(Z85, EncodesAndDecodesThePublishedVectors)
{
    auto data = casement::testing::load_test_json("z85.json");
    ASSERT_FALSE(data.empty());
    for (auto const& vector : data) {
        auto bytes = from_hex(vector["hex"].get<std::string>());
        auto text = vector["z85"].get<std::string>();
        auto encoded = casement::z85_encode(bytes);
        ASSERT_FALSE(encoded.is_error());
        EXPECT_EQ(encoded.value(), text);
        auto decoded = casement::z85_decode(text);
        ASSERT_FALSE(decoded.is_error());
        EXPECT_EQ(decoded.value(), bytes);
    }
}

TEST(Z85, RefusesBadInput)
{
    auto data = casement::testing::load_test_json("z85_extra.json");
    for (auto const& text : data["invalid_decode"])
        EXPECT_TRUE(casement::z85_decode(text.get<std::string>()).is_error()) << text;
    for (auto const& text : data["roundtrip_decode_encode"]) {
        auto decoded = casement::z85_decode(text.get<std::string>());
        ASSERT_FALSE(decoded.is_error());
        EXPECT_EQ(casement::z85_encode(decoded.value()).value(), text.get<std::string>());
    }
    for (auto const& length : data["encode_length_not_multiple_of_4_must_fail"])
        EXPECT_TRUE(casement::z85_encode(std::vector<uint8_t>(length.get<size_t>())).is_error()) << length;
}
