#pragma once

// Reads a file of the outside test data that the unit tests share.

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace casement::testing {

inline nlohmann::json load_test_json(std::string const& name)
{
    std::ifstream file(std::string(CASEMENT_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return nlohmann::json::parse(text.str());
}

} // namespace casement::testing
