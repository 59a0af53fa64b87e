#include "base/semver.h"
#include "support/test_data.h"

#include <gtest/gtest.h>

using casement::SemanticVersion;

TEST(SemanticVersion, AcceptsEveryValidStringAndKeepsItsText)
{
    auto data = casement::testing::load_test_json("semver.json");
    size_t count = 0;
    for (auto const* group : { "valid", "spec_examples_valid" }) {
        for (auto const& text : data[group]) {
            auto version = SemanticVersion::parse(text.get<std::string>());
            ASSERT_FALSE(version.is_error()) << text << ": " << version.error().message();
            EXPECT_EQ(version.value().to_string(), text.get<std::string>());
            ++count;
        }
    }
    EXPECT_GT(count, 40u);
}

TEST(SemanticVersion, RefusesEveryInvalidString)
{
    auto data = casement::testing::load_test_json("semver.json");
    for (auto const& text : data["invalid"])
        EXPECT_TRUE(SemanticVersion::parse(text.get<std::string>()).is_error()) << text;
    for (auto const* text : { "", "1.0.0-", "1.0.0+", "1.0.0 ", " 1.0.0", "1..0", "1.0.0-a\xc3\xa9" })
        EXPECT_TRUE(SemanticVersion::parse(text).is_error()) << text;
}

TEST(SemanticVersion, OrdersByPrecedenceIgnoringBuildMetadata)
{
    auto data = casement::testing::load_test_json("semver.json");
    for (auto const& chain : data["precedence_ascending"]) {
        for (size_t i = 1; i < chain.size(); ++i) {
            auto lower = SemanticVersion::parse(chain[i - 1].get<std::string>()).release_value();
            auto higher = SemanticVersion::parse(chain[i].get<std::string>()).release_value();
            EXPECT_TRUE(lower < higher) << chain[i - 1] << " < " << chain[i];
            EXPECT_TRUE(higher > lower);
        }
    }
    EXPECT_EQ(SemanticVersion::parse("1.0.0+a").value(), SemanticVersion::parse("1.0.0+b").value());
    EXPECT_TRUE(SemanticVersion::parse("99999999999999999999.0.0").value() > SemanticVersion::parse("9999999999999999999.0.0").value());
}

TEST(SemanticVersion, ReadsTheConfiguredVersion)
{
    auto version = SemanticVersion::parse("1.0.0").release_value();
    EXPECT_EQ(version.major(), "1");
    EXPECT_EQ(version.minor(), "0");
    EXPECT_EQ(version.patch(), "0");
    EXPECT_TRUE(version.pre_release().empty());
    EXPECT_TRUE(version.build_metadata().empty());
}
