#include "bridge/modules/image/image_module.h"
#include "bridge/modules/resources/resources_module.h"

#include "support/module_call_support.h"

#include <gtest/gtest.h>

#include <string>

using namespace casement;
using namespace casement::testing;

namespace {

class ImageModuleTest : public ::testing::Test {
protected:
    ImageModuleTest()
    {
        bridge->register_module(std::make_shared<ResourcesModule>(resources));
        bridge->register_module(std::make_shared<ImageModule>(resources));
    }

    Answer image(std::string_view command, nlohmann::json const& payload) { return invoke(*bridge, caller, "image", command, payload); }

    std::shared_ptr<ResourceTable> resources = std::make_shared<ResourceTable>();
    std::unique_ptr<PageBridge> bridge = make_bridge(compiled_in_grants());
    Caller caller;
};

TEST_F(ImageModuleTest, NewImageReadsBackItsPixelsAndSize)
{
    nlohmann::json rgba = { 1, 2, 3, 4, 250, 251, 252, 255 };
    auto created = image("new", { { "rgba", rgba }, { "width", 1 }, { "height", 2 } });
    ASSERT_TRUE(created.ok) << created.body;
    auto rid = created.json();
    ASSERT_TRUE(rid.is_number_unsigned());

    auto pixels = image("rgba", { { "rid", rid } });
    ASSERT_TRUE(pixels.ok);
    EXPECT_EQ(pixels.content_type, "application/octet-stream");
    EXPECT_EQ(pixels.body, std::string("\x01\x02\x03\x04\xfa\xfb\xfc\xff"));

    auto size = image("size", { { "rid", rid } });
    ASSERT_TRUE(size.ok);
    EXPECT_EQ(size.json(), (nlohmann::json { { "width", 1 }, { "height", 2 } }));
}

TEST_F(ImageModuleTest, AnEmptyImageIsAllowed)
{
    auto created = image("new", { { "rgba", nlohmann::json::array() }, { "width", 0 }, { "height", 5 } });
    ASSERT_TRUE(created.ok) << created.body;
    auto pixels = image("rgba", { { "rid", created.json() } });
    ASSERT_TRUE(pixels.ok);
    EXPECT_EQ(pixels.body, "");
}

struct BadNewCase {
    char const* name;
    nlohmann::json payload;
    std::string message;
};

class BadNewImage : public ImageModuleTest, public ::testing::WithParamInterface<BadNewCase> { };

TEST_P(BadNewImage, FailsAsAnInvalidArgument)
{
    auto answer = image("new", GetParam().payload);
    EXPECT_EQ(answer.error(), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(ImageModule, BadNewImage,
    ::testing::Values(BadNewCase { "ShortArray", { { "rgba", { 0, 0, 0, 0, 0, 0, 0 } }, { "width", 1 }, { "height", 2 } },
                          "invalid args `rgba` for command `new`: a 1x2 image needs 8 RGBA bytes, but 7 were given" },
        BadNewCase { "LongArray", { { "rgba", { 0, 0, 0, 0, 0 } }, { "width", 1 }, { "height", 1 } },
            "invalid args `rgba` for command `new`: a 1x1 image needs 4 RGBA bytes, but 5 were given" },
        // 65536 * 65536 * 4 wraps to 0 in 32 bits; the check must not.
        BadNewCase { "HugeDimensionsShortArray", { { "rgba", { 1, 2, 3, 4 } }, { "width", 65536 }, { "height", 65536 } },
            "invalid args `rgba` for command `new`: a 65536x65536 image needs 17179869184 RGBA bytes, but 4 were given" },
        BadNewCase { "ZeroWrapOfThirtyTwoBits", { { "rgba", nlohmann::json::array() }, { "width", 65536 }, { "height", 65536 } },
            "invalid args `rgba` for command `new`: a 65536x65536 image needs 17179869184 RGBA bytes, but 0 were given" },
        // 4294967295² * 4 does not fit in 64 bits either.
        BadNewCase { "SixtyFourBitOverflow", { { "rgba", nlohmann::json::array() }, { "width", 4294967295u }, { "height", 4294967295u } },
            "invalid args `rgba` for command `new`: a 4294967295x4294967295 image is too large" },
        BadNewCase { "WidthBeyondThirtyTwoBits", { { "rgba", nlohmann::json::array() }, { "width", 4294967296u }, { "height", 0 } },
            "invalid args `width` for command `new`: integer 4294967296 is out of range" },
        BadNewCase { "NegativeHeight", { { "rgba", nlohmann::json::array() }, { "width", 0 }, { "height", -1 } },
            "invalid args `height` for command `new`: integer -1 is out of range" },
        BadNewCase { "ByteAbove255", { { "rgba", { 0, 256, 0, 0 } }, { "width", 1 }, { "height", 1 } },
            "invalid args `rgba` for command `new`: element 1 of the byte array is not an integer from 0 to 255" },
        BadNewCase { "NegativeByte", { { "rgba", { 0, 0, -1, 0 } }, { "width", 1 }, { "height", 1 } },
            "invalid args `rgba` for command `new`: element 2 of the byte array is not an integer from 0 to 255" },
        BadNewCase { "FractionalByte", { { "rgba", { 0.5, 0, 0, 0 } }, { "width", 1 }, { "height", 1 } },
            "invalid args `rgba` for command `new`: element 0 of the byte array is not an integer from 0 to 255" },
        BadNewCase { "RgbaNotAnArray", { { "rgba", "AAAA" }, { "width", 1 }, { "height", 1 } },
            "invalid args `rgba` for command `new`: expected an array of bytes, but got string" },
        BadNewCase { "MissingHeight", { { "rgba", nlohmann::json::array() }, { "width", 0 } },
            "invalid args `height` for command `new`: command new missing required key height" }),
    [](auto const& test_case) { return std::string(test_case.param.name); });

TEST_F(ImageModuleTest, DecodingCommandsAlwaysFail)
{
    auto from_bytes = image("from_bytes", { { "bytes", { 137, 80, 78, 71 } } });
    EXPECT_EQ(
        from_bytes.error(), "creating an image from encoded bytes is only supported when image decoding support is enabled in the build");
    auto from_path = image("from_path", { { "path", "/tmp/icon.png" } });
    EXPECT_EQ(
        from_path.error(), "creating an image from a file path is only supported when image decoding support is enabled in the build");
    // Their arguments are still checked first.
    EXPECT_EQ(image("from_path", nlohmann::json::object()).error(),
        "invalid args `path` for command `from_path`: command from_path missing required key path");
}

TEST_F(ImageModuleTest, UnknownAndClosedIdsAreInvalid)
{
    EXPECT_EQ(image("size", { { "rid", 999 } }).error(), "The resource id 999 is invalid.");
    auto rid = image("new", { { "rgba", { 9, 9, 9, 9 } }, { "width", 1 }, { "height", 1 } }).json();
    ASSERT_TRUE(invoke(*bridge, caller, "resources", "close", { { "rid", rid } }).ok);
    EXPECT_EQ(image("rgba", { { "rid", rid } }).error(), "The resource id " + rid.dump() + " is invalid.");
    EXPECT_EQ(invoke(*bridge, caller, "resources", "close", { { "rid", rid } }).error(), "The resource id " + rid.dump() + " is invalid.");
}

TEST_F(ImageModuleTest, IdsOfOtherResourcesAreNotImages)
{
    struct NotAnImage : Resource { };
    auto rid = resources->add("main", std::make_shared<NotAnImage>()).value();
    EXPECT_EQ(image("size", { { "rid", rid } }).error(), "The resource id " + std::to_string(rid) + " is invalid.");
}

} // namespace
