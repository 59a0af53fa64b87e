#include "context/assets/brotli_decompress.h"

#include <algorithm>
#include <array>
#include <brotli/decode.h>
#include <memory>

namespace casement {

namespace {

constexpr size_t buffer_size = 4096;

struct DecoderDeleter {
    void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

} // namespace

std::optional<std::vector<uint8_t>> brotli_decompress(std::span<uint8_t const> compressed)
{
    std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
    if (!decoder)
        return std::nullopt;

    std::vector<uint8_t> output;
    output.reserve(compressed.size());
    std::array<uint8_t, buffer_size> out_buffer;

    size_t consumed = 0;
    uint8_t const* next_in = compressed.data();
    size_t available_in = 0;
    for (;;) {
        // Hand the decoder at most one input window at a time.
        if (available_in == 0 && consumed < compressed.size()) {
            next_in = compressed.data() + consumed;
            available_in = std::min(buffer_size, compressed.size() - consumed);
            consumed += available_in;
        }
        uint8_t* next_out = out_buffer.data();
        size_t available_out = out_buffer.size();
        auto result = BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
        output.insert(output.end(), out_buffer.data(), next_out);

        switch (result) {
        case BROTLI_DECODER_RESULT_SUCCESS:
            if (available_in != 0 || consumed != compressed.size())
                return std::nullopt;
            return output;
        case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
            if (available_in == 0 && consumed == compressed.size())
                return std::nullopt; // the stream was cut short
            break;
        case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
            break;
        case BROTLI_DECODER_RESULT_ERROR:
        default:
            return std::nullopt;
        }
    }
}

} // namespace casement
