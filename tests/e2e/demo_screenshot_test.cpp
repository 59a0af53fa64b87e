#include "e2e_fixture.h"
#include "x11_capture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

// The demo front end (demo/) in the real program: the page must draw, not
// just load. The test looks at the window's pixels: the header's blue band
// and the to-do list's text below it.

namespace casement::e2e {

namespace {

// The demo's header colour, #2b59c3 in demo/demo.css.
constexpr Rgb header_blue { 0x2b, 0x59, 0xc3 };

int difference(Rgb a, Rgb b)
{
    return std::max({ std::abs(a.red - b.red), std::abs(a.green - b.green), std::abs(a.blue - b.blue) });
}

// Rows where most pixels are the header's blue: the header band, possibly
// below a window menu bar.
struct Band {
    int top { -1 };
    int bottom { -1 }; // one past the last row
    int height() const { return bottom - top; }
};

Band header_band(WindowPicture const& picture)
{
    Band band;
    for (int y = 0; y < picture.height; ++y) {
        int blue = 0;
        for (int x = 0; x < picture.width; ++x)
            blue += difference(picture.at(x, y), header_blue) <= 4;
        bool header_row = blue * 2 > picture.width;
        if (header_row && band.top < 0)
            band.top = y;
        if (!header_row && band.top >= 0) {
            band.bottom = y;
            break;
        }
    }
    return band;
}

// Pixels in a rectangle that stand out from its most common colour (the
// card's background, light or dark theme alike) and are not the header blue
// of buttons: in practice, text.
int text_pixels(WindowPicture const& picture, int left, int top, int right, int bottom)
{
    std::map<uint32_t, int> counts;
    auto key = [](Rgb pixel) { return (uint32_t(pixel.red) << 16) | (uint32_t(pixel.green) << 8) | pixel.blue; };
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            ++counts[key(picture.at(x, y))];
    if (counts.empty())
        return 0;
    auto background_key = std::max_element(counts.begin(), counts.end(), [](auto a, auto b) { return a.second < b.second; })->first;
    Rgb background { uint8_t(background_key >> 16), uint8_t(background_key >> 8), uint8_t(background_key) };
    int found = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            found += difference(picture.at(x, y), background) > 90 && difference(picture.at(x, y), header_blue) > 40;
    return found;
}

// What the page drew: the header band, and the text in the to-do list (the
// left half, below the card's heading and the new-to-do field).
struct Drawing {
    Band header;
    int list_text { 0 };
    bool complete() const { return header.height() >= 40 && list_text >= 1500; }
};

Drawing look_at(WindowPicture const& picture)
{
    Drawing drawing { header_band(picture) };
    if (drawing.header.bottom > 0)
        drawing.list_text = text_pixels(picture, 0, std::min(drawing.header.bottom + 120, picture.height), picture.width / 2,
            std::min(drawing.header.bottom + 320, picture.height));
    return drawing;
}

} // namespace

TEST_F(ProbeEndToEnd, TheDemoFrontEndDrawsItsHeaderAndToDoList)
{
    std::filesystem::path demo = CASEMENT_DEMO_FOLDER;
    m_server.route("/", [demo](HttpRequest const&) { return HttpResponse { .body = read_file(demo / "index.html") }; });
    m_server.route("/demo.css",
        [demo](HttpRequest const&) { return HttpResponse { .content_type = "text/css", .body = read_file(demo / "demo.css") }; });
    m_server.route("/demo.js",
        [demo](HttpRequest const&) { return HttpResponse { .content_type = "text/javascript", .body = read_file(demo / "demo.js") }; });
    m_program.emplace(CASEMENT_E2E_PROGRAM);

    auto window = m_display.wait_window(m_program->pid(), startup_timeout);
    ASSERT_TRUE(window) << m_program->standard_error();

    // The page draws a while after the window maps; look until it has.
    std::optional<WindowPicture> picture;
    auto deadline = std::chrono::steady_clock::now() + startup_timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        picture = capture_window(m_display.native(), window->id);
        if (picture && look_at(*picture).complete())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    ASSERT_TRUE(picture);
    // For the saved picture, let late changes (the window menu bar, the
    // shell's answers) settle: keep looking until two pictures agree.
    for (int look = 0; look < 8; ++look) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        auto later = capture_window(m_display.native(), window->id);
        if (!later)
            break;
        bool same = later->width == picture->width && later->height == picture->height
            && std::equal(
                later->pixels.begin(), later->pixels.end(), picture->pixels.begin(), [](Rgb a, Rgb b) { return difference(a, b) == 0; });
        picture = std::move(later);
        if (same)
            break;
    }
    auto drawing = look_at(*picture);
    auto saved = std::string(CASEMENT_E2E_OUTPUT_FOLDER) + "/demo-screenshot.ppm";
    EXPECT_TRUE(write_ppm(*picture, saved)) << saved;
    std::printf("screenshot: %s (header rows %d to %d, %d text pixels in the to-do list)\n", saved.c_str(), drawing.header.top,
        drawing.header.bottom, drawing.list_text);

    EXPECT_GE(drawing.header.height(), 40) << "header rows " << drawing.header.top << " to " << drawing.header.bottom;
    EXPECT_LE(drawing.header.top, 60) << "the header is at the top, below at most a menu bar";
    EXPECT_GE(drawing.list_text, 1500) << "the to-do list looks blank";
}

} // namespace casement::e2e
