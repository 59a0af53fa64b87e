#include "bridge/transport/invocation_key.h"
#include "base/z85.h"

namespace casement {

ErrorOr<InvocationKey> InvocationKey::generate(RandomSource const& random_source)
{
    std::array<uint8_t, 16> bytes {};
    TRY(random_source(bytes));
    return from_bytes(bytes);
}

InvocationKey InvocationKey::from_bytes(std::array<uint8_t, 16> const& bytes)
{
    // 16 bytes are a multiple of four, so encoding cannot fail.
    return InvocationKey(z85_encode(bytes).release_value());
}

bool InvocationKey::matches(std::string_view presented) const
{
    if (presented.size() != m_text.size())
        return false;
    unsigned char difference = 0;
    for (size_t i = 0; i < m_text.size(); ++i)
        difference |= static_cast<unsigned char>(m_text[i] ^ presented[i]);
    return difference == 0;
}

} // namespace casement
