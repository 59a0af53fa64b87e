#include "base/percent_encoding.h"

#include <gtest/gtest.h>
#include <string>

using casement::percent_decode;
using casement::percent_encode;
using casement::PercentEncodeSet;

TEST(PercentDecode, DecodesValidSequencesAndKeepsTheRest)
{
    struct Case {
        std::string text;
        std::string bytes;
    };
    Case const cases[] = {
        { "", "" },
        { "%41%62", "Ab" },
        { "%c3%A9", "\xC3\xA9" },
        { "%", "%" },
        { "%4", "%4" },
        { "a%4", "a%4" },
        { "%zz%4g", "%zz%4g" },
        { "%%41", "%A" },
        { "%2541", "%41" }, // decoded once only
        { "%00%FF", std::string("\0\xFF", 2) },
        { "+", "+" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(percent_decode(c.text), c.bytes) << c.text;
}

TEST(PercentEncode, EachSetEncodesItsOwnBytes)
{
    // One text holding every printable ASCII byte that some set encodes,
    // plus a control, DEL and a non-ASCII letter.
    std::string const text = std::string("\x01 \"#$%&'()+,/:;<=>?@[\\]^`{|}~\x7F") + "\xC3\xA9";
    struct Case {
        PercentEncodeSet set;
        char const* encoded;
    };
    Case const cases[] = {
        { PercentEncodeSet::C0Control, "%01 \"#$%&'()+,/:;<=>?@[\\]^`{|}~%7F%C3%A9" },
        { PercentEncodeSet::Fragment, "%01%20%22#$%&'()+,/:;%3C=%3E?@[\\]^%60{|}~%7F%C3%A9" },
        { PercentEncodeSet::Query, "%01%20%22%23$%&'()+,/:;%3C=%3E?@[\\]^`{|}~%7F%C3%A9" },
        { PercentEncodeSet::SpecialQuery, "%01%20%22%23$%&%27()+,/:;%3C=%3E?@[\\]^`{|}~%7F%C3%A9" },
        { PercentEncodeSet::Path, "%01%20%22%23$%&'()+,/:;%3C=%3E%3F@[\\]%5E%60%7B|%7D~%7F%C3%A9" },
        { PercentEncodeSet::Userinfo, "%01%20%22%23$%&'()+,%2F%3A%3B%3C%3D%3E%3F%40%5B%5C%5D%5E%60%7B%7C%7D~%7F%C3%A9" },
        { PercentEncodeSet::Component, "%01%20%22%23%24%25%26'()%2B%2C%2F%3A%3B%3C%3D%3E%3F%40%5B%5C%5D%5E%60%7B%7C%7D~%7F%C3%A9" },
        { PercentEncodeSet::FormUrlencoded,
            "%01%20%22%23%24%25%26%27%28%29%2B%2C%2F%3A%3B%3C%3D%3E%3F%40%5B%5C%5D%5E%60%7B%7C%7D%7E%7F%C3%A9" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(percent_encode(text, c.set), c.encoded) << static_cast<int>(c.set);

    EXPECT_EQ(percent_encode("a b+c", PercentEncodeSet::FormUrlencoded, casement::SpaceEncoding::Plus), "a+b%2Bc");
    EXPECT_EQ(percent_encode("AZaz09-._*", PercentEncodeSet::FormUrlencoded), "AZaz09-._*");
}

TEST(PercentEncode, DecodingUndoesEncodingForEveryByte)
{
    std::string all_bytes;
    for (int byte = 0; byte < 256; ++byte)
        all_bytes += static_cast<char>(byte);
    for (auto set : { PercentEncodeSet::Component, PercentEncodeSet::FormUrlencoded })
        EXPECT_EQ(percent_decode(percent_encode(all_bytes, set)), all_bytes);
}
